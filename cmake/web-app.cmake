# The web game: skytoss.js, skytoss.wasm and skytoss.data (the content and fonts), with the page's
# files beside them in build/web.
skytoss_module(platform_web src/platform/web platform_setup SDL2::SDL2)

set(SKYTOSS_WEB_OUT "${CMAKE_SOURCE_DIR}/build/web" CACHE PATH "Where the page is written")
set(web_fonts /usr/share/fonts/truetype/dejavu)
add_executable(skytoss_web app/web/WebMain.cpp app/web/PageStatus.cpp)
target_include_directories(skytoss_web PRIVATE "${CMAKE_SOURCE_DIR}")
target_compile_options(skytoss_web PRIVATE ${SKYTOSS_WARNINGS})
target_link_libraries(skytoss_web PRIVATE platform_web skytoss_all)
# Telemetry events carry the build and its source revision.
execute_process(COMMAND git rev-parse --short=12 HEAD WORKING_DIRECTORY "${CMAKE_SOURCE_DIR}"
  OUTPUT_VARIABLE SKYTOSS_WEB_COMMIT OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
if(NOT SKYTOSS_WEB_COMMIT)
  set(SKYTOSS_WEB_COMMIT "unknown")
endif()
target_compile_definitions(skytoss_web PRIVATE SKYTOSS_VERSION="${PROJECT_VERSION}" SKYTOSS_COMMIT="${SKYTOSS_WEB_COMMIT}")
set_target_properties(skytoss_web PROPERTIES OUTPUT_NAME skytoss SUFFIX ".js"
  RUNTIME_OUTPUT_DIRECTORY "${SKYTOSS_WEB_OUT}")
target_link_options(skytoss_web PRIVATE
  -sENVIRONMENT=web -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=67108864
  -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2 -lopenal -lidbfs.js
  -sEXPORTED_RUNTIME_METHODS=UTF8ToString,addRunDependency,removeRunDependency
  "SHELL:--pre-js ${CMAKE_SOURCE_DIR}/src/platform/web/browser.js"
  "SHELL:--pre-js ${CMAKE_SOURCE_DIR}/web/telemetry.js"
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/content@/content"
  "SHELL:--preload-file ${web_fonts}/DejaVuSans.ttf@${web_fonts}/DejaVuSans.ttf"
  "SHELL:--preload-file ${web_fonts}/DejaVuSans-Bold.ttf@${web_fonts}/DejaVuSans-Bold.ttf")
# The package is rebuilt when content changes.
file(GLOB_RECURSE web_content CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/content/*")
set_property(TARGET skytoss_web APPEND PROPERTY LINK_DEPENDS ${web_content} "${CMAKE_SOURCE_DIR}/src/platform/web/browser.js"
  "${CMAKE_SOURCE_DIR}/web/telemetry.js")

# The page around the game: its HTML, web app manifest and icons.
foreach(f index.html manifest.webmanifest icon-192.png icon-512.png)
  configure_file("${CMAKE_SOURCE_DIR}/web/${f}" "${SKYTOSS_WEB_OUT}/${f}" COPYONLY)
endforeach()
