# Installing the game like a desktop game. The Debian packages are made by debian/ (tools/package),
# which installs the programs in games/ rather than bin/.
include(GNUInstallDirs)

set(PELVORIN_APP_ID "io.github.pelvorin.pelvorin")

# Each program's bash completion where bash-completion loads it when the command is first
# completed.
set(PELVORIN_COMPLETIONS "${CMAKE_INSTALL_DATADIR}/bash-completion/completions")
if(TARGET pelvorin)
  install(TARGETS pelvorin RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
  install(FILES data/completions/pelvorin DESTINATION "${PELVORIN_COMPLETIONS}")
endif()
install(TARGETS pelvorin-replay RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
install(FILES data/completions/pelvorin-replay DESTINATION "${PELVORIN_COMPLETIONS}")
install(FILES "data/${PELVORIN_APP_ID}.desktop" DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
install(FILES "data/${PELVORIN_APP_ID}.metainfo.xml" DESTINATION "${CMAKE_INSTALL_DATADIR}/metainfo")
install(FILES data/pelvorin.6 data/pelvorin-replay.6 DESTINATION "${CMAKE_INSTALL_MANDIR}/man6")

# The icons: the angler with his cap, reel and rod (his head alone at 16 and 32 pixels), drawn at
# every size from his strokes by pelvorin-icon (tools/), and a scalable one from the same strokes
# (the window's own is drawn for src/platform/sdl).
set(PELVORIN_ICONS "")
foreach(size IN ITEMS 16 32 48 64 128 256 scalable)
  if(size STREQUAL "scalable")
    set(folder scalable)
    set(icon "${CMAKE_BINARY_DIR}/icons/${folder}/pelvorin.svg")
    set(what svg)
  else()
    set(folder ${size}x${size})
    set(icon "${CMAKE_BINARY_DIR}/icons/${folder}/pelvorin.png")
    set(what ${size})
  endif()
  add_custom_command(
    OUTPUT "${icon}"
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${CMAKE_BINARY_DIR}/icons/${folder}"
    COMMAND pelvorin-icon ${what} "${icon}"
    DEPENDS pelvorin-icon
    COMMENT "Drawing the ${folder} icon")
  list(APPEND PELVORIN_ICONS "${icon}")
  install(FILES "${icon}" DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/${folder}/apps")
endforeach()
add_custom_target(pelvorin-icons ALL DEPENDS ${PELVORIN_ICONS})
