# The installed game: every file where a desktop expects it, in the folders this build installs
# to (the Debian packages put the programs in games/). tools/test builds the packages themselves.
if(TARGET pelvorin AND NOT PELVORIN_SANITIZE)
  add_test(NAME install.EveryInstalledFileIsInPlaceAndValid
    COMMAND bash "${CMAKE_SOURCE_DIR}/tests/install/install_test.sh" "${CMAKE_BINARY_DIR}"
      "${CMAKE_INSTALL_BINDIR}" "${CMAKE_INSTALL_DATADIR}" "${CMAKE_INSTALL_MANDIR}")
  set_tests_properties(install.EveryInstalledFileIsInPlaceAndValid PROPERTIES TIMEOUT 300)
  # The bash completions of both programs as cmake --install puts them, loaded as
  # bash-completion loads them, held to the programs' --help and manual pages (the package's are
  # tested the same way by tests/install/package_test.sh).
  add_test(NAME install.BashCompletesBothPrograms
    COMMAND bash "${CMAKE_SOURCE_DIR}/tests/install/completion_test.sh" install "${CMAKE_BINARY_DIR}"
      "${CMAKE_INSTALL_BINDIR}" "${CMAKE_INSTALL_DATADIR}" "${CMAKE_INSTALL_MANDIR}")
  set_tests_properties(install.BashCompletesBothPrograms PROPERTIES TIMEOUT 300)
endif()
