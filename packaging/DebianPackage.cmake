# The Debian package (cpack -G DEB): the programs in bin under lower-case command names,
# the shipped data in share/orlik, desktop entries, icons, AppStream metadata and manual
# pages. Every rule here belongs to the component "deb", which a plain cmake --install
# leaves out, so the portable folder stays as it is.
set(ORLIK_RELEASE_DATE 2026-12-15)
set(ORLIK_RELEASE_DATE_RFC2822 "Tue, 15 Dec 2026 12:00:00 +0000")
set(ORLIK_PACKAGE_MAINTAINER "Orlik i Czeladnik <orlik@example.org>" CACHE STRING
    "Maintainer named by the Debian package")

# AppStream wants a reverse-DNS id; the distributor sets the domain it controls.
set(ORLIK_APPSTREAM_ID_PREFIX "pl.orlik" CACHE STRING
    "Reverse-DNS prefix of the AppStream component ids")

set(deb COMPONENT deb EXCLUDE_FROM_ALL)
set(gen ${CMAKE_CURRENT_BINARY_DIR}/deb)
find_program(ORLIK_POD2MAN pod2man REQUIRED)
find_program(ORLIK_GZIP gzip REQUIRED)

# Manual pages, Polish and English, from their POD sources; gzip -n keeps them
# byte-identical from build to build.
set(deb_files)
foreach(lang en pl)
  file(GLOB pods CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/man/${lang}/*.pod)
  foreach(pod ${pods})
    get_filename_component(cmd ${pod} NAME_WE)
    string(TOUPPER ${cmd} title)
    set(page ${gen}/man/${lang}/${cmd}.1)
    add_custom_command(OUTPUT ${page}.gz
      COMMAND ${CMAKE_COMMAND} -E make_directory ${gen}/man/${lang}
      COMMAND ${ORLIK_POD2MAN} --utf8 --section=1 --name=${title} --center=Orlik
              "--release=Orlik ${PROJECT_VERSION}" --date=${ORLIK_RELEASE_DATE} ${pod} ${page}
      COMMAND ${ORLIK_GZIP} -9nf ${page}
      DEPENDS ${pod}
      VERBATIM)
    list(APPEND deb_files ${page}.gz)
  endforeach()
endforeach()

configure_file(debian/changelog.in ${gen}/changelog.in @ONLY)
add_custom_command(OUTPUT ${gen}/doc/changelog.gz
  COMMAND ${CMAKE_COMMAND} -E copy ${gen}/changelog.in ${gen}/doc/changelog
  COMMAND ${ORLIK_GZIP} -9nf ${gen}/doc/changelog
  DEPENDS ${gen}/changelog.in
  VERBATIM)
list(APPEND deb_files ${gen}/doc/changelog.gz)
add_custom_target(deb_files ALL DEPENDS ${deb_files})

# Desktop entries: the portable folder's, naming the commands on PATH and the themed
# icons instead of paths under its prefix.
foreach(app orlik czeladnik)
  file(READ ${app}.desktop.in entry)
  string(REGEX REPLACE "\nExec=[^\n]*" "\nExec=${app}" entry "${entry}")
  string(REGEX REPLACE "\nPath=[^\n]*" "" entry "${entry}")
  string(REGEX REPLACE "\nIcon=[^\n]*" "\nIcon=${app}" entry "${entry}")
  file(CONFIGURE OUTPUT ${gen}/${app}.desktop CONTENT "${entry}" @ONLY)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${app}.desktop.in)
  install(FILES ${gen}/${app}.desktop DESTINATION share/applications ${deb})
endforeach()

set(id ${ORLIK_APPSTREAM_ID_PREFIX})
configure_file(metainfo/orlik.metainfo.xml.in ${gen}/${id}.Orlik.metainfo.xml @ONLY)
configure_file(metainfo/czeladnik.metainfo.xml.in ${gen}/${id}.Czeladnik.metainfo.xml @ONLY)
install(FILES ${gen}/${id}.Orlik.metainfo.xml ${gen}/${id}.Czeladnik.metainfo.xml
        DESTINATION share/metainfo ${deb})
install(FILES icons/orlik.svg icons/czeladnik.svg DESTINATION share/icons/hicolor/scalable/apps ${deb})
install(FILES debian/copyright ${gen}/doc/changelog.gz DESTINATION share/doc/orlik ${deb})

# Shipped data, found by the programs in ../share/orlik from their own folder.
foreach(doc Orlik.rtf Czeladnik.rtf)
  if(EXISTS ${PROJECT_SOURCE_DIR}/help/${doc})
    install(FILES ${PROJECT_SOURCE_DIR}/help/${doc} DESTINATION share/orlik ${deb})
  endif()
endforeach()
if(TARGET sample_lesson)
  install(DIRECTORY ${ORLIK_PROGRAM_DIR}/lekcje/ DESTINATION share/orlik/lekcja ${deb}
          FILES_MATCHING PATTERN "*.db" PATTERN "*.mp3" PATTERN "*.wav")
endif()

# The programs with their manual pages. Decided once every folder has made its targets,
# so a command whose folder comes after this one (the lesson tool) is packaged too.
function(orlik_deb_program target command gen)
  if(NOT TARGET ${target})
    return()
  endif()
  # AppStream wants a reverse-DNS id; the distributor sets the domain it controls.
set(ORLIK_APPSTREAM_ID_PREFIX "pl.orlik" CACHE STRING
    "Reverse-DNS prefix of the AppStream component ids")

set(deb COMPONENT deb EXCLUDE_FROM_ALL)
  install(PROGRAMS $<TARGET_FILE:${target}> DESTINATION bin RENAME ${command} ${deb})
  install(CODE "execute_process(COMMAND \"${CMAKE_STRIP}\" --strip-unneeded
                  --remove-section=.comment --remove-section=.note
                  \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin/${command}\")" ${deb})
  foreach(lang en pl)
    if(EXISTS ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/man/${lang}/${command}.pod)
      set(dest share/man/man1)
      if(NOT lang STREQUAL "en")
        set(dest share/man/${lang}/man1)
      endif()
      install(FILES ${gen}/man/${lang}/${command}.1.gz DESTINATION ${dest} ${deb})
    endif()
  endforeach()
endfunction()
foreach(program Orlik:orlik Czeladnik:czeladnik lekcja:lekcja)
  string(REPLACE ":" ";" program ${program})
  list(GET program 0 target)
  list(GET program 1 command)
  cmake_language(EVAL CODE
    "cmake_language(DEFER DIRECTORY [[${PROJECT_SOURCE_DIR}]]
       CALL orlik_deb_program [[${target}]] [[${command}]] [[${gen}]])")
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME orlik)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${ORLIK_PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "foreign language lessons with pictures and recordings")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
"Orlik shows a lesson of a foreign language record by record: a picture,
then the first phrase while its recording plays, then the second phrase
with its own recording, step by step or as a timed show. Czeladnik makes
and edits the lessons: records with a JPEG picture, two phrases and two
recordings, phrases optionally encoded with a lesson key.

A sample lesson of English for Polish speakers comes with the programs.
The user interface is in Polish.")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${ORLIK_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Czeladnik's "Powiedz" speaks through espeak-ng and stores MP3 through lame; TIFF and
# WebP pictures are read by Qt's image-format plugins.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "espeak-ng, lame, qt6-image-formats-plugins")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL deb)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
include(CPack)
