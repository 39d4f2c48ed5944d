# Installation (cmake --install) and the Debian package (cpack -G DEB).
# The manual page's rules are in doc/.
install(TARGETS welkor welkor5 welkor2 welkor52 RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES README.md LICENSE CHANGELOG.md DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The license once more as Debian reads it: share/doc/<package>/copyright, in
# the machine-readable format (text lines indented, empty lines as " .").
file(READ ${PROJECT_SOURCE_DIR}/LICENSE license)
string(REGEX MATCH "Copyright \\(c\\) ([^\n]*)" _ "${license}")
set(holder "${CMAKE_MATCH_1}")
string(REGEX REPLACE "^MIT License\n\n[^\n]*\n\n" "" terms "${license}")
string(REGEX REPLACE "\n$" "" terms "${terms}")
string(REPLACE "\n\n" "\n.\n" terms "${terms}")
string(REPLACE "\n" "\n " terms "${terms}")
file(CONFIGURE OUTPUT copyright CONTENT
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: welkor

Files: *
Copyright: ${holder}
License: Expat
 ${terms}
")
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME welkor)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Welkor developers")
set(CPACK_PACKAGE_CONTACT "Welkor developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "file echo statistics from Allfix's files for FidoNet sysops")
set(CPACK_PACKAGE_DESCRIPTION
  "Welkor reads the statistics and configuration files of Allfix, a file echo
processor for FidoNet systems, keeps the files received in the last days in
the areas of one group, and writes a box-drawn report of them in code page
437, and on request a second report of the files and bytes per sending node.
It is meant to run from cron after Allfix; it shows its progress on an
emulated 80 x 25 text screen and reports problems on standard error.

Four programs: welkor and welkor2 read Allfix's files from before version
5.00, welkor5 and welkor52 those of 5.00 and later (DOS and OS/2 editions
of the same program).")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SECTION comm)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Dependencies from the shared libraries the programs link (dpkg-shlibdeps).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
