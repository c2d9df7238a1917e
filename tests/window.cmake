# The window's own rules (keys, picture, pacing) are plain functions: the unit tests take them in.
target_sources(pelvorin_tests PRIVATE
  ${CMAKE_CURRENT_SOURCE_DIR}/src/platform/sdl/keys.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/src/platform/sdl/picture.cpp)

# The game in its window under a virtual X server, compared with pelvorin-replay's snapshots.
# The cases skip themselves (exit 77) where Xvfb or xdotool is missing.
if(TARGET pelvorin AND TARGET pelvorin-replay)
  find_package(X11)
  if(X11_FOUND)
    add_executable(pelvorin-xprobe tests/window/xprobe.cpp)
    target_link_libraries(pelvorin-xprobe PRIVATE pelvorin_snapshot X11::X11)
    foreach(case IN ITEMS play typing close close-at-stop signal alternative-break no-display)
      add_test(NAME window.${case}
        COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/tests/window/window_test.sh ${case}
          $<TARGET_FILE:pelvorin> $<TARGET_FILE:pelvorin-replay> $<TARGET_FILE:pelvorin-xprobe>
          ${CMAKE_CURRENT_BINARY_DIR}/window-runs/${case})
      set_tests_properties(window.${case} PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 120)
    endforeach()
  endif()
endif()
