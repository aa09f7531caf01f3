# The table pane's painting: a whole frame of the table (cloth, column, panels, clocks, board) at 1:1 and on a HiDPI
# screen, and the repaint of one clock as the clock ticks, drawn with the skins the build copies beside the client.
if(TARGET qnbe_game_ui)
  add_executable(table_bench ${CMAKE_CURRENT_LIST_DIR}/TableBench.cpp)
  target_link_libraries(table_bench PRIVATE benchmark::benchmark qnbe_game_ui)
  target_include_directories(table_bench PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
  target_compile_definitions(table_bench PRIVATE QNBE_BINARY_DIR="${PROJECT_BINARY_DIR}")
endif()
