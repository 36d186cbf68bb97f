# The module graph: game subsystems -> platform. Inside platform, core and math need only the standard
# library; each service module needs core (and the modules it builds on), never the host; `host` runs the
# frame, `window` is the SDL host and `setup` installs every service into a host.
skytoss_module(platform_math      src/platform/math)
skytoss_module(platform_time      src/platform/time)
skytoss_module(platform_core      src/platform/core      platform_math platform_time)
skytoss_module(platform_input     src/platform/input     platform_core)
skytoss_module(platform_host      src/platform/host      platform_core platform_input)
skytoss_module(platform_store     src/platform/store     platform_core SQLite::SQLite3)
if(EMSCRIPTEN)
  skytoss_module(platform_text    src/platform/text/web  platform_core)
else()
  skytoss_module(platform_text    src/platform/text      platform_core ICU::uc ICU::i18n)
endif()
if(EMSCRIPTEN)
  skytoss_module(platform_services src/platform/services platform_core nlohmann_json::nlohmann_json SDL2::SDL2 SQLite::SQLite3)
else()
  # Telemetry: its outbox in SQLite, batches gzipped and posted through libcurl, which is loaded on the
  # first upload (only its header is used at build time).
  skytoss_module(platform_services src/platform/services platform_core nlohmann_json::nlohmann_json SDL2::SDL2
    SQLite::SQLite3 ZLIB::ZLIB Threads::Threads ${CMAKE_DL_LIBS})
  target_include_directories(platform_services PRIVATE ${CURL_INCLUDE_DIRS})
endif()
# The strict JSON reader the platform's content readers share. Its header names nlohmann's types, so it
# is on the include path only of the platform libraries that link it privately, never of game code.
skytoss_module(platform_json      src/platform/json      platform_core nlohmann_json::nlohmann_json)
target_include_directories(platform_json INTERFACE "${CMAKE_SOURCE_DIR}/src/platform/json/internal")
skytoss_module(platform_content   src/platform/content   platform_core nlohmann_json::nlohmann_json Threads::Threads)
target_link_libraries(platform_content PRIVATE platform_json)
skytoss_module(platform_scene     src/platform/scene     platform_content)
target_link_libraries(platform_scene PRIVATE platform_json)
skytoss_module(platform_physics   src/platform/physics   platform_content ${BULLET_LIBRARIES})
target_include_directories(platform_physics PRIVATE ${BULLET_INCLUDE_DIRS})
skytoss_module(platform_render    src/platform/render    platform_content platform_input SDL2::SDL2 ${SKYTOSS_GL})
target_link_libraries(platform_render PRIVATE platform_json)
skytoss_module(platform_ui        src/platform/ui        platform_render platform_input platform_audio)
if(EMSCRIPTEN)
  skytoss_module(platform_audio   src/platform/audio     platform_content OpenAL::OpenAL)
else()
  # The sound library is loaded on first use (SoundLibrary.cpp): a program that never sounds never maps it.
  skytoss_module(platform_audio   src/platform/audio     platform_content ${CMAKE_DL_LIBS})
  target_include_directories(platform_audio PRIVATE $<TARGET_PROPERTY:OpenAL::OpenAL,INTERFACE_INCLUDE_DIRECTORIES>)
endif()
skytoss_module(platform_tween     src/platform/tween     platform_content)
skytoss_module(platform_animation src/platform/animation platform_content)
target_link_libraries(platform_animation PRIVATE platform_json)
skytoss_module(platform_window    src/platform/window    platform_render platform_ui platform_host SDL2::SDL2)
# Recording and playing back a host's frames: beside the game, not part of it.
skytoss_module(platform_replay    src/platform/replay
  platform_host platform_scene platform_services platform_store)
skytoss_module(platform_setup     src/platform/setup
  platform_core platform_input platform_host platform_store platform_services platform_content platform_scene
  platform_physics platform_render platform_ui platform_audio platform_tween platform_animation platform_window
  platform_text spdlog::spdlog)

skytoss_module(game_spline      src/spline      platform_setup)
# The game loop is one library in three folders: level play, progression and screens call each other's
# scene singletons both ways (the flyer ends the level play on the screens, the screens start the level,
# progression reloads it), so no order between them exists to enforce.
skytoss_module(game_loop "src/level_play;src/progression;src/screens" platform_setup)
skytoss_module(game_lanes       src/lanes       platform_setup game_spline game_loop)
skytoss_module(game_placement   src/placement   platform_setup)

skytoss_module(game_all         src/game
  game_loop game_lanes game_spline game_placement platform_setup)

add_library(skytoss_all INTERFACE)
target_link_libraries(skytoss_all INTERFACE game_all)

# The level editor: a scene session on the authoring host (no window), and the window over it.
skytoss_module(editor_document  src/editor/document game_all)
if(SKYTOSS_EDITOR)
  pkg_check_modules(IMGUI REQUIRED IMPORTED_TARGET imgui)
  skytoss_module(editor         src/editor editor_document nlohmann_json::nlohmann_json PkgConfig::IMGUI ${SKYTOSS_GL} SDL2::SDL2 ${CMAKE_DL_LIBS})
endif()
