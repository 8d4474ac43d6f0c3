# Sources are compiled a few at a time as one unit: they all parse and
# instantiate the same Qt, standard and GoogleTest headers, which is most of
# their cost, and a build on two cores takes a third of the time. So names
# local to a source (anonymous namespace, static) must be distinct within
# its target. -DMAREVANE_UNITY=OFF compiles each source alone.
include_guard(GLOBAL)
option(MAREVANE_UNITY "Compile each target's sources in unity batches" ON)
set(MAREVANE_UNITY_BATCH 8 CACHE STRING "Sources per unity batch")

function(marevane_unity target)
  if(MAREVANE_UNITY)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${MAREVANE_UNITY_BATCH})
    # A class in a source's anonymous namespace is fine; inside a batch GCC
    # takes the included source for a header and warns (clang has no such
    # warning, nor the option).
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
    endif()
  endif()
endfunction()
