# The core's libraries and the backends every build has, as each build of the
# program defines them (the host's, and Windows'); whoever includes this has
# made torvanex_options, which every target links.
#
# Each folder is one library, but console/ and runtime/, which call each other:
# together they are one layer, the run-time frame. New files join their
# library without editing this list.
function(torvanex_library name)
  file(GLOB sources CONFIGURE_DEPENDS ${ARGN})
  add_library(${name} STATIC ${sources})
  target_link_libraries(${name} PUBLIC torvanex_options)
endfunction()

# The interfaces in platform/*.h, the installed set and the command line, and
# the PC's keyboard and character set: what every backend and the core share.
torvanex_library(platform_interfaces ${CMAKE_SOURCE_DIR}/platform/*.cpp)
# --version prints it: the command line every edition shares.
set_source_files_properties(${CMAKE_SOURCE_DIR}/platform/command_line.cpp PROPERTIES
  COMPILE_DEFINITIONS TORVANEX_VERSION="${PROJECT_VERSION}")
torvanex_library(platform_pc ${CMAKE_SOURCE_DIR}/platform/pc/*.cpp)
target_link_libraries(platform_pc PUBLIC platform_interfaces)
torvanex_library(arithmetic ${CMAKE_SOURCE_DIR}/arithmetic/*.cpp)
torvanex_library(frame ${CMAKE_SOURCE_DIR}/console/*.cpp ${CMAKE_SOURCE_DIR}/runtime/*.cpp)
target_link_libraries(frame PUBLIC arithmetic platform_interfaces platform_pc)
torvanex_library(calculator ${CMAKE_SOURCE_DIR}/calculator/*.cpp)
target_link_libraries(calculator PUBLIC frame)
# The core: the program on whatever platform is installed.
add_library(torvanex_core INTERFACE)
target_link_libraries(torvanex_core INTERFACE calculator)

# The backends implement the interfaces with the shared PC code and use
# nothing else of the core: whoever installs one links both. The memory
# platform (the tests' and the tools') and the browser's, built everywhere for
# their tests; the system's own backend is its build's.
torvanex_library(platform_memory ${CMAKE_SOURCE_DIR}/platform/memory/*.cpp)
target_link_libraries(platform_memory PUBLIC platform_interfaces platform_pc)
torvanex_library(platform_web ${CMAKE_SOURCE_DIR}/platform/web/*.cpp)
target_link_libraries(platform_web PUBLIC torvanex_core platform_memory)
