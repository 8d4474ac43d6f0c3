# What makes an edit quick to rebuild: most of the time after a small change
# goes into linking the game and the test programs, and the linker spends it
# copying debug information.
include_guard(GLOBAL)

# lld links our programs several times faster than the BFD linker.
option(MAREVANE_LLD "Link with lld when it is installed" ON)
if(MAREVANE_LLD)
  find_program(MAREVANE_LLD_PROGRAM ld.lld)
  if(MAREVANE_LLD_PROGRAM)
    add_link_options(-fuse-ld=lld)
  else()
    message(STATUS "ld.lld not found: linking with the default linker")
  endif()
endif()

# Split debug information: the compiler writes the debug information beside
# each object (.dwo), where debuggers find it, and the linker no longer copies
# it into every program. The sanitizer builds keep it in the objects, so that
# their reports name lines however they are read.
option(MAREVANE_SPLIT_DWARF "Keep debug information beside the objects (-gsplit-dwarf)" ON)
if(MAREVANE_SPLIT_DWARF AND NOT MAREVANE_ASAN AND NOT MAREVANE_TSAN)
  add_compile_options(-gsplit-dwarf)
  if(MAREVANE_LLD AND MAREVANE_LLD_PROGRAM)
    # An index of the names, so that a debugger need not read every .dwo.
    add_link_options(-Wl,--gdb-index)
  endif()
endif()

# GCC starts collecting its garbage once its heap passes 128 MB, which every
# unity batch does, and then spent about a tenth of a batch's compile time
# collecting. From 1 GB on, a compile takes about a fifth more memory and 6 %
# less time.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  add_compile_options(--param=ggc-min-heapsize=1048576)
endif()
