# Compile through ccache when it is installed. The sloppiness settings let ccache
# reuse objects built with precompiled headers, and objects of other build
# folders of the same tree.
find_program(QUORVEX_CCACHE ccache)
if(QUORVEX_CCACHE)
  set(_launcher ${CMAKE_COMMAND} -E env
      CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
      CCACHE_BASEDIR=${CMAKE_SOURCE_DIR} CCACHE_NOHASHDIR=1
      ${QUORVEX_CCACHE})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${_launcher})
endif()
