# The viewer's open-and-list and show-one-record paths against the raw work.
if(TARGET viewer)
  add_executable(viewer_bench ${CMAKE_CURRENT_LIST_DIR}/viewer_bench.cpp)
  target_link_libraries(viewer_bench PRIVATE viewer benchmark::benchmark PkgConfig::SQLITE3
    PkgConfig::TURBOJPEG PkgConfig::SDL2MIXER Qt6::Widgets)
endif()
