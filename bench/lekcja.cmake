# The lesson tool at scale: import of 5,000 rows and the check, each beside the raw
# SQLite and decoder work of the same job, and the tool's peak memory by row count.
if(TARGET lekcjacore)
  add_executable(lekcja_bench ${CMAKE_CURRENT_LIST_DIR}/lekcja_bench.cpp)
  target_link_libraries(lekcja_bench PRIVATE lekcjacore PkgConfig::SQLITE3 PkgConfig::TURBOJPEG
    benchmark::benchmark)
  target_compile_definitions(lekcja_bench PRIVATE LEKCJA_EXE="$<TARGET_FILE:lekcja>")
  add_dependencies(lekcja_bench lekcja)
endif()
