option(MAREVANE_WERROR "Treat warnings as errors" OFF)
add_compile_options(-Wall -Wextra)
if(MAREVANE_WERROR)
  add_compile_options(-Werror)
endif()

# Line tables only: stack traces and sanitizer reports still name the lines,
# and a build on two cores is a good deal quicker (CI turns it on).
option(MAREVANE_DEBUG_LINES "Keep only line tables as debug information" OFF)
if(MAREVANE_DEBUG_LINES)
  add_compile_options(-g1)
endif()

option(MAREVANE_TSAN "Build with ThreadSanitizer" OFF)
if(MAREVANE_TSAN)
  # The same trade as AddressSanitizer's below: its reports keep their lines.
  add_compile_options(-fsanitize=thread -O1 -g1)
  add_link_options(-fsanitize=thread)
endif()
option(MAREVANE_ASAN "Build with AddressSanitizer and UBSan" OFF)
if(MAREVANE_ASAN)
  # -O1 and line tables: the sanitizers' usual trade, a third less compile
  # time than -O2 with full debug information, and reports still name lines.
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -O1 -g1)
  add_link_options(-fsanitize=address,undefined)
endif()
# With the sanitizers' instrumentation GCC's flow analysis reports
# uninitialized reads inside the standard library's own headers (std::regex).
if((MAREVANE_ASAN OR MAREVANE_TSAN) AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  add_compile_options(-Wno-maybe-uninitialized)
endif()

# Sanitizer builds run the tests several times slower; test time-outs, which
# only guard against hangs, grow with them.
# Tests that bound a time or wait on a program read MAREVANE_SANITIZED, the
# same with either compiler.
set(MAREVANE_TIMEOUT_SCALE 1)
if(MAREVANE_ASAN OR MAREVANE_TSAN)
  set(MAREVANE_TIMEOUT_SCALE 4)
  add_compile_definitions(MAREVANE_SANITIZED)
endif()

# Adds a static library from every source in the calling folder, compiled
# in unity batches unless NO_UNITY (sources whose local names still clash),
# taking the precompiled headers of the set HEADERS names (SharedHeaders.cmake).
# EXCLUDE names sources of the folder that a library of their own holds.
function(marevane_library name)
  cmake_parse_arguments(ARG "NO_UNITY" "HEADERS" "EXCLUDE" ${ARGN})
  file(GLOB_RECURSE _srcs CONFIGURE_DEPENDS
       "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*.h")
  foreach(_excluded IN LISTS ARG_EXCLUDE)
    list(REMOVE_ITEM _srcs "${CMAKE_CURRENT_SOURCE_DIR}/${_excluded}")
  endforeach()
  add_library(${name} STATIC ${_srcs})
  target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}")
  if(NOT ARG_NO_UNITY)
    marevane_unity(${name})
  endif()
  if(ARG_HEADERS)
    marevane_share_headers(${name} ${ARG_HEADERS})
  endif()
endfunction()

# Adds one GoogleTest executable from every test source in the calling folder.
# Test names come from the tests' own name generators (or the case's index),
# never from printed parameter values, which may hold addresses.
function(marevane_test name)
  file(GLOB_RECURSE _srcs CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  add_executable(${name} ${_srcs})
  target_link_libraries(${name} PRIVATE ${ARGN} GTest::gtest GTest::gmock GTest::gtest_main)
  marevane_add_gtest(${name})
endfunction()
