# A long game through every ending of a turn, its memory watched from outside. The test plays
# 5,000 turns; tools/soak plays as many as asked (tools/soak 100000).
# Not on the web build: node's memory is not the game's.
if(TARGET pelvorin-replay AND NOT EMSCRIPTEN)
  add_executable(pelvorin-soak tests/soak/soak.cpp)
  target_include_directories(pelvorin-soak PRIVATE tests)
  target_link_libraries(pelvorin-soak PRIVATE pelvorin_game pelvorin_replay pelvorin_snapshot)
  add_dependencies(pelvorin-soak pelvorin-replay)
  if(CMAKE_CROSSCOMPILING_EMULATOR)
    target_compile_definitions(pelvorin-soak PRIVATE PELVORIN_SOAK_EMULATED)
  endif()
  add_test(NAME soak.5000
    COMMAND pelvorin-soak ${PELVORIN_REPLAY_COMMAND} 5000 ${CMAKE_CURRENT_BINARY_DIR}/soak-runs/5000)
  set_tests_properties(soak.5000 PROPERTIES TIMEOUT 300)
endif()
