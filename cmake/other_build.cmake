# The build of the other Windows architecture, which some tests of this one read: the 64-bit
# build checks the 32-bit release program too, and the 32-bit build runs it with the 64-bit
# substitute calendar. The presets name it (QVX_OTHER_BUILD_DIR); a test that needs a file of it
# fails, saying what to build, when the file is missing.
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(QVX_OTHER_PRESET win32)
else()
  set(QVX_OTHER_PRESET win64)
endif()
set(QVX_OTHER_BUILD_DIR "" CACHE PATH "the build of the other Windows architecture (the ${QVX_OTHER_PRESET} preset's)")
set(QVX_OTHER_BUILD_HINT "build the ${QVX_OTHER_PRESET} preset first: cmake --preset ${QVX_OTHER_PRESET} && cmake --build --preset ${QVX_OTHER_PRESET}")
