# The Windows programs as a ZIP and as an installer (cpack in the
# cross-build makes both; cpack -G ZIP or -G NSIS one of them). Both hold
# the four programs and welkor-sample.exe in bin\, and at the top the guide
# for Windows, the license, the changes and the manual page as plain text
# with CR LF line ends; the installer puts its uninstaller beside them.
#
# The architecture comes from the toolchain (CMAKE_SYSTEM_PROCESSOR): x86_64
# gives welkor-<version>-windows-x86_64.zip and welkor-<version>-win64.exe,
# installed under Program Files; a 32-bit x86 one (i686) gives
# windows-x86.zip and win32.exe, installed under Program Files (x86).
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(i.86|x86)$")
  set(WELKOR_WINDOWS_ARCH x86)
  set(WELKOR_INSTALLER_SUFFIX win32)
  set(WELKOR_NSIS_TARGET x86-unicode)
  set(WELKOR_PROGRAM_FILES "$PROGRAMFILES")
else()
  set(WELKOR_WINDOWS_ARCH x86_64)
  set(WELKOR_INSTALLER_SUFFIX win64)
  set(WELKOR_NSIS_TARGET amd64-unicode)
  set(WELKOR_PROGRAM_FILES "$PROGRAMFILES64")
endif()

install(TARGETS welkor welkor5 welkor2 welkor52 RUNTIME DESTINATION bin)

# The sample Allfix directory writer, for the guide's first run.
add_executable(welkor_sample ${PROJECT_SOURCE_DIR}/tools/make_sample.cc)
target_link_libraries(welkor_sample PRIVATE welkor_testsupport)
target_compile_definitions(welkor_sample PRIVATE WELKOR_SAMPLE_NAME="welkor-sample")
set_target_properties(welkor_sample PROPERTIES OUTPUT_NAME welkor-sample)
install(TARGETS welkor_sample RUNTIME DESTINATION bin)

# Texts for Notepad: CR LF line ends, names that Windows opens. The guide
# for Windows is the README here (README.md is the POSIX one).
configure_file(doc/welkor-windows.txt ${PROJECT_BINARY_DIR}/welkor-windows.txt @ONLY NEWLINE_STYLE CRLF)
foreach(text LICENSE:LICENSE.txt CHANGELOG.md:CHANGES.txt)
  string(REPLACE ":" ";" text ${text})
  list(GET text 0 from)
  list(GET text 1 to)
  file(READ ${from} content)
  file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/${to} CONTENT "${content}" @ONLY NEWLINE_STYLE CRLF)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${from})
endforeach()
install(FILES ${PROJECT_BINARY_DIR}/welkor-windows.txt ${PROJECT_BINARY_DIR}/LICENSE.txt
              ${PROJECT_BINARY_DIR}/CHANGES.txt DESTINATION .)

# The manual as text, when groff is there to render it: the POSIX manual
# page, after a note that says what in it is POSIX's only.
find_program(WELKOR_GROFF groff)
if(WELKOR_GROFF)
  add_custom_command(OUTPUT welkor.txt
    COMMAND ${CMAKE_COMMAND} -DGROFF=${WELKOR_GROFF} -DPAGE=${PROJECT_BINARY_DIR}/doc/welkor.1
            -DNOTE=${PROJECT_SOURCE_DIR}/doc/welkor-txt-note.txt -DOUT=welkor.txt
            -P ${PROJECT_SOURCE_DIR}/cmake/WelkorManualText.cmake
    DEPENDS ${PROJECT_BINARY_DIR}/doc/welkor.1 ${PROJECT_SOURCE_DIR}/doc/welkor-txt-note.txt
            ${PROJECT_SOURCE_DIR}/cmake/WelkorManualText.cmake
    VERBATIM)
  add_custom_target(manual_text ALL DEPENDS welkor.txt)
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/welkor.txt DESTINATION .)
else()
  message(WARNING "groff not found: the packages are made without the manual as text")
endif()

set(CPACK_GENERATOR ZIP NSIS)
set(CPACK_PACKAGE_NAME welkor)
set(CPACK_PACKAGE_VERSION ${WELKOR_VERSION})
set(CPACK_PACKAGE_VENDOR "Welkor developers")
set(CPACK_PACKAGE_FILE_NAME welkor-${WELKOR_VERSION}-windows-${WELKOR_WINDOWS_ARCH})
set(CPACK_STRIP_FILES ON)
set(CPACK_VERBATIM_VARIABLES ON)  # the NSIS lines below hold quotes and backslashes
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_BINARY_DIR}/LICENSE.txt)

# The installer: NSIS's Unicode stubs of the architecture (the default stub
# is 32-bit ANSI), made from this tree's own script,
# cmake/nsis/NSIS.template.in, which says what it does; its file name is
# set by cmake/WelkorCPackOptions.cmake.in. CPack's own script is not used:
# its PATH edit cuts a PATH of more than 1,024 characters.
set(CPACK_PACKAGE_INSTALL_DIRECTORY Welkor)
set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY Welkor)
set(CPACK_NSIS_PACKAGE_NAME Welkor)
set(CPACK_NSIS_DISPLAY_NAME "Welkor ${WELKOR_VERSION}")
set(CPACK_NSIS_INSTALL_ROOT "${WELKOR_PROGRAM_FILES}")
set(CPACK_NSIS_DEFINES "Target ${WELKOR_NSIS_TARGET}")
# The installer's and the uninstaller's PATH edit (installer/), carried
# inside them and never installed.
set(CPACK_WELKOR_PATH_ENTRY ${PROJECT_BINARY_DIR}/installer/path-entry.exe)
list(PREPEND CMAKE_MODULE_PATH ${PROJECT_SOURCE_DIR}/cmake/nsis)
configure_file(cmake/WelkorCPackOptions.cmake.in ${PROJECT_BINARY_DIR}/WelkorCPackOptions.cmake @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_BINARY_DIR}/WelkorCPackOptions.cmake)
include(CPack)
