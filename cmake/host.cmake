# The portable core on Linux, under AddressSanitizer and UBSan unless told not
# to (the release tree, build/release, configures KH_SANITIZE=OFF).
option(KH_SANITIZE "Build the host tree with ASan and UBSan" ON)
set(KH_WINDOWS_BUILD "${PROJECT_SOURCE_DIR}/build/windows" CACHE PATH
    "The Windows tree whose programs the host tree's tests run under Wine")
set(KH_RELEASE_BUILD "${PROJECT_SOURCE_DIR}/build/release" CACHE PATH
    "The release tree whose install rules and package the tests check")

add_compile_options(-Wall -Wextra -Wno-unused-parameter)
if(KH_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

find_package(ZLIB REQUIRED)

kh_add_format_library()
kh_glob(KH_CORE_SOURCES ${KH_PORTABLE_ROOMS})
# The uninstall data file's text form is read from disk the user can change:
# it joins the portable core so that it is unit-tested and fuzzed here.
list(APPEND KH_CORE_SOURCES ${PROJECT_SOURCE_DIR}/records/uninstall_data_text.cpp)
# So is what a web server answers: the response reader and the URL and form
# helpers of the HTTP client.
foreach(net_src http_response http_url form_body socket_error_text)
  list(APPEND KH_CORE_SOURCES ${PROJECT_SOURCE_DIR}/net/${net_src}.cpp)
endforeach()
list(REMOVE_ITEM KH_CORE_SOURCES ${KH_FORMAT_SOURCES})
add_library(kh_core STATIC ${KH_CORE_SOURCES})
target_include_directories(kh_core PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(kh_core PUBLIC kh_format ZLIB::ZLIB)
