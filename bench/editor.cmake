# The editor's add, save and delete on a large lesson, with and without pictures.
if(TARGET editor)
  add_executable(bench_editor ${CMAKE_CURRENT_LIST_DIR}/editor_bench.cpp)
  target_link_libraries(bench_editor PRIVATE editor PkgConfig::SQLITE3 benchmark::benchmark)
endif()
