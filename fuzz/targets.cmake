# The fuzz targets and what each links, shared by the libFuzzer build (fuzz/) and the
# standalone replay build of the tests (tests/robustness/).
set(ORLIK_FUZZ_TARGETS phrase_cipher identity profile rtf jpeg lesson_db table picture progress)
set(ORLIK_FUZZ_DIR ${CMAKE_CURRENT_LIST_DIR})

# orlik_fuzz_parts(<target> <sources-var> <libs-var>)
function(orlik_fuzz_parts target srcs libs)
  set(s ${ORLIK_FUZZ_DIR}/fuzz_${target}.cpp ${ORLIK_FUZZ_DIR}/FuzzCommon.cpp)
  if(target STREQUAL "phrase_cipher" OR target STREQUAL "identity")
    set(l cipher)
  elseif(target STREQUAL "lesson_db")
    list(APPEND s ${ORLIK_FUZZ_DIR}/../tests/robustness/LessonReader.cpp)
    set(l store platform PkgConfig::SQLITE3)
  elseif(target STREQUAL "table")
    set(l lekcjacore)
    # The seed tables are read from the source tree.
    set_source_files_properties(${ORLIK_FUZZ_DIR}/fuzz_table.cpp PROPERTIES
      COMPILE_DEFINITIONS ORLIK_TABLE_CORPUS="${ORLIK_FUZZ_DIR}/corpus/table")
  elseif(target STREQUAL "picture")
    set(l media)
  elseif(target STREQUAL "progress")
    set(l study PkgConfig::SQLITE3)
  else()
    set(l platform)
  endif()
  set(${srcs} ${s} PARENT_SCOPE)
  set(${libs} ${l} PARENT_SCOPE)
endfunction()
