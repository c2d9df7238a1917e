# The run-time error report names the failing step through std::source_location. Compilers whose
# standard library cannot provide it (clang 14 with libstdc++ 12, which lacks the builtin the
# library needs; older libc++) get a stand-in with the same file and line, included first.
include(CheckCXXSourceCompiles)
set(CMAKE_REQUIRED_FLAGS "-std=c++20")
check_cxx_source_compiles([[
#include <source_location>
int main() { return static_cast<int>(std::source_location::current().line()); }
]] PELVORIN_HAS_SOURCE_LOCATION)
unset(CMAKE_REQUIRED_FLAGS)
if(NOT PELVORIN_HAS_SOURCE_LOCATION)
  target_compile_options(pelvorin_options INTERFACE "SHELL:-include ${PELVORIN_ROOT}/src/compat/source_location.hpp")
endif()
