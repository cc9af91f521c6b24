# The lesson tool at scale: import of 5,000 rows and the check, each beside the raw
# SQLite and decoder work of the same job, the tool's peak memory by row count, and
# `lekcja postep --json` on 50,000 records beside raw_postep.
if(TARGET lekcjacore)
  add_executable(lekcja_bench ${CMAKE_CURRENT_LIST_DIR}/lekcja_bench.cpp)
  target_link_libraries(lekcja_bench PRIVATE lekcjacore PkgConfig::SQLITE3 PkgConfig::TURBOJPEG
    benchmark::benchmark)
  target_compile_definitions(lekcja_bench PRIVATE LEKCJA_EXE="$<TARGET_FILE:lekcja>")
  add_dependencies(lekcja_bench lekcja)
  # The raw side of the postep benchmark: the same JSON from plain sqlite3, in a process
  # of its own as the tool runs in one.
  add_executable(raw_postep ${CMAKE_CURRENT_LIST_DIR}/raw_postep.cpp)
  target_link_libraries(raw_postep PRIVATE PkgConfig::SQLITE3)
  target_compile_definitions(lekcja_bench PRIVATE RAW_POSTEP_EXE="$<TARGET_FILE:raw_postep>")
  # Starts the measured programs, so their peak memory is not the benchmark's own.
  add_executable(whole_run ${CMAKE_CURRENT_LIST_DIR}/whole_run.cpp)
  target_compile_definitions(lekcja_bench PRIVATE WHOLE_RUN_EXE="$<TARGET_FILE:whole_run>")
  add_dependencies(lekcja_bench raw_postep whole_run)
endif()
