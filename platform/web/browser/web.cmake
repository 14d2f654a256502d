# The browser edition (emcmake): the program on the web backends with the
# software arithmetic, and the static site beside it in TORVANEX_WEB_SITE.
# TORVANEX_WEB_FONT_TOOL is the native build's web_font, TORVANEX_WEB_FONT
# the PC console font it converts.
set(TORVANEX_WEB_SITE ${CMAKE_SOURCE_DIR}/build-web CACHE PATH "where the site goes")
set(TORVANEX_WEB_FONT /usr/share/consolefonts/default8x16.psf.gz CACHE FILEPATH "PSF font")
set(TORVANEX_WEB_FONT_TOOL "" CACHE FILEPATH "the native web_font tool")
set(TORVANEX_WEB_FONT_COPYRIGHT /usr/share/doc/console-data/copyright CACHE FILEPATH
    "the font package's copyright file")
set(TORVANEX_WEB_FONT_LICENCE /usr/share/common-licenses/GPL-2 CACHE FILEPATH
    "the font's licence text")

set(web ${CMAKE_SOURCE_DIR}/platform/web/browser)
# Every target: warnings on; failures end in raise_error, whose interception
# throws: exceptions on.
add_library(torvanex_options INTERFACE)
target_compile_options(torvanex_options INTERFACE -Wall -Wextra -fexceptions
  -include ${web}/bit_cast_fallback.h)
target_include_directories(torvanex_options INTERFACE ${CMAKE_SOURCE_DIR})
# The core's libraries and the memory and browser backends (cmake/core.cmake),
# then the page's glue and the program.
include(${CMAKE_SOURCE_DIR}/cmake/core.cmake)
file(GLOB page_sources CONFIGURE_DEPENDS ${web}/*.cpp)
add_executable(torvanex_web web_main.cpp ${page_sources})
target_link_libraries(torvanex_web PRIVATE torvanex_core platform_web)
set_target_properties(torvanex_web PROPERTIES OUTPUT_NAME torvanex SUFFIX .js
                      RUNTIME_OUTPUT_DIRECTORY ${TORVANEX_WEB_SITE})
# ASYNCIFY: the program sleeps in its key waits, the pause and the short sleep
# before the last key wait, and the browser's thread is free meanwhile.
target_link_options(torvanex_web PRIVATE -fexceptions
  -sASYNCIFY "-sASYNCIFY_IMPORTS=['page_sleep_for_key','page_sleep_ms']"
  -sMODULARIZE=1 -sEXPORT_NAME=createTorvanex -sENVIRONMENT=web
  -sASYNCIFY_STACK_SIZE=65536 -sFILESYSTEM=0 -sEXIT_RUNTIME=0
  -sINITIAL_MEMORY=4MB -sTOTAL_STACK=1MB)
# The same wasm inside a script, for a page opened from a file, which may not
# fetch it; the served page never loads it.
add_custom_command(TARGET torvanex_web POST_BUILD
  COMMAND sh -c "{ printf 'window.torvanexWasm = \"'; base64 -w0 torvanex.wasm; printf '\";\\n'; } > torvanex-inline.js"
  WORKING_DIRECTORY ${TORVANEX_WEB_SITE}
  VERBATIM)

# The font, converted when the build runs (it is not part of the sources),
# unpacked under its own name, which font.js names.
get_filename_component(web_font_name ${TORVANEX_WEB_FONT} NAME_WLE)
add_custom_command(
  OUTPUT ${TORVANEX_WEB_SITE}/font.js
  COMMAND sh -c "gzip -dc '${TORVANEX_WEB_FONT}' > '${CMAKE_BINARY_DIR}/${web_font_name}'"
  COMMAND ${TORVANEX_WEB_FONT_TOOL} ${CMAKE_BINARY_DIR}/${web_font_name} > ${TORVANEX_WEB_SITE}/font.js
  DEPENDS ${TORVANEX_WEB_FONT} ${TORVANEX_WEB_FONT_TOOL}
  VERBATIM)
foreach(page_file index.html page.js)
  add_custom_command(
    OUTPUT ${TORVANEX_WEB_SITE}/${page_file}
    COMMAND ${CMAKE_COMMAND} -E copy ${web}/${page_file} ${TORVANEX_WEB_SITE}/${page_file}
    DEPENDS ${web}/${page_file})
  list(APPEND site_files ${TORVANEX_WEB_SITE}/${page_file})
endforeach()
# The licences the page's About names: the program's, and the font's with
# where it comes from.
add_custom_command(
  OUTPUT ${TORVANEX_WEB_SITE}/licence.txt
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/LICENSE ${TORVANEX_WEB_SITE}/licence.txt
  DEPENDS ${CMAKE_SOURCE_DIR}/LICENSE)
add_custom_command(
  OUTPUT ${TORVANEX_WEB_SITE}/font-licence.txt
  COMMAND sh -c "{ printf '%s\\n\\n' \"The screen font: ${web_font_name} of Debian's console-data package, whose copyright file follows, then the GNU General Public License version 2.\"; cat '${TORVANEX_WEB_FONT_COPYRIGHT}'; printf '\\n'; cat '${TORVANEX_WEB_FONT_LICENCE}'; } > '${TORVANEX_WEB_SITE}/font-licence.txt'"
  DEPENDS ${TORVANEX_WEB_FONT_COPYRIGHT} ${TORVANEX_WEB_FONT_LICENCE}
  VERBATIM)
add_custom_target(web_site ALL DEPENDS ${TORVANEX_WEB_SITE}/font.js ${site_files}
  ${TORVANEX_WEB_SITE}/licence.txt ${TORVANEX_WEB_SITE}/font-licence.txt)
