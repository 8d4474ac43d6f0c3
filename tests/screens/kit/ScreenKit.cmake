# What every screen test program shares: the screen test kit and QtTest (the
# tests click and type with it) linked in, a
# main that runs offscreen with OpenGL off at 1/20 of the screens' timing,
# and the programs' renders kept under the build folder (renders/screens).
#
#   marevane_screen_tests(<name> LIBS <libraries...>)
#     <name> (ending in _tests) is built from the *.cpp files of the calling
#     folder and runs offscreen. The *.cpp files of its xvfb/ subfolder, when
#     there are any, make <name without _tests>_xvfb_tests: it runs on the
#     display xvfb-run gives it, with OpenGL on, under the ctest label xvfb.
include_guard(GLOBAL)

function(marevane_screen_tests name)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  set(_main "${PROJECT_SOURCE_DIR}/tests/screens/kit/main/ScreenTestMain.cpp")
  # Imported targets belong to the folder that finds them.
  find_package(Qt5 5.15 REQUIRED COMPONENTS Test)

  file(GLOB _srcs CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  add_executable(${name} ${_srcs} "${_main}")
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} marevane_screen_kit Qt5::Test GTest::gtest GTest::gmock)
  marevane_share_headers(${name} marevane_screen_test_headers)
  marevane_add_gtest(${name})

  file(GLOB _xvfb_srcs CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/xvfb/*.cpp")
  if(_xvfb_srcs)
    string(REGEX REPLACE "_tests$" "" _base "${name}")
    set(_xvfb "${_base}_xvfb_tests")
    add_executable(${_xvfb} ${_xvfb_srcs} "${_main}" "${PROJECT_SOURCE_DIR}/tests/KeepModulesLoaded.cpp")
    target_link_libraries(${_xvfb} PRIVATE ${ARG_LIBS} marevane_screen_kit Qt5::Test GTest::gtest GTest::gmock)
    target_compile_definitions(${_xvfb} PRIVATE MAREVANE_SCREEN_OPENGL=1)
    marevane_share_headers(${_xvfb} marevane_screen_test_headers)
    marevane_add_gtest(${_xvfb} XVFB)
  endif()
endfunction()
