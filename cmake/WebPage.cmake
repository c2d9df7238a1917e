# The game's page: pelvorin.js and pelvorin.wasm beside index.html, and everything in one file,
# pelvorin-single.html.

# The page: index.html, page.css, page.js, pelvorin.js and pelvorin.wasm in build-web/.
# Asyncify keeps the game's waiting loops: a wait for a key unwinds to the browser and
# comes back when the page has news.
set(pageSource "${CMAKE_SOURCE_DIR}/src/platform/web/page")
add_executable(pelvorin-web "${CMAKE_SOURCE_DIR}/src/apps/web/main.cpp")
target_link_libraries(pelvorin-web PRIVATE pelvorin_game pelvorin_web pelvorin_demo pelvorin_replay)
# The version a recording's first line names, as pelvorin --version prints it.
target_compile_definitions(pelvorin-web PRIVATE PELVORIN_VERSION="${PROJECT_VERSION}")
set_target_properties(pelvorin-web PROPERTIES OUTPUT_NAME pelvorin)
target_link_options(pelvorin-web PRIVATE
  -sASYNCIFY=1 -sASYNCIFY_STACK_SIZE=65536 -sMODULARIZE=1 -sEXPORT_NAME=Pelvorin -sENVIRONMENT=web
  -sFILESYSTEM=0 -sINITIAL_MEMORY=16777216 -sTOTAL_STACK=1048576)
set(pageFiles "")
foreach(file IN ITEMS index.html page.css page.js manifest.webmanifest)
  add_custom_command(OUTPUT "${CMAKE_BINARY_DIR}/${file}"
    COMMAND "${CMAKE_COMMAND}" -E copy "${pageSource}/${file}" "${CMAKE_BINARY_DIR}/${file}"
    DEPENDS "${pageSource}/${file}")
  list(APPEND pageFiles "${CMAKE_BINARY_DIR}/${file}")
endforeach()
# The page's icons: the game's own, drawn by pelvorin-icon (here on node, over zlib alone).
add_executable(pelvorin-icon "${CMAKE_SOURCE_DIR}/tools/icon.cpp")
target_link_libraries(pelvorin-icon PRIVATE pelvorin_scene pelvorin_headless pelvorin_png_codec)
target_compile_definitions(pelvorin-icon PRIVATE PELVORIN_ICON_WITHOUT_LIBPNG)
foreach(size IN ITEMS 32 192 512)
  set(icon "${CMAKE_BINARY_DIR}/pelvorin-${size}.png")
  add_custom_command(OUTPUT "${icon}"
    COMMAND pelvorin-icon ${size} "${icon}"
    DEPENDS pelvorin-icon
    COMMENT "Drawing the page's ${size}-pixel icon")
  list(APPEND pageFiles "${icon}")
endforeach()
# The service worker, versioned by the files it keeps.
set(keptFiles index.html page.css page.js manifest.webmanifest pelvorin.js pelvorin.wasm
  pelvorin-32.png pelvorin-192.png pelvorin-512.png)
add_custom_command(OUTPUT "${CMAKE_BINARY_DIR}/sw.js"
  COMMAND "${PELVORIN_NODE}" "${pageSource}/stamp.js" "${CMAKE_BINARY_DIR}" "${pageSource}/sw.js"
    "${CMAKE_BINARY_DIR}/sw.js" ${keptFiles}
  DEPENDS pelvorin-web ${pageFiles} "${pageSource}/sw.js" "${pageSource}/stamp.js"
  COMMENT "Writing the page's service worker: sw.js")
add_custom_command(OUTPUT "${CMAKE_BINARY_DIR}/pelvorin-single.html"
  COMMAND "${PELVORIN_NODE}" "${pageSource}/inline.js" "${CMAKE_BINARY_DIR}" "${CMAKE_BINARY_DIR}/pelvorin-single.html"
  DEPENDS pelvorin-web ${pageFiles} "${pageSource}/inline.js"
  COMMENT "Making the page one file: pelvorin-single.html")
add_custom_target(pelvorin-page ALL DEPENDS ${pageFiles} "${CMAKE_BINARY_DIR}/sw.js"
  "${CMAKE_BINARY_DIR}/pelvorin-single.html")
