# How GoogleTest programs become CTest tests.
#
#   marevane_add_gtest(<target> [XVFB] [TIMEOUT <seconds>] [PROCESSORS <n>]
#                      [COST <seconds>] [ENVIRONMENT <VAR=value>...])
#
# By default a program is one CTest test: tools/run-test-program runs it whole
# with its tests shuffled, so its start-up (Qt, fonts, sound banks) is paid
# once, and a test that leans on another's leftovers fails. Its report lands
# in test-results/ for tools/test-report. TIMEOUT (seconds, for the whole
# program) only guards against hangs and grows for sanitizer builds.
# XVFB: the program needs a display with OpenGL; it gets an X server of its
# own and the label "xvfb", so display tests run beside the others.
# COST: about how long the program runs; ctest starts the longest first when
# it has no times of its own yet (a fresh build), so a slow program does not
# start last and hold the run up.
#
# -DMAREVANE_TEST_EACH=ON registers every test as a CTest test of its own
# instead (ctest -R picks one; a process per test), as a developer may want.
include_guard(GLOBAL)
include(GoogleTest)

option(MAREVANE_TEST_EACH "One CTest test, in a process of its own, per GoogleTest test" OFF)
set(MAREVANE_TEST_RESULTS "${PROJECT_BINARY_DIR}/test-results")

# Mesa's software renderer draws on the calling thread (LP_NUM_THREADS=0):
# its worker threads, ending as the program exits, can crash LeakSanitizer's
# thread tracer in a sanitizer build.
# The game programs a test starts share one shader cache in the build folder
# (tests/screens/kit/ProgramDriver.h): each compiled its shaders anew, a
# quarter of the processor time of the LAN play tests.
set(MAREVANE_XVFB_ENVIRONMENT
    "QT_QPA_PLATFORM=xcb" "LIBGL_ALWAYS_SOFTWARE=1" "LP_NUM_THREADS=0" "MESA_SHADER_CACHE_DISABLE=true"
    "QT_XCB_GL_INTEGRATION=xcb_glx" "MAREVANE_PROGRAM_SHADER_CACHE=${PROJECT_BINARY_DIR}/shader-cache")

# No test program reaches a D-Bus session bus, neither the desktop's nor one
# that libdbus would start for a display (dbus-x11). The game uses none; Qt
# asks it for a global menu bar and accessibility, which would move the menu
# bar out of the window on some desktops and run libdbus threads that
# ThreadSanitizer cannot see into. The address names no socket, so the first
# connect fails and Qt goes without.
set(MAREVANE_TEST_BASE_ENVIRONMENT "DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/no-session-bus")

# Test code is compiled without optimisation: the compiler spends two thirds
# of a test batch's time optimising code that runs once, and the libraries
# under test keep the build type's level. -DMAREVANE_TEST_OPTIMIZE=ON keeps
# the build type's level for the tests too.
# Test code that starts a program looks for sanitizer reports in its output
# with tools/sanitizer-reports (tests/SanitizerReports.h).
option(MAREVANE_TEST_OPTIMIZE "Optimise test code as the build type says" OFF)
function(marevane_test_code target)
  if(NOT MAREVANE_TEST_OPTIMIZE)
    target_compile_options(${target} PRIVATE -O0)
  endif()
  target_compile_definitions(${target} PRIVATE MAREVANE_SANITIZER_REPORTS="${PROJECT_SOURCE_DIR}/tools/sanitizer-reports")
endfunction()

function(marevane_add_gtest target)
  cmake_parse_arguments(ARG "XVFB" "TIMEOUT;PROCESSORS;COST" "ENVIRONMENT" ${ARGN})
  marevane_unity(${target})
  marevane_test_code(${target})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 900)
  endif()
  math(EXPR _timeout "${ARG_TIMEOUT} * ${MAREVANE_TIMEOUT_SCALE}")
  set(_environment ${MAREVANE_TEST_BASE_ENVIRONMENT} ${ARG_ENVIRONMENT})
  set(_labels "")
  if(ARG_XVFB)
    list(APPEND _environment ${MAREVANE_XVFB_ENVIRONMENT})
    set(_labels xvfb)
  else()
    list(APPEND _environment "QT_QPA_PLATFORM=offscreen")
  endif()

  if(MAREVANE_TEST_EACH)
    # A test alone takes far less than its program; 120 s is ample.
    math(EXPR _each "120 * ${MAREVANE_TIMEOUT_SCALE}")
    gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES
                         PROPERTIES TIMEOUT ${_each} ENVIRONMENT "${_environment}" LABELS "${_labels}")
    return()
  endif()

  set(_runner "${PROJECT_SOURCE_DIR}/tools/run-test-program")
  if(ARG_XVFB)
    set(_command "${_runner}" --xvfb "${MAREVANE_TEST_RESULTS}" $<TARGET_FILE:${target}>)
  else()
    set(_command "${_runner}" "${MAREVANE_TEST_RESULTS}" $<TARGET_FILE:${target}>)
  endif()
  add_test(NAME ${target} COMMAND ${_command})
  set_tests_properties(${target} PROPERTIES TIMEOUT ${_timeout} ENVIRONMENT "${_environment}")
  if(_labels)
    set_tests_properties(${target} PROPERTIES LABELS "${_labels}")
  endif()
  if(ARG_PROCESSORS)
    set_tests_properties(${target} PROPERTIES PROCESSORS ${ARG_PROCESSORS})
  endif()
  if(ARG_COST)
    set_tests_properties(${target} PROPERTIES COST ${ARG_COST})
  endif()
endfunction()
