# Run at install time (cmake --install): the desktop entries name the programs by the
# prefix they are installed under, so they are made here rather than at configure time.
# Needs ORLIK_PACKAGING_DIR and ORLIK_SAMPLES_DIR.
set(ORLIK_PREFIX "${CMAKE_INSTALL_PREFIX}")
set(dest "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
foreach(app orlik czeladnik)
  set(entry "${dest}/share/applications/${app}.desktop")
  message(STATUS "Installing: ${entry}")
  configure_file("${ORLIK_PACKAGING_DIR}/${app}.desktop.in" "${entry}" @ONLY)
endforeach()

# A first start of the installed viewer opens the installed sample lesson; a settings
# file already there is the user's and is left alone.
if(EXISTS "${dest}/lekcje/angielski.db")
  set(INI "${dest}/Orlik.ini")
  set(LESSON "${ORLIK_PREFIX}/lekcje/angielski.db")
  if(NOT EXISTS "${INI}")
    message(STATUS "Installing: ${INI}")
  endif()
  include("${ORLIK_SAMPLES_DIR}/WriteSettings.cmake")
endif()
