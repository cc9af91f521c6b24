# The study windows as a learner meets them: opening „Nauka”, „Postępy” and one grade
# until painted, each beside the raw SQLite work it cannot avoid.
if(TARGET viewer)
  add_executable(study_window_bench ${CMAKE_CURRENT_LIST_DIR}/study_window_bench.cpp)
  target_link_libraries(study_window_bench PRIVATE viewer benchmark::benchmark PkgConfig::SQLITE3 Qt6::Widgets)
endif()
