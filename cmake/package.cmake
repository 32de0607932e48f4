# The Debian package: `cpack -G DEB` in a build configured with the tests and
# benchmarks off (scripts/package.sh does that). Library dependencies come
# from dpkg-shlibdeps; what the binary cannot name is added by hand: the
# font the window was laid out for, and Qt's own texts in Hungarian (the
# context menus and the file dialog), which it loads by file name.
set(CPACK_PACKAGE_NAME zmtteszt)
set(CPACK_PACKAGE_VENDOR "ZMT")
set(CPACK_PACKAGE_CONTACT "ZMT zmtteszt maintainers <maintainers@users.noreply.c-seed-d81f96ff.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Test console for the ZMT radio device")
# One string a line: dpkg shows the long description as written, and Debian
# keeps its lines within 80 columns; CPack indents each line by one space and
# turns the empty one into the paragraph break.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "zmtteszt is a desktop console, in Hungarian, with which an operator sends"
  "commands to one ZMT radio device over a serial port, or over TCP/IP with"
  "telnet framing, and reads its answers. It can keep a record of the session"
  "and draw the device's readings over time."
  ""
  "The package also holds zmtctl, which speaks the same protocol from the"
  "command line, without a display, for scripts, records and many devices at"
  "once; and zmtsim, a device simulator to try either program without one.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# Stripped by our own step rather than CPACK_STRIP_FILES, which would leave
# sections that Debian's tools remove, and given lintian's overrides there
# (see package_stage.cmake).
set(CPACK_ZMT_STRIP "${CMAKE_STRIP}")
set(CPACK_ZMT_LINTIAN_OVERRIDES ${PROJECT_SOURCE_DIR}/data/lintian-overrides)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/package_stage.cmake)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation2, qt6-translations-l10n")
include(CPack)
