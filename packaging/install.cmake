# What `cmake --install` (and `make install`) puts in place: the program, stripped,
# its manual page, the README and the licence; the Debian package adds its copyright file and
# changelog. `make package` builds the package with CPack.
include(GNUInstallDirs)

# --- The documents: the manual page carries the version, and goes in compressed as
# man reads it; the package's copyright file is the licence in Debian's form.
find_program(GZIP_PROGRAM gzip REQUIRED)
set(documents ${CMAKE_BINARY_DIR}/documents)
configure_file(${CMAKE_SOURCE_DIR}/doc/torvanex.1.in ${documents}/torvanex.1 @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/packaging/changelog ${documents}/changelog COPYONLY)
# The version is CMake's; the changelog's newest entry must say the same, or
# the package would contradict --version.
file(STRINGS ${CMAKE_SOURCE_DIR}/packaging/changelog changelog_top LIMIT_COUNT 1)
if(NOT changelog_top MATCHES "^torvanex \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "packaging/changelog's newest entry is not for version "
                      "${PROJECT_VERSION} (CMakeLists.txt): add its entry")
endif()

file(READ ${CMAKE_SOURCE_DIR}/LICENSE licence)
string(REGEX REPLACE "^MIT License\n\nCopyright \\(c\\) [^\n]*\n\n" "" licence "${licence}")
string(REGEX REPLACE "\n$" "" licence "${licence}")
string(REGEX REPLACE "\n\n" "\n.\n" licence "${licence}")
string(REPLACE "\n" "\n " licence "${licence}")
configure_file(${CMAKE_SOURCE_DIR}/packaging/copyright.in ${documents}/copyright @ONLY)

add_custom_command(
  OUTPUT ${documents}/torvanex.1.gz ${documents}/changelog.gz
  COMMAND ${GZIP_PROGRAM} -9nkf torvanex.1 changelog
  DEPENDS ${documents}/torvanex.1 ${documents}/changelog
  WORKING_DIRECTORY ${documents}
  VERBATIM)
add_custom_target(documents ALL DEPENDS ${documents}/torvanex.1.gz ${documents}/changelog.gz)

# --- The files.
install(TARGETS torvanex RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT program)
# Stripped however it is installed (cmake --install, make install, the package).
# The GNU-style strips (binutils', LLVM's, FreeBSD's elftoolchain) also drop the
# compiler's notes, as Debian's packaging does; any other (macOS's, which
# refuses those options) strips with its own defaults.
if(CMAKE_STRIP)
  execute_process(COMMAND ${CMAKE_STRIP} --version OUTPUT_VARIABLE strip_version
                  ERROR_QUIET RESULT_VARIABLE strip_version_status)
  set(strip_options "")
  if(strip_version_status EQUAL 0 AND strip_version MATCHES "GNU|LLVM|elftoolchain")
    set(strip_options "--remove-section=.comment --remove-section=.note")
  endif()
  install(CODE "
    set(torvanex_installed \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/torvanex\")
    execute_process(
      COMMAND \"${CMAKE_STRIP}\" ${strip_options} \"\${torvanex_installed}\"
      RESULT_VARIABLE torvanex_strip_status)
    if(NOT torvanex_strip_status EQUAL 0)
      message(FATAL_ERROR \"could not strip \${torvanex_installed}\")
    endif()" COMPONENT program)
endif()
install(FILES ${documents}/torvanex.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
        COMPONENT program)
install(FILES ${CMAKE_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR}
        COMPONENT program)
# The licence beside the README; the package has it as its copyright file
# instead, as Debian wants it once.
install(FILES ${CMAKE_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR}
        COMPONENT licence)
install(FILES ${documents}/copyright ${documents}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT debian EXCLUDE_FROM_ALL)

# What `make uninstall` removes from under DESTDIR and the prefix it is given:
# the files above, named once more (tests/install checks that the two agree).
file(WRITE ${CMAKE_BINARY_DIR}/installed_files.txt
     "${CMAKE_INSTALL_BINDIR}/torvanex\n"
     "${CMAKE_INSTALL_MANDIR}/man1/torvanex.1.gz\n"
     "${CMAKE_INSTALL_DOCDIR}/README.md\n"
     "${CMAKE_INSTALL_DOCDIR}/LICENSE\n")
add_custom_target(uninstall
  COMMAND ${CMAKE_COMMAND} -D PREFIX=${CMAKE_INSTALL_PREFIX}
          -D FILES=${CMAKE_BINARY_DIR}/installed_files.txt
          -P ${CMAKE_SOURCE_DIR}/packaging/uninstall.cmake
  VERBATIM)

# --- The Debian package: torvanex_VERSION_ARCH.deb.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME torvanex)
set(CPACK_PACKAGE_VENDOR "The torvanex authors")
set(CPACK_PACKAGE_CONTACT "The torvanex authors <torvanex@example.org>" CACHE STRING
    "Maintainer of the Debian package")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL program debian)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# A library the program opens itself (terminfo, by TINFO_SONAME) is no
# dependency that dpkg-shlibdeps can see: it is declared here, as the
# system's shlibs database gives it for that name, beside what shlibdeps finds.
if(TINFO_SONAME MATCHES "^(.+)\\.so\\.([0-9]+)$")
  set(tinfo_shlibs_key "${CMAKE_MATCH_1} ${CMAKE_MATCH_2} ")
  file(GLOB shlibs_files /var/lib/dpkg/info/*.shlibs)
  foreach(shlibs ${shlibs_files})
    file(STRINGS ${shlibs} entries REGEX "^${tinfo_shlibs_key}")
    if(entries)
      list(GET entries 0 entry)
      string(REPLACE "${tinfo_shlibs_key}" "" CPACK_DEBIAN_PACKAGE_DEPENDS "${entry}")
      break()
    endif()
  endforeach()
endif()
set(CPACK_DEBIAN_PACKAGE_SECTION math)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "torvanex computes the cube root of a typed number by bisection and shows it
to 16 digits, on three full screens of an 80x25 colour text display: a title
screen, the calculation screen with its line editor, and a closing screen.
.
It runs on xterm-like terminals, tmux, screen and the Linux console, puts the
terminal back as it was on every way out, and with its input or output
redirected runs as a filter that writes a plain transcript.")
include(CPack)
