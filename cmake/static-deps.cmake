# Start-up: where Debian ships a library as a static archive, the program takes it in, so the dynamic
# loader has fewer libraries to map and fewer symbols to bind before main (ICU's are the most).
# SKYTOSS_STATIC_DEPS is declared beside the other options, as SDL2 is found with it too.
if(SKYTOSS_STATIC_DEPS AND NOT SKYTOSS_SANITIZE AND NOT EMSCRIPTEN)
  find_library(SKYTOSS_ICUUC_A NAMES libicuuc.a)
  find_library(SKYTOSS_ICUI18N_A NAMES libicui18n.a)
  find_library(SKYTOSS_ICUDATA_A NAMES libicudata.a)
  find_library(SKYTOSS_SQLITE_A NAMES libsqlite3.a)
  if(SKYTOSS_ICUUC_A AND SKYTOSS_ICUI18N_A AND SKYTOSS_ICUDATA_A)
    foreach(config "" _RELEASE _DEBUG)
      set_target_properties(ICU::uc PROPERTIES IMPORTED_LOCATION${config} "${SKYTOSS_ICUUC_A}")
      set_target_properties(ICU::i18n PROPERTIES IMPORTED_LOCATION${config} "${SKYTOSS_ICUI18N_A}")
    endforeach()
    set_target_properties(ICU::uc PROPERTIES INTERFACE_LINK_LIBRARIES "${SKYTOSS_ICUDATA_A};${CMAKE_DL_LIBS};m")
    set_target_properties(ICU::i18n PROPERTIES INTERFACE_LINK_LIBRARIES "ICU::uc")
  endif()
  if(SKYTOSS_SQLITE_A)
    set_target_properties(SQLite::SQLite3 PROPERTIES IMPORTED_LOCATION "${SKYTOSS_SQLITE_A}"
      INTERFACE_LINK_LIBRARIES "${CMAKE_DL_LIBS};m;Threads::Threads")
  endif()
endif()
