# Bad answers at the prompts, played whole by pelvorin-replay from tests/e2e/scripts/bad_input_*.
if(TARGET pelvorin-replay)
  add_executable(pelvorin_bad_input tests/e2e/bad_input_test.cpp)
  target_link_libraries(pelvorin_bad_input PRIVATE pelvorin_snapshot GTest::gtest GTest::gtest_main)
  target_compile_definitions(pelvorin_bad_input PRIVATE
    PELVORIN_REPLAY="$<TARGET_FILE:pelvorin-replay>"
    PELVORIN_E2E_SCRIPTS="${CMAKE_CURRENT_SOURCE_DIR}/tests/e2e/scripts"
    PELVORIN_BAD_INPUT_RUNS="${CMAKE_CURRENT_BINARY_DIR}/bad-input-runs")
  add_dependencies(pelvorin_bad_input pelvorin-replay)
  gtest_discover_tests(pelvorin_bad_input TEST_PREFIX "e2e." DISCOVERY_TIMEOUT 60)
endif()
