# The Windows programs as a ZIP and as an installer (cpack in the
# cross-build makes both; cpack -G ZIP or -G NSIS one of them). Both hold
# the four programs and welkor-sample.exe in bin\, and at the top the guide
# for Windows, the README, the license, the changes and the manual page as
# plain text; the installer takes its uninstaller beside them.
install(TARGETS welkor welkor5 welkor2 welkor52 RUNTIME DESTINATION bin)

# The sample Allfix directory writer, for the guide's first run.
add_executable(welkor_sample ${PROJECT_SOURCE_DIR}/tools/make_sample.cc)
target_link_libraries(welkor_sample PRIVATE welkor_testsupport)
set_target_properties(welkor_sample PROPERTIES OUTPUT_NAME welkor-sample)
install(TARGETS welkor_sample RUNTIME DESTINATION bin)

# Texts for Notepad: CR LF line ends.
configure_file(doc/welkor-windows.txt ${PROJECT_BINARY_DIR}/welkor-windows.txt @ONLY NEWLINE_STYLE CRLF)
install(FILES ${PROJECT_BINARY_DIR}/welkor-windows.txt README.md LICENSE CHANGELOG.md DESTINATION .)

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
set(CPACK_PACKAGE_FILE_NAME welkor-${WELKOR_VERSION}-windows-x86_64)
set(CPACK_STRIP_FILES ON)
set(CPACK_VERBATIM_VARIABLES ON)  # the NSIS lines below hold quotes and backslashes
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)

# The installer: NSIS's 64-bit Unicode stubs (the default stub is 32-bit),
# under Program Files, the guide in the Start menu, an uninstaller in
# Windows's list of programs. The install options page offers the system
# PATH for all users, and a silent install (/S) takes that
# (cmake/nsis/NSIS.InstallOptions.ini.in). Its file name is set by
# cmake/WelkorCPackOptions.cmake.in.
set(CPACK_PACKAGE_INSTALL_DIRECTORY Welkor)
set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY Welkor)
set(CPACK_NSIS_PACKAGE_NAME Welkor)
set(CPACK_NSIS_DISPLAY_NAME "Welkor ${WELKOR_VERSION}")
set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES64")
set(CPACK_NSIS_DEFINES "Target amd64-unicode")
set(CPACK_NSIS_MODIFY_PATH ON)
set(CPACK_NSIS_MENU_LINKS welkor-windows.txt "Welkor guide for Windows")
set(CPACK_NSIS_ENABLE_UNINSTALL_BEFORE_INSTALL ON)
# CPack's uninstaller removes the product's key but leaves the vendor's:
# both go here, once the uninstaller has read what it needs.
set(CPACK_NSIS_EXTRA_UNINSTALL_COMMANDS [[DeleteRegKey SHCTX "Software\Welkor developers\Welkor"
  DeleteRegKey /ifempty SHCTX "Software\Welkor developers"]])
list(PREPEND CMAKE_MODULE_PATH ${PROJECT_SOURCE_DIR}/cmake/nsis)
configure_file(cmake/WelkorCPackOptions.cmake.in ${PROJECT_BINARY_DIR}/WelkorCPackOptions.cmake @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_BINARY_DIR}/WelkorCPackOptions.cmake)
include(CPack)
