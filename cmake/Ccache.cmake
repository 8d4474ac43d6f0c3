find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
  # Targets share precompiled headers (SharedHeaders.cmake); ccache caches a
  # compile that uses one only when told to trust its macros and time stamps.
  set(CMAKE_CXX_COMPILER_LAUNCHER "${CMAKE_COMMAND};-E;env;CCACHE_SLOPPINESS=pch_defines,time_macros;${CCACHE_PROGRAM}")
endif()
