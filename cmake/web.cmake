# The libraries of the web build, as the same target names the desktop build finds on the system.
# SDL2, Bullet and SQLite come from scripts/web-deps (Debian sources built with emscripten); the header
# libraries are copied there from Debian's -dev packages, so no system include folder is searched;
# OpenAL and WebGL 2 are emscripten's own.
set(SKYTOSS_WEB_PREFIX "${CMAKE_SOURCE_DIR}/build/web-deps/prefix" CACHE PATH "Where scripts/web-deps installed")
if(NOT EXISTS "${SKYTOSS_WEB_PREFIX}/lib/libSDL2.a")
  message(FATAL_ERROR "No web libraries in ${SKYTOSS_WEB_PREFIX}: run scripts/web-deps first")
endif()
set(web_inc "${SKYTOSS_WEB_PREFIX}/include")
set(web_lib "${SKYTOSS_WEB_PREFIX}/lib")

# An imported library of include folders (INCLUDE ...), link items (LINK ...) and definitions (DEFINE ...).
function(skytoss_web_library name)
  cmake_parse_arguments(arg "" "" "INCLUDE;LINK;DEFINE" ${ARGN})
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  if(arg_INCLUDE)
    target_include_directories(${name} INTERFACE ${arg_INCLUDE})
  endif()
  if(arg_LINK)
    target_link_libraries(${name} INTERFACE ${arg_LINK})
  endif()
  if(arg_DEFINE)
    target_compile_definitions(${name} INTERFACE ${arg_DEFINE})
  endif()
endfunction()

set(web_shims "${CMAKE_SOURCE_DIR}/src/platform/web/include")
# Headers the web's compiler and libraries lack (coroutine, AL/alext.h) or that stand in for a desktop
# library (epoxy/gl.h).
include_directories(SYSTEM "${web_shims}")
skytoss_web_library(SDL2::SDL2 INCLUDE "${web_inc}" "${web_inc}/SDL2" LINK "${web_lib}/libSDL2.a")
skytoss_web_library(SQLite::SQLite3 INCLUDE "${web_inc}" LINK "${web_lib}/libsqlite3.a")
skytoss_web_library(OpenAL::OpenAL INCLUDE "${web_shims}" LINK "-lopenal")
# WebGL 2 through the GL ES 3 headers; our epoxy header maps the desktop GL source onto it.
skytoss_web_library(PkgConfig::EPOXY INCLUDE "${web_shims}" LINK "-sMIN_WEBGL_VERSION=2" "-sMAX_WEBGL_VERSION=2")
skytoss_web_library(nlohmann_json::nlohmann_json INCLUDE "${web_inc}")
skytoss_web_library(CLI11::CLI11 INCLUDE "${web_inc}")
skytoss_web_library(spdlog::spdlog INCLUDE "${web_inc}" DEFINE SPDLOG_HEADER_ONLY SPDLOG_FMT_EXTERNAL FMT_HEADER_ONLY)
# No threads in the page: the standard library's locks are no-ops there.
skytoss_web_library(Threads::Threads)

set(BULLET_INCLUDE_DIRS "${web_inc}/bullet")
set(BULLET_LIBRARIES "${web_lib}/libBulletDynamics.a;${web_lib}/libBulletCollision.a;${web_lib}/libLinearMath.a")
