# Loading the record list: first loads in a fresh process and warm reloads against the
# raw read of the listed columns, the grid fill, and what the list and grid hold.
add_executable(bench_list ${CMAKE_CURRENT_LIST_DIR}/list_bench.cpp)
target_link_libraries(bench_list PRIVATE grid lessonlist store platform benchmark::benchmark
  PkgConfig::SQLITE3 Qt6::Widgets)
