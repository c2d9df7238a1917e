# The display's code page 437 glyphs, generated from Debian's font files into
# ${PELVORIN_FONT_CPP}. Expects PELVORIN_ROOT, the source tree's top.
set(PELVORIN_FONT_8X16 "/usr/share/consolefonts/default8x16.psf.gz" CACHE FILEPATH "8x16 PSF1 font (Debian console-data)")
set(PELVORIN_FONT_8X8_ROM "/usr/share/vgabios/vgabios.bin" CACHE FILEPATH "VGA BIOS ROM holding the 8x8 font (Debian vgabios)")
foreach(fontFile IN ITEMS "${PELVORIN_FONT_8X16}" "${PELVORIN_FONT_8X8_ROM}")
  if(NOT EXISTS "${fontFile}")
    message(FATAL_ERROR "Font source ${fontFile} is missing: install Debian packages console-data and vgabios (tools/setup does).")
  endif()
endforeach()
# The generator, pelvorin-fontgen, is one of tools/.
set(PELVORIN_FONT_CPP "${CMAKE_BINARY_DIR}/generated/font_glyphs.cpp")
file(MAKE_DIRECTORY "${CMAKE_BINARY_DIR}/generated")
add_custom_command(
  OUTPUT "${PELVORIN_FONT_CPP}"
  COMMAND pelvorin-fontgen "${PELVORIN_FONT_8X16}" "${PELVORIN_FONT_8X8_ROM}" "${PELVORIN_FONT_CPP}"
  DEPENDS pelvorin-fontgen "${PELVORIN_FONT_8X16}" "${PELVORIN_FONT_8X8_ROM}"
  COMMENT "Generating code page 437 glyphs")
