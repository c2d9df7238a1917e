# Whole games played by pelvorin-replay from the scripts in tests/e2e/scripts: every ending of a
# turn, the stops and the pause, bad answers at the prompts, and where the typed line leaves
# the text cursor; and hostile scripts, refused before the game starts.
if(TARGET pelvorin-replay)
  add_executable(pelvorin_e2e tests/e2e/e2e_test.cpp tests/e2e/bad_input_test.cpp
    tests/e2e/text_cursor_test.cpp tests/e2e/hostile_input_test.cpp tests/e2e/docs_limits_test.cpp
    tests/e2e/continue_test.cpp)
  target_link_libraries(pelvorin_e2e PRIVATE pelvorin_snapshot pelvorin_shared_run pelvorin_demo pelvorin_game
    GTest::gtest GTest::gtest_main)
  target_include_directories(pelvorin_e2e PRIVATE tests)
  target_compile_definitions(pelvorin_e2e PRIVATE
    PELVORIN_REPLAY="${PELVORIN_REPLAY_COMMAND}"
    PELVORIN_E2E_SCRIPTS="${CMAKE_CURRENT_SOURCE_DIR}/tests/e2e/scripts"
    PELVORIN_E2E_RUNS="${CMAKE_CURRENT_BINARY_DIR}/e2e-runs"
    PELVORIN_SOURCE_DIR="${CMAKE_CURRENT_SOURCE_DIR}"
    PELVORIN_VERSION="${PROJECT_VERSION}")
  # The clips' cases, where the tool writes both kinds.
  if(PELVORIN_GIF AND PELVORIN_VIDEO)
    target_compile_definitions(pelvorin_e2e PRIVATE PELVORIN_E2E_CLIPS)
    # The hour-long scripts meet the clips' limits as the tool is shipped; under the sanitizers
    # the game alone takes several times as long, and would meet them elsewhere.
    if(NOT PELVORIN_SANITIZE)
      target_compile_definitions(pelvorin_e2e PRIVATE PELVORIN_E2E_CLIP_LIMITS)
    endif()
  endif()
  add_dependencies(pelvorin_e2e pelvorin-replay)
  # The hostile outputs of the writers and of the game's --record, where they are built.
  if(TARGET pelvorin)
    set(e2eGame "$<TARGET_FILE:pelvorin>")
    add_dependencies(pelvorin_e2e pelvorin)
  endif()
  target_compile_definitions(pelvorin_e2e PRIVATE PELVORIN_GAME="${e2eGame}"
    PELVORIN_E2E_GIF=$<BOOL:${PELVORIN_GIF}> PELVORIN_E2E_VIDEO=$<BOOL:${PELVORIN_VIDEO}>)
  gtest_discover_tests(pelvorin_e2e TEST_PREFIX "e2e." DISCOVERY_TIMEOUT 60)
endif()
# The whole run as an animated GIF and as each kind of video, taken apart again by ImageMagick and
# FFmpeg's own programs (skipped, 77, where they are missing), and the cut of a clip.
if(TARGET pelvorin-replay)
  set(sharedKinds "")
  if(PELVORIN_GIF)
    list(APPEND sharedKinds gif)
  endif()
  if(PELVORIN_VIDEO)
    list(APPEND sharedKinds mkv webm mp4 cut)
  endif()
  foreach(kind IN LISTS sharedKinds)
    add_test(NAME e2e.SharedRun.${kind}
      COMMAND bash "${CMAKE_CURRENT_SOURCE_DIR}/tests/e2e/shared_run_test.sh" "${PELVORIN_REPLAY_COMMAND}"
              "${CMAKE_CURRENT_BINARY_DIR}/e2e-runs/shared-${kind}" ${kind})
    set_tests_properties(e2e.SharedRun.${kind} PROPERTIES SKIP_RETURN_CODE 77)
  endforeach()
endif()
