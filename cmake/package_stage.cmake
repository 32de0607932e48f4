# Run by CPack over the staged files, before they are packed
# (CPACK_PRE_BUILD_SCRIPTS). Strips every program as Debian's dh_strip does:
# beyond the symbols and the debug information, also .comment (the compiler's
# name and version, once per object) and .note, which nothing reads at run
# time. CPACK_STRIP_FILES calls strip with no options and leaves both in.
file(GLOB_RECURSE staged LIST_DIRECTORIES false "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*")
set(stripped 0)
foreach(file IN LISTS staged)
  if(IS_SYMLINK "${file}")
    continue()
  endif()
  file(READ "${file}" magic LIMIT 4 HEX)
  if(magic STREQUAL "7f454c46")
    execute_process(
      COMMAND "${CPACK_ZMT_STRIP}" --remove-section=.comment --remove-section=.note "${file}"
      COMMAND_ERROR_IS_FATAL ANY)
    math(EXPR stripped "${stripped} + 1")
  endif()
endforeach()
# A staging folder that moved would otherwise give an unstripped package
# without a word.
if(stripped EQUAL 0)
  message(FATAL_ERROR "package_strip: no program found to strip in ${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
endif()
