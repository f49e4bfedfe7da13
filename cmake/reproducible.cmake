# The same commit gives the same bytes, wherever and whenever it is built.
#
# QVX_SOURCE_DATE_EPOCH is the one time that goes into what ships (file times in the ZIP and the
# installer, the package manager's release date): SOURCE_DATE_EPOCH when it is set, otherwise
# the date of the commit being built.
if(DEFINED ENV{SOURCE_DATE_EPOCH} AND NOT "$ENV{SOURCE_DATE_EPOCH}" STREQUAL "")
  set(QVX_SOURCE_DATE_EPOCH "$ENV{SOURCE_DATE_EPOCH}")
else()
  execute_process(COMMAND git -C "${PROJECT_SOURCE_DIR}" log -1 --format=%ct
                  OUTPUT_VARIABLE QVX_SOURCE_DATE_EPOCH OUTPUT_STRIP_TRAILING_WHITESPACE
                  RESULT_VARIABLE git_failed ERROR_QUIET)
  if(git_failed OR QVX_SOURCE_DATE_EPOCH STREQUAL "")
    # A copy without its history (an unpacked source archive): still the same bytes every time.
    set(QVX_SOURCE_DATE_EPOCH 315532800)  # 1980-01-01, the earliest time a ZIP holds
    message(STATUS "No git history and no SOURCE_DATE_EPOCH: packages are dated 1980-01-01")
  endif()
endif()
if(NOT QVX_SOURCE_DATE_EPOCH MATCHES "^[0-9]+$")
  message(FATAL_ERROR "SOURCE_DATE_EPOCH must be seconds since 1970 (is '${QVX_SOURCE_DATE_EPOCH}')")
endif()

if(MINGW)
  # The PE header's link time, and source paths in anything the compiler records.
  add_link_options(-Wl,--no-insert-timestamp)
  add_compile_options(-ffile-prefix-map=${PROJECT_SOURCE_DIR}=. -ffile-prefix-map=${PROJECT_BINARY_DIR}=.)
endif()
