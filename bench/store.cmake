# Listing cost of a lesson with large pictures, and the phrase cipher's speed.
add_executable(bench_store ${CMAKE_CURRENT_LIST_DIR}/bench_store.cpp)
target_link_libraries(bench_store PRIVATE store cipher benchmark::benchmark)
