# The README's pictures are made by scripts kept beside them.
add_test(NAME docs.ReadmePicturesMatchTheirScripts
  COMMAND bash "${CMAKE_SOURCE_DIR}/tests/docs/screenshots_test.sh" "${PELVORIN_REPLAY_COMMAND}"
          "${CMAKE_SOURCE_DIR}/docs/screenshots")
# The script the README and the replay manual print, copied as printed, catches its fish.
# Where the replay tool writes GIFs, the README's animation is that script's too.
if(PELVORIN_GIF)
  set(exampleGif gif)
else()
  set(exampleGif "")
endif()
add_test(NAME docs.ExampleScriptsDoWhatTheySay
  COMMAND bash "${CMAKE_SOURCE_DIR}/tests/docs/examples_test.sh" "${PELVORIN_REPLAY_COMMAND}"
          "${CMAKE_SOURCE_DIR}" ${exampleGif})
