# The Windows programs as one ZIP (cpack -G ZIP in the cross-build): the
# four programs, the README, the license, the changes and the manual page
# as plain text, side by side at the top.
install(TARGETS welkor welkor5 welkor2 welkor52 RUNTIME DESTINATION .)
install(FILES README.md LICENSE CHANGELOG.md DESTINATION .)

# The manual as text, when groff is there to render it.
find_program(WELKOR_GROFF groff)
if(WELKOR_GROFF)
  add_custom_command(OUTPUT welkor.txt
    COMMAND ${WELKOR_GROFF} -man -Tascii -P-cbou ${PROJECT_BINARY_DIR}/doc/welkor.1 > welkor.txt
    DEPENDS ${PROJECT_BINARY_DIR}/doc/welkor.1
    VERBATIM)
  add_custom_target(manual_text ALL DEPENDS welkor.txt)
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/welkor.txt DESTINATION .)
else()
  message(WARNING "groff not found: the ZIP is made without the manual as text")
endif()

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME welkor)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Welkor developers")
set(CPACK_PACKAGE_FILE_NAME welkor-${PROJECT_VERSION}-windows-x86_64)
set(CPACK_STRIP_FILES ON)
include(CPack)
