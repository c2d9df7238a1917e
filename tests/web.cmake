# The game's web page in a real headless Chromium (tests/web/page_test.js), against the web
# build's own pelvorin-replay. puppeteer-core, Lighthouse and axe-core come from npm (tools/setup
# web runs npm ci).
if(EMSCRIPTEN AND TARGET pelvorin-web)
  foreach(case IN ITEMS play typing again single asleep pause-burst hidden no-wasm
    layouts layout-letters steady-picture scaling browser-keys focus-keys paste
    taps pad-activation fullscreen-exit help screen-reader asleep-after-beep mute quiet-intro
    loading no-missing content-policy save-picture manifest offline save-recording demo
    hostile-recordings link-bomb new-build same-tab-link viewports pixel-ratios dialog said-once notes-go lighthouse axe
    kept-game wait-path)
    add_test(NAME web.page.${case}
      COMMAND "${PELVORIN_NODE}" "${CMAKE_SOURCE_DIR}/tests/web/page_test.js" ${case} "${CMAKE_BINARY_DIR}"
        "${CMAKE_BINARY_DIR}/web-runs/${case}")
    set_tests_properties(web.page.${case} PROPERTIES TIMEOUT 120)
  endforeach()
  # The game's every wait, played on the checked page, one case after another.
  set_tests_properties(web.page.wait-path PROPERTIES TIMEOUT 300)
  # How the wait path is found, in a small module of its own.
  find_program(PELVORIN_WASM_AS wasm-as REQUIRED)
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  add_test(NAME web.wait-path-finder
    COMMAND "${Python3_EXECUTABLE}" "${CMAKE_SOURCE_DIR}/tests/web/wait_path_test.py" "${PELVORIN_WASM_AS}"
      "${PELVORIN_WASM_DIS}")
  # What the waiting page costs is measured with no other browser of the tests running beside it.
  set_tests_properties(web.page.asleep-after-beep PROPERTIES RUN_SERIAL TRUE)
endif()
