# The runtime's rooms, floor by floor (docs/architecture.md; scripts/check-layers
# keeps includes looking down). base/ and package/ are the portable core and
# build in both trees; every other room is Windows-only as a whole.
set(KH_PORTABLE_ROOMS base package)
set(KH_WINDOWS_ROOMS ui records actions files shell system apps net crash
                     install uninstall wizard app)

# kh_glob(OUT dir...) collects the .cpp files of the given folders that belong
# to the tree being built, following the naming rule in the top CMakeLists.
function(kh_glob out)
  set(files)
  foreach(dir ${ARGN})
    file(GLOB found CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${dir}/*.cpp)
    list(APPEND files ${found})
  endforeach()
  if(KH_WINDOWS)
    list(FILTER files EXCLUDE REGEX "_host(_test)?\\.cpp$")
  else()
    list(FILTER files EXCLUDE REGEX "_win32(_test)?\\.cpp$")
  endif()
  list(SORT files)
  set(${out} ${files} PARENT_SCOPE)
endfunction()

# The package format primitives: plain C++ without the base library, shared by
# the runtime's reader and the builder (kh_format in both trees).
set(KH_FORMAT_SOURCES
  ${PROJECT_SOURCE_DIR}/package/blowfish.cpp
  ${PROJECT_SOURCE_DIR}/package/blowfish_tables.cpp
  ${PROJECT_SOURCE_DIR}/package/checksum.cpp
  ${PROJECT_SOURCE_DIR}/package/mask.cpp
  ${PROJECT_SOURCE_DIR}/package/pe_checksum.cpp
  ${PROJECT_SOURCE_DIR}/package/settings_fields.cpp)

function(kh_add_format_library)
  add_library(kh_format STATIC ${KH_FORMAT_SOURCES})
  target_include_directories(kh_format PUBLIC ${PROJECT_SOURCE_DIR})
endfunction()
