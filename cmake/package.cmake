# What a user installs: the builder in bin/ and the runtime it wraps in
# share/keelhold/, where the builder looks for it (`cmake --install`, or the
# Debian package that `cpack -G DEB` makes in the release tree).
set(KH_RUNTIME_FILE ${KH_WINDOWS_BUILD}/bin/keelhold-setup.exe)

# The release tree also carries the runtime beside the builder, so that
# build/release/bin works as it is, like an installed pair.
if(NOT KH_TESTS)
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/bin/keelhold-setup.exe
    COMMAND ${CMAKE_COMMAND} -E copy ${KH_RUNTIME_FILE} ${CMAKE_BINARY_DIR}/bin/keelhold-setup.exe
    DEPENDS ${KH_RUNTIME_FILE}
    COMMENT "Runtime beside the release builder")
  add_custom_target(runtime_beside_builder ALL DEPENDS ${CMAKE_BINARY_DIR}/bin/keelhold-setup.exe)
endif()

# The manifest's editor schema, written by the builder from its own key tables.
set(KH_SCHEMA_FILE ${CMAKE_BINARY_DIR}/manifest.schema.json)
add_custom_command(OUTPUT ${KH_SCHEMA_FILE}
  COMMAND keelhold-build schema > ${KH_SCHEMA_FILE}
  DEPENDS keelhold-build
  COMMENT "The manifest's JSON Schema")
add_custom_target(manifest_schema ALL DEPENDS ${KH_SCHEMA_FILE})

install(TARGETS keelhold-build RUNTIME DESTINATION bin)
install(FILES ${KH_RUNTIME_FILE} ${KH_SCHEMA_FILE} DESTINATION share/keelhold)
install(FILES README.md docs/quickstart.md docs/command-line.md docs/deployment.md docs/manifest.md
        DESTINATION share/doc/keelhold-build)
install(DIRECTORY examples/ DESTINATION share/doc/keelhold-build/examples)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME keelhold-build)
set(CPACK_PACKAGE_VERSION 31.0.6)
set(CPACK_PACKAGE_CONTACT "Keelhold Setup developers <keelhold@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Builder of Windows installers from a manifest and a folder of files")
set(CPACK_PACKAGE_DESCRIPTION
    "keelhold-build turns a manifest and a folder of files into a Windows installer\n(keelhold-setup.exe with its package), signs it, and decodes installers for review.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libgcc-s1, libstdc++6, zlib1g, libdeflate0")
# Signing runs osslsigncode; building and inspecting do not need it.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "osslsigncode")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
include(CPack)
