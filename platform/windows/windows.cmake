# The Windows console edition (make windows): torvanex.exe on the console
# backend, numconv.exe, and the tests that run under wine. Built with
# tools/windows/toolchain.cmake.
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})

add_library(torvanex_options INTERFACE)
target_compile_options(torvanex_options INTERFACE -Wall -Wextra)
target_include_directories(torvanex_options INTERFACE ${CMAKE_SOURCE_DIR})
# Windows 10's console API (the screen buffer's palette, GetTickCount64);
# the Unicode forms of every call.
target_compile_definitions(torvanex_options INTERFACE
  _WIN32_WINNT=0x0A00 WINVER=0x0A00 UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX)

# The core's libraries, the memory and browser backends (the browser's for the
# unit tests of the shared keyboard), then the console backend.
include(${CMAKE_SOURCE_DIR}/cmake/core.cmake)
torvanex_library(platform_windows platform/windows/*.cpp)
target_link_libraries(platform_windows PUBLIC platform_interfaces platform_pc platform_memory)

add_executable(torvanex windows_main.cpp tools/windows/binary_stdio.cpp)
target_link_libraries(torvanex PRIVATE torvanex_core platform_windows)
target_link_options(torvanex PRIVATE -s)

# What is handed out: build-windows/torvanex-VERSION-windows-x86_64.zip with
# the program, the README and the licence in a folder of the same name.
set(zip_name torvanex-${PROJECT_VERSION}-windows-x86_64)
add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/${zip_name}.zip
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${zip_name} ${zip_name}.zip
  COMMAND ${CMAKE_COMMAND} -E make_directory ${zip_name}
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:torvanex> ${CMAKE_SOURCE_DIR}/README.md
          ${CMAKE_SOURCE_DIR}/LICENSE ${zip_name}
  COMMAND ${CMAKE_COMMAND} -E tar cf ${zip_name}.zip --format=zip ${zip_name}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${zip_name}
  DEPENDS torvanex ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/LICENSE
  WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
  VERBATIM)
add_custom_target(windows_zip ALL DEPENDS ${CMAKE_BINARY_DIR}/${zip_name}.zip)

add_executable(numconv tools/numconv.cpp tools/windows/binary_stdio.cpp)
target_link_libraries(numconv PRIVATE torvanex_core platform_memory)

# The tests under wine: GoogleTest from the sources of Debian's googletest
# package, which has no mingw build.
option(TORVANEX_TESTS "Build the tests that run under wine" OFF)
if(TORVANEX_TESTS)
  set(GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest's sources")
  set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(${GOOGLETEST_SOURCE} googletest EXCLUDE_FROM_ALL)

  # Every unit test but those of the POSIX terminal: a file that includes
  # the POSIX backend, the pseudo-terminals and terminal emulator of the
  # tests, or a POSIX system header is the terminal edition's alone.
  file(GLOB_RECURSE test_sources CONFIGURE_DEPENDS tests/*_test.cpp tests/support/*.cpp)
  list(FILTER test_sources EXCLUDE REGEX "/tests/(web|fuzz|e2e|install)/")
  set(posix_only "#include [<\"](platform/posix/|runtime/signals|tests/support/(program_on_pty|pseudo_terminal|terminal_emulator|terminal_answers)|unistd\\.h|termios\\.h|poll\\.h|pty\\.h|sys/)")
  foreach(source ${test_sources})
    file(STRINGS ${source} posix_includes REGEX "${posix_only}")
    if(posix_includes)
      list(REMOVE_ITEM test_sources ${source})
    endif()
  endforeach()
  add_executable(unit_tests ${test_sources})
  target_link_libraries(unit_tests PRIVATE torvanex_core platform_memory platform_web platform_windows
    gtest gtest_main gmock)
  target_compile_definitions(unit_tests PRIVATE
    TORVANEX_SOURCE_DIR="${CMAKE_SOURCE_DIR}" TORVANEX_BINARY_DIR="${CMAKE_BINARY_DIR}"
    TORVANEX_VERSION="${PROJECT_VERSION}")

  # Types keys into the program on wine's console and reads its screen back.
  add_executable(console_driver tests/windows/console_driver.cpp)
  target_link_libraries(console_driver PRIVATE platform_windows platform_memory torvanex_core)
endif()

# The runner the comparisons and tests use: wine in the build's own prefix.
configure_file(tools/windows/run.in ${CMAKE_BINARY_DIR}/run @ONLY
  FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
  WORLD_READ WORLD_EXECUTE)
