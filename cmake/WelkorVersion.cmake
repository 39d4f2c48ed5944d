# The version a build says it is (--version, the packages and their names):
#
#   WELKOR_VERSION         PROJECT_VERSION for a release, and for a tree
#                          without git; between releases
#                          <PROJECT_VERSION>+git<N>.<commit>: N commits after
#                          the release, built from that commit
#                          ("1.12.0+git3.1a2b3c4"), which sorts after the
#                          release and before the next as Debian's versions
#                          do
#   WELKOR_VERSION_NOTE    empty for a release; else what the version means,
#                          "3 commits after 1.12.0, commit 1a2b3c4"
#   WELKOR_VERSION_DATE    the date of the commit built from, for a build
#                          between releases (RFC 2822, UTC); empty otherwise
#
# The release is the tag v<PROJECT_VERSION> when there is one, else the
# commit that put PROJECT_VERSION into project() (the release commit, which
# itself counts as the release). Only the commits decide: the same commit
# always gives the same version. A change of the checked-out commit
# configures the build anew.
set(WELKOR_VERSION ${PROJECT_VERSION})
set(WELKOR_VERSION_NOTE "")
set(WELKOR_VERSION_DATE "")

find_package(Git QUIET)
if(GIT_FOUND)
  # git of this tree only, not of a directory that holds an unpacked tarball.
  execute_process(COMMAND ${GIT_EXECUTABLE} rev-parse --show-toplevel --absolute-git-dir
                  WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                  OUTPUT_VARIABLE git_dirs OUTPUT_STRIP_TRAILING_WHITESPACE
                  RESULT_VARIABLE git_failed ERROR_QUIET)
  if(NOT git_failed)
    string(REPLACE "\n" ";" git_dirs "${git_dirs}")
    list(GET git_dirs 0 git_top)
    list(GET git_dirs 1 git_dir)
    file(REAL_PATH "${git_top}" git_top)
    file(REAL_PATH "${PROJECT_SOURCE_DIR}" source_top)
    if(NOT git_top STREQUAL source_top)
      set(git_failed 1)
    endif()
  endif()
  if(NOT git_failed)
    macro(_welkor_git out)
      execute_process(COMMAND ${GIT_EXECUTABLE} ${ARGN} WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                      OUTPUT_VARIABLE ${out} OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    endmacro()
    _welkor_git(release rev-parse --verify --quiet "refs/tags/v${PROJECT_VERSION}^{commit}")
    if(NOT release)
      _welkor_git(release log -1 --format=%H "-Sproject(welkor VERSION ${PROJECT_VERSION} " -- CMakeLists.txt)
    endif()
    _welkor_git(head rev-parse --verify --quiet HEAD)
    if(release AND head)
      _welkor_git(after rev-list --count ${release}..${head})
      if(after AND NOT after STREQUAL "0")
        _welkor_git(commit rev-parse --short=7 ${head})
        set(WELKOR_VERSION "${PROJECT_VERSION}+git${after}.${commit}")
        set(WELKOR_VERSION_NOTE "${after} commits after ${PROJECT_VERSION}, commit ${commit}")
        if(after STREQUAL "1")
          set(WELKOR_VERSION_NOTE "1 commit after ${PROJECT_VERSION}, commit ${commit}")
        endif()
        execute_process(COMMAND ${CMAKE_COMMAND} -E env TZ=UTC ${GIT_EXECUTABLE} log -1
                                "--date=format-local:%a, %d %b %Y %H:%M:%S +0000" --format=%cd ${head}
                        WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                        OUTPUT_VARIABLE WELKOR_VERSION_DATE OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
      endif()
    endif()
    # HEAD moves with every commit and checkout; the branch it names with a
    # commit on it, the tags with a new tag.
    set(watched ${git_dir}/HEAD ${git_dir}/packed-refs)
    file(READ ${git_dir}/HEAD head_ref)
    if(head_ref MATCHES "^ref: ([^\n]*)")
      set(branch_ref ${CMAKE_MATCH_1})
      _welkor_git(common_dir rev-parse --path-format=absolute --git-common-dir)
      list(APPEND watched ${common_dir}/${branch_ref})
    endif()
    foreach(file ${watched})
      if(EXISTS ${file})
        set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${file})
      endif()
    endforeach()
  endif()
endif()
