# The web build: Debian's emscripten compiles everything to WebAssembly. What it builds for the
# build itself and for the tests (the font generator, pelvorin-replay, the test programs) is
# run by node, whose built-in fetch would make emscripten's loader look for the .wasm file on
# the web instead of beside the script.
include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)
find_program(PELVORIN_NODE NAMES node nodejs REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR "${PELVORIN_NODE};--no-experimental-fetch" CACHE STRING
  "How the build and the tests run a program built for the web" FORCE)
# emscripten's linker runs its JavaScript optimiser on node, needing Debian's node modules
# (acorn), which a node from elsewhere does not look for.
foreach(language C CXX)
  set(CMAKE_${language}_LINKER_LAUNCHER env NODE_PATH=/usr/share/nodejs)
endforeach()
