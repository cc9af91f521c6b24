# The viewer's open-and-list and show-one-record paths against the raw work.
if(TARGET viewer)
  add_executable(viewer_bench ${CMAKE_CURRENT_LIST_DIR}/viewer_bench.cpp)
  target_link_libraries(viewer_bench PRIVATE viewer benchmark::benchmark PkgConfig::SQLITE3
    PkgConfig::TURBOJPEG PkgConfig::SDL2MIXER Qt6::Widgets)
  # The raw side of the start benchmark: the list's SELECT in a program of its own.
  add_executable(raw_list_read ${CMAKE_CURRENT_LIST_DIR}/raw_list_read.cpp)
  target_link_libraries(raw_list_read PRIVATE PkgConfig::SQLITE3)
  target_compile_definitions(viewer_bench PRIVATE RAW_LIST_READ_EXE="$<TARGET_FILE:raw_list_read>")
  add_dependencies(viewer_bench raw_list_read)
endif()
