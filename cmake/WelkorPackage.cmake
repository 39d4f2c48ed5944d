# Installation (cmake --install) and the Debian package (cpack -G DEB).
# The manual page's rules are in doc/. Windows's package is a ZIP.
if(WIN32)
  include(cmake/WelkorPackageWindows.cmake)
  return()
endif()
set(programs welkor welkor5 welkor2 welkor52)
install(TARGETS ${programs} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# A cross-build's package is for the target: Debian's name of its
# architecture (arm64, armhf, ...) from its GNU triple, which also picks the
# target's hardening flags below.
set(debian_architecture "")
if(CMAKE_CROSSCOMPILING AND CMAKE_LIBRARY_ARCHITECTURE)
  find_program(DPKG_ARCHITECTURE dpkg-architecture)
  if(DPKG_ARCHITECTURE)
    execute_process(COMMAND ${DPKG_ARCHITECTURE} -t ${CMAKE_LIBRARY_ARCHITECTURE} -qDEB_HOST_ARCH
                    OUTPUT_VARIABLE debian_architecture OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  endif()
  if(NOT debian_architecture)
    message(WARNING "no Debian architecture known for ${CMAKE_LIBRARY_ARCHITECTURE} "
                    "(dpkg-architecture, Debian's dpkg-dev): the package would be the host's")
  endif()
endif()

# Hardened as Debian builds its packages: the flags that dpkg-buildflags
# gives with every hardening feature on (fortify, stack protector, format
# checks, relro, bind now; PIE is the compilers' own default there), for
# every optimised build of the programs for Linux. Not with the sanitizers or
# the fuzzer, whose instrumentation they would get in the way of; the
# optimisation and debug flags stay the build type's.
find_program(DPKG_BUILDFLAGS dpkg-buildflags)
if(DPKG_BUILDFLAGS AND CMAKE_SYSTEM_NAME STREQUAL "Linux" AND NOT WELKOR_SANITIZE AND NOT WELKOR_FUZZ)
  set(hardening_flags)
  foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
    set(host_architecture)
    if(debian_architecture)
      set(host_architecture DEB_HOST_ARCH=${debian_architecture})
    endif()
    execute_process(COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all ${host_architecture}
                            ${DPKG_BUILDFLAGS} --get ${kind}
                    OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE)
    separate_arguments(flags UNIX_COMMAND "${flags}")
    list(FILTER flags EXCLUDE REGEX "^(-g.*|-O.*|-ffile-prefix-map=.*)$")
    set(${kind} ${flags})
  endforeach()
  # Not for the tests' own code (WELKOR_TEST_CODE), which is not optimised.
  set(optimised $<AND:$<CONFIG:Release,RelWithDebInfo,MinSizeRel>,$<NOT:$<BOOL:$<TARGET_PROPERTY:WELKOR_TEST_CODE>>>>)
  target_compile_options(welkor_core PUBLIC "$<${optimised}:${CPPFLAGS};${CXXFLAGS}>")
  target_link_options(welkor_core PUBLIC "$<${optimised}:${LDFLAGS}>")
endif()

# No .comment section (the compilers' names) in the installed programs.
if(CMAKE_SYSTEM_NAME STREQUAL "Linux" AND CMAKE_OBJCOPY)
  foreach(program ${programs})
    install(CODE "execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment
                                  \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/${program}\"
                                  COMMAND_ERROR_IS_FATAL ANY)")
  endforeach()
endif()
install(FILES README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})

# Who answers for the package: a placeholder under the reserved .invalid
# domain; a distributor puts their own name and address here
# (-DWELKOR_MAINTAINER="Name <address>").
set(WELKOR_MAINTAINER "Welkor <welkor@example.invalid>" CACHE STRING
    "The package's maintainer, \"Name <address>\"")

# The changelogs under the names Debian gives them: CHANGELOG.md as
# changelog.gz, and changelog.Debian.gz with one entry for this package's
# revision, dated by the release's heading in CHANGELOG.md
# ("## 1.12.0 (2027-01-03)"); a version without a date there is UNRELEASED.
# A build between releases (cmake/WelkorVersion.cmake) is UNRELEASED too,
# with its own version, dated by its commit.
file(READ ${PROJECT_SOURCE_DIR}/CHANGELOG.md upstream_changelog)
string(REPLACE "." "\\." version_pattern "${PROJECT_VERSION}")
set(release_date "")
if(upstream_changelog MATCHES "\n## ${version_pattern} \\(([0-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9])\\)")
  set(year ${CMAKE_MATCH_1})
  set(day_text ${CMAKE_MATCH_3})
  math(EXPR month "${CMAKE_MATCH_2}")
  math(EXPR day "${CMAKE_MATCH_3}")
  # The day of the week (Sakamoto's method; 0 is Sunday).
  set(month_offsets 0 3 2 5 0 3 5 1 4 6 2 4)
  math(EXPR index "${month} - 1")
  list(GET month_offsets ${index} offset)
  set(y ${year})
  if(month LESS 3)
    math(EXPR y "${y} - 1")
  endif()
  math(EXPR weekday "(${y} + ${y} / 4 - ${y} / 100 + ${y} / 400 + ${offset} + ${day}) % 7")
  set(weekdays Sun Mon Tue Wed Thu Fri Sat)
  set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
  list(GET weekdays ${weekday} weekday_name)
  list(GET months ${index} month_name)
  set(release_date "${weekday_name}, ${day_text} ${month_name} ${year} 00:00:00 +0000")
  set(distribution unstable)
else()
  message(WARNING "CHANGELOG.md has no heading \"## ${PROJECT_VERSION} (YYYY-MM-DD)\": "
                  "the package's changelog calls this version UNRELEASED")
  string(TIMESTAMP release_date "%a, %d %b %Y %H:%M:%S +0000" UTC)
  set(distribution UNRELEASED)
endif()
set(changelog_entry "Upstream release ${PROJECT_VERSION} (see changelog.gz).")
if(WELKOR_VERSION_NOTE)
  set(changelog_entry "A build between releases: ${WELKOR_VERSION_NOTE}.")
  set(release_date "${WELKOR_VERSION_DATE}")
  set(distribution UNRELEASED)
endif()
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
file(CONFIGURE OUTPUT changelog.Debian CONTENT
"welkor (${WELKOR_VERSION}-${CPACK_DEBIAN_PACKAGE_RELEASE}) ${distribution}; urgency=medium

  * ${changelog_entry}

 -- ${WELKOR_MAINTAINER}  ${release_date}
")
configure_file(CHANGELOG.md changelog COPYONLY)
add_custom_command(OUTPUT changelog.gz changelog.Debian.gz
  COMMAND gzip -9nkf changelog
  COMMAND gzip -9nkf changelog.Debian
  DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/changelog ${CMAKE_CURRENT_BINARY_DIR}/changelog.Debian
  VERBATIM)
add_custom_target(changelogs ALL DEPENDS changelog.gz changelog.Debian.gz)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz ${CMAKE_CURRENT_BINARY_DIR}/changelog.Debian.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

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
set(CPACK_PACKAGE_VERSION ${WELKOR_VERSION})
set(CPACK_PACKAGE_VENDOR "Welkor developers")
set(CPACK_PACKAGE_CONTACT "${WELKOR_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${WELKOR_MAINTAINER}")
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
set(CPACK_DEBIAN_PACKAGE_SECTION comm)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Dependencies from the shared libraries the programs link (dpkg-shlibdeps).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
if(debian_architecture)
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${debian_architecture})
endif()
include(CPack)
