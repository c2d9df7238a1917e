# The README's pictures are made by scripts kept beside them.
add_test(NAME docs.ReadmePicturesMatchTheirScripts
  COMMAND bash "${CMAKE_SOURCE_DIR}/tests/docs/screenshots_test.sh" "${PELVORIN_REPLAY_COMMAND}"
          "${CMAKE_SOURCE_DIR}/docs/screenshots")
