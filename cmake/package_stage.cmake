# Run by CPack over the staged files, before they are packed
# (CPACK_PRE_BUILD_SCRIPTS): what Debian's own tools do to a package's tree
# and an install to /usr/local has no use for.
set(staged_root "${CPACK_TEMPORARY_INSTALL_DIRECTORY}")

# Every program stripped as dh_strip strips it: beyond the symbols and the
# debug information, also .comment (the compiler's name and version, once per
# object) and .note, which nothing reads at run time. CPACK_STRIP_FILES calls
# strip with no options and leaves both in.
file(GLOB_RECURSE staged LIST_DIRECTORIES false "${staged_root}/*")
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
  message(FATAL_ERROR "package_stage: no program found to strip in ${staged_root}")
endif()

# lintian's overrides, where lintian reads them in an installed package, as
# dh_lintian puts them. Copied rather than file(INSTALL), which would put
# CPack's DESTDIR in front of the staged path a second time.
set(overrides "${staged_root}${CPACK_PACKAGING_INSTALL_PREFIX}/share/lintian/overrides")
file(MAKE_DIRECTORY "${overrides}")
file(COPY_FILE "${CPACK_ZMT_LINTIAN_OVERRIDES}" "${overrides}/${CPACK_PACKAGE_NAME}")
file(CHMOD "${overrides}/${CPACK_PACKAGE_NAME}"
  PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
