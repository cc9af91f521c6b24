# The study mode at scale: the day's queue of a 50,000-record lesson with 50,000 reviews
# beside the raw SELECT of its due rows, and one grade beside one raw INSERT.
if(TARGET study)
  add_executable(study_bench ${CMAKE_CURRENT_LIST_DIR}/study_bench.cpp)
  target_link_libraries(study_bench PRIVATE study PkgConfig::SQLITE3 benchmark::benchmark)
endif()
