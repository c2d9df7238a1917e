# The fuzz targets: `cmake --preset fuzz` (clang, PELVORIN_FUZZ=ON) builds the whole game under
# libFuzzer's coverage, AddressSanitizer and UndefinedBehaviorSanitizer (pelvorin_options carries
# them), and one program per target. tools/fuzz builds the preset into build-fuzz/ and runs every
# target with its corpus.
#
# A new target is one line at the end of this file:
#   pelvorin_fuzz_target(NAME source.cpp [DICTIONARY file.dict] LIBRARIES lib...)
# builds fuzz_NAME from the source (in tests/fuzz/) against the libraries named; its seed corpus
# is corpus/NAME/, and NAME.dict (or the dictionary named), if there is one, its libFuzzer
# dictionary.

# tools/fuzz reads this list: one line per target, its name, executable, corpus and dictionary.
set(PELVORIN_FUZZ_LIST "${CMAKE_BINARY_DIR}/fuzz_targets.tsv")
set(PELVORIN_FUZZ_DIR "${CMAKE_CURRENT_LIST_DIR}")
file(WRITE "${PELVORIN_FUZZ_LIST}" "")

function(pelvorin_fuzz_target name source)
  cmake_parse_arguments(PARSE_ARGV 2 FUZZ "" "DICTIONARY" "LIBRARIES")
  set(target "fuzz_${name}")
  add_executable(${target} "${PELVORIN_FUZZ_DIR}/${source}")
  target_include_directories(${target} PRIVATE "${PELVORIN_FUZZ_DIR}" "${PROJECT_SOURCE_DIR}/tests")
  target_link_options(${target} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${target} PRIVATE ${FUZZ_LIBRARIES})
  set(dictionary "")
  if(FUZZ_DICTIONARY)
    set(dictionary "${PELVORIN_FUZZ_DIR}/${FUZZ_DICTIONARY}")
  elseif(EXISTS "${PELVORIN_FUZZ_DIR}/${name}.dict")
    set(dictionary "${PELVORIN_FUZZ_DIR}/${name}.dict")
  endif()
  file(APPEND "${PELVORIN_FUZZ_LIST}"
    "${name}\t${CMAKE_BINARY_DIR}/${target}\t${PELVORIN_FUZZ_DIR}/corpus/${name}\t${dictionary}\n")
endfunction()

pelvorin_fuzz_target(parse_number fuzz_parse_number.cpp LIBRARIES pelvorin_runtime)
pelvorin_fuzz_target(line_editor fuzz_line_editor.cpp LIBRARIES pelvorin_game pelvorin_headless)
pelvorin_fuzz_target(replay fuzz_replay.cpp LIBRARIES pelvorin_game pelvorin_headless)
pelvorin_fuzz_target(script fuzz_script.cpp LIBRARIES pelvorin_replay)
pelvorin_fuzz_target(script_game fuzz_script_game.cpp DICTIONARY script.dict
  LIBRARIES pelvorin_game pelvorin_headless)
pelvorin_fuzz_target(continue fuzz_continue.cpp DICTIONARY script.dict
  LIBRARIES pelvorin_game pelvorin_demo pelvorin_replay)
pelvorin_fuzz_target(settings fuzz_settings.cpp LIBRARIES pelvorin_desktop)
pelvorin_fuzz_target(command_line fuzz_command_line.cpp LIBRARIES pelvorin_desktop)
pelvorin_fuzz_target(dom_keys fuzz_dom_keys.cpp LIBRARIES pelvorin_web)
pelvorin_fuzz_target(settings_rewrite fuzz_settings_rewrite.cpp DICTIONARY settings.dict LIBRARIES pelvorin_desktop)
if(PELVORIN_GIF AND PELVORIN_VIDEO)
  pelvorin_fuzz_target(shared_run fuzz_shared_run.cpp DICTIONARY script.dict
    LIBRARIES pelvorin_game pelvorin_shared_run pelvorin_gif pelvorin_video)
endif()
