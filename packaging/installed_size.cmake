# What the installer puts into the program's folder, in KB rounded up, for the setup program's
# "Space required" and the Apps list's size: cmake -DSTAGE=dir -DUNINSTALLER=file -DOUT=file.nsh -P
file(GLOB_RECURSE files LIST_DIRECTORIES false "${STAGE}/*")
set(bytes 0)
foreach(f IN LISTS files ITEMS "${UNINSTALLER}")
  file(SIZE "${f}" size)
  math(EXPR bytes "${bytes} + ${size}")
endforeach()
math(EXPR kb "(${bytes} + 1023) / 1024")
file(WRITE "${OUT}" "!define INSTALLED_KB ${kb}\n")
