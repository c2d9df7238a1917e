# The game in its window under a virtual X server, compared with pelvorin-replay's snapshots.
# The cases skip themselves (exit 77) where Xvfb or xdotool is missing.
if(TARGET pelvorin AND TARGET pelvorin-replay)
  set(PELVORIN_WINDOW_CASES
    play typing pause pause-burst minimised sound close close-at-stop destroyed display-lost read-only-home
    signal alternative-break identity no-display record-and-play paced record-and-play-refused options settings
    settings-kept filters layouts wake-ups desktops wayland screenshot record-full-disk title-state
    fullscreen-no-wm continue continue-refused)
  find_package(X11)
  if(X11_FOUND)
    add_executable(pelvorin-xprobe tests/window/xprobe.cpp)
    target_link_libraries(pelvorin-xprobe PRIVATE pelvorin_snapshot X11::X11)
    foreach(case IN LISTS PELVORIN_WINDOW_CASES)
      add_test(NAME window.${case}
        COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/tests/window/window_test.sh ${case}
          $<TARGET_FILE:pelvorin> $<TARGET_FILE:pelvorin-replay> $<TARGET_FILE:pelvorin-xprobe>
          ${CMAKE_CURRENT_BINARY_DIR}/window-runs/${case})
      set_tests_properties(window.${case} PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 120)
    endforeach()
    # The demo's pace is timed against the clock: alone, not beside a dozen other games.
    set_tests_properties(window.paced PROPERTIES RUN_SERIAL TRUE)
  else()
    # Without the probe the window goes untested: every case fails and says why, rather than
    # the window tests quietly not being there.
    message(WARNING "X11 development files not found (Debian: libx11-dev, which tools/setup installs): "
      "the window tests cannot be built and will fail")
    foreach(case IN LISTS PELVORIN_WINDOW_CASES)
      add_test(NAME window.${case}
        COMMAND sh -c "echo 'no X11 development files (libx11-dev) when configured: pelvorin-xprobe was not built' >&2; exit 1")
    endforeach()
  endif()
endif()
