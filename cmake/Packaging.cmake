# Installing the game like a desktop game. The Debian packages are made by debian/ (tools/package),
# which installs the programs in games/ rather than bin/.
include(GNUInstallDirs)

set(PELVORIN_APP_ID "io.github.pelvorin.Pelvorin")

if(TARGET pelvorin)
  install(TARGETS pelvorin RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
endif()
install(TARGETS pelvorin-replay RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
install(FILES "data/${PELVORIN_APP_ID}.desktop" DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
install(FILES "data/${PELVORIN_APP_ID}.metainfo.xml" DESTINATION "${CMAKE_INSTALL_DATADIR}/metainfo")
install(FILES data/pelvorin.6 data/pelvorin-replay.6 DESTINATION "${CMAKE_INSTALL_MANDIR}/man6")

# The icon: the angler and his rod, drawn by the game's own line and circle code.
add_executable(pelvorin-icon tools/icon.cpp)
target_link_libraries(pelvorin-icon PRIVATE pelvorin_headless pelvorin_snapshot)
set(PELVORIN_ICONS "")
foreach(size IN ITEMS 32 64 128 256)
  set(icon "${CMAKE_BINARY_DIR}/icons/${size}x${size}/pelvorin.png")
  add_custom_command(
    OUTPUT "${icon}"
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${CMAKE_BINARY_DIR}/icons/${size}x${size}"
    COMMAND pelvorin-icon ${size} "${icon}"
    DEPENDS pelvorin-icon
    COMMENT "Drawing the ${size}x${size} icon")
  list(APPEND PELVORIN_ICONS "${icon}")
  install(FILES "${icon}" DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps")
endforeach()
add_custom_target(pelvorin-icons ALL DEPENDS ${PELVORIN_ICONS})
