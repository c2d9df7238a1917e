# The installed game: every file where a desktop expects it, and the Debian package.
if(TARGET pelvorin AND NOT PELVORIN_SANITIZE)
  add_test(NAME install.EveryInstalledFileIsInPlaceAndValid
    COMMAND bash "${CMAKE_SOURCE_DIR}/tests/install/install_test.sh" "${CMAKE_BINARY_DIR}" "${CMAKE_SOURCE_DIR}")
  add_test(NAME install.DebianPackageListsItsDependenciesAndRuns
    COMMAND bash "${CMAKE_SOURCE_DIR}/tests/install/deb_test.sh" "${CMAKE_BINARY_DIR}" "${CMAKE_SOURCE_DIR}")
  # Both use the build tree's install step; CPack and cmake --install must not run at once.
  set_tests_properties(install.EveryInstalledFileIsInPlaceAndValid install.DebianPackageListsItsDependenciesAndRuns
    PROPERTIES RESOURCE_LOCK build-tree-install TIMEOUT 300)
endif()
