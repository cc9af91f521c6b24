# cmake -DINI=<settings file> -DLESSON=<lesson file> -P WriteSettings.cmake
# Writes a viewer settings file that names only the last lesson, so every other key
# keeps its default. An existing file is the user's and stays untouched.
if(NOT INI OR NOT LESSON)
  message(FATAL_ERROR "WriteSettings.cmake needs INI and LESSON")
endif()
if(NOT EXISTS "${INI}")
  file(WRITE "${INI}" "[Plik]\r\nNazwa=${LESSON}\r\n")
endif()
