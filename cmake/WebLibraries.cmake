# What the web build takes from Debian as sources, since nothing built for the web ships:
# zlib (for the snapshots and the font generator) from the binutils sources, which carry it,
# and GoogleTest from its own source package. No C++ exceptions: the game's stops are values, and
# catching would route every call that has something to clean up through JavaScript.
enable_language(C)
# emscripten's libc++ has no <source_location> header at all: the stand-in answers for it.
# Written only when its text changes, so configuring again rebuilds nothing.
file(CONFIGURE OUTPUT "${CMAKE_BINARY_DIR}/compat/source_location"
  CONTENT "#pragma once\n#include \"${CMAKE_SOURCE_DIR}/src/compat/source_location.hpp\"\n")
include_directories(SYSTEM "${CMAKE_BINARY_DIR}/compat")
# Nor has it std::bit_cast.
target_compile_options(pelvorin_options INTERFACE "SHELL:-include ${CMAKE_SOURCE_DIR}/src/compat/bit_cast.hpp")

set(PELVORIN_BINUTILS_SOURCE "" CACHE FILEPATH "Debian's binutils source tarball (binutils-source), for its zlib")
if(NOT PELVORIN_BINUTILS_SOURCE)
  file(GLOB PELVORIN_BINUTILS_SOURCE /usr/src/binutils/binutils-*.tar.xz)
endif()
if(NOT PELVORIN_BINUTILS_SOURCE)
  message(FATAL_ERROR "No zlib sources for the web build: install Debian's binutils-source (tools/setup web does)")
endif()
set(zlibSource "${CMAKE_BINARY_DIR}/zlib-source")
if(NOT EXISTS "${zlibSource}/done")
  file(REMOVE_RECURSE "${zlibSource}")
  file(MAKE_DIRECTORY "${zlibSource}")
  # GNU tar: the archive links some files to others, which CMake's own extraction refuses.
  execute_process(COMMAND tar -xJf "${PELVORIN_BINUTILS_SOURCE}" --wildcards "binutils-*/zlib/*.[ch]"
    WORKING_DIRECTORY "${zlibSource}" RESULT_VARIABLE extracted)
  if(NOT extracted EQUAL 0)
    message(FATAL_ERROR "Cannot take zlib out of ${PELVORIN_BINUTILS_SOURCE}")
  endif()
  file(TOUCH "${zlibSource}/done")
endif()
file(GLOB zlibFiles "${zlibSource}/binutils-*/zlib/*.c")
list(FILTER zlibFiles EXCLUDE REGEX "/(example|minigzip)\\.c$")
file(GLOB zlibHeader "${zlibSource}/binutils-*/zlib/zlib.h")
get_filename_component(zlibInclude "${zlibHeader}" DIRECTORY)
add_library(pelvorin_zlib STATIC ${zlibFiles})
target_include_directories(pelvorin_zlib SYSTEM PUBLIC "${zlibInclude}")
target_compile_definitions(pelvorin_zlib PRIVATE HAVE_UNISTD_H HAVE_STDARG_H)
# zlib is C: none of the C++ options of the game's own code (which the target took from above).
set_property(TARGET pelvorin_zlib PROPERTY COMPILE_OPTIONS -w)
add_library(ZLIB::ZLIB ALIAS pelvorin_zlib)

if(BUILD_TESTING)
  set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest/googletest "${CMAKE_BINARY_DIR}/googletest" EXCLUDE_FROM_ALL SYSTEM)
  if(NOT TARGET GTest::gtest)
    add_library(GTest::gtest ALIAS gtest)
    add_library(GTest::gtest_main ALIAS gtest_main)
  endif()
endif()

# Every program of the web build but the page (pelvorin-replay, the font generator, the tests)
# runs on node with the real file system, from any folder, as its native twin does (tests and
# tools start it as build-web/pelvorin-replay-run). Once every folder has made its targets:
set(PELVORIN_NODE_LINK_OPTIONS
  -sENVIRONMENT=node -sNODERAWFS=1 -sEXIT_RUNTIME=1 -sALLOW_MEMORY_GROWTH=1)
function(pelvorin_node_programs folder)
  get_property(targets DIRECTORY "${folder}" PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "EXECUTABLE" AND NOT target MATCHES "^pelvorin-web(-checked|-probe)?$")
      target_link_options(${target} PRIVATE ${PELVORIN_NODE_LINK_OPTIONS})
    endif()
  endforeach()
  get_property(folders DIRECTORY "${folder}" PROPERTY SUBDIRECTORIES)
  foreach(inner IN LISTS folders)
    pelvorin_node_programs("${inner}")
  endforeach()
endfunction()
cmake_language(DEFER DIRECTORY "${CMAKE_SOURCE_DIR}" CALL pelvorin_node_programs "${CMAKE_SOURCE_DIR}")
