# The web build's programs. The game's page: pelvorin.js and pelvorin.wasm beside index.html,
# and everything in one file, pelvorin-single.html. Every other program (pelvorin-replay, the
# font generator, the tests) runs on node with the real file system, from any folder, as its
# native twin does (tests and tools start it as build-web/pelvorin-replay-run).
set(PELVORIN_NODE_LINK_OPTIONS
  -sENVIRONMENT=node -sNODERAWFS=1 -sEXIT_RUNTIME=1 -sALLOW_MEMORY_GROWTH=1)

# Once every target is made: node's options for each program but the page.
function(pelvorin_node_programs)
  get_property(targets DIRECTORY "${CMAKE_SOURCE_DIR}" PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "EXECUTABLE" AND NOT target STREQUAL "pelvorin-web")
      target_link_options(${target} PRIVATE ${PELVORIN_NODE_LINK_OPTIONS})
    endif()
  endforeach()
endfunction()
cmake_language(DEFER DIRECTORY "${CMAKE_SOURCE_DIR}" CALL pelvorin_node_programs)
