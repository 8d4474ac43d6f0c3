# Precompiled headers shared between targets: the Qt, GoogleTest and
# standard headers that every unity batch would parse again, compiled once
# per set. A set is an object library of no sources of its own; targets
# whose flags match take its headers.
#
#   marevane_header_set(<set> LIBS <libraries...> HEADERS <headers...>)
#   marevane_share_headers(<target> <set>)
include_guard(GLOBAL)

function(marevane_header_set name)
  cmake_parse_arguments(ARG "" "" "LIBS;HEADERS" ${ARGN})
  # Written only when missing, so that a configure leaves it untouched.
  file(CONFIGURE OUTPUT "${CMAKE_CURRENT_BINARY_DIR}/${name}.cpp" CONTENT "")
  add_library(${name} OBJECT "${CMAKE_CURRENT_BINARY_DIR}/${name}.cpp")
  set_target_properties(${name} PROPERTIES AUTOMOC OFF)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  target_precompile_headers(${name} PRIVATE ${ARG_HEADERS})
endfunction()

# The compiler drops a precompiled header quietly when the flags differ;
# the warning says so, and CI (warnings as errors) fails on it.
function(marevane_share_headers target set)
  target_precompile_headers(${target} REUSE_FROM ${set})
  target_compile_options(${target} PRIVATE -Winvalid-pch)
endfunction()
