# The board: perft as a program of its own (perft DEPTH [FEN]) and the speed of the move generator and the
# perpetual rules.
add_executable(perft ${CMAKE_CURRENT_LIST_DIR}/Perft.cpp)
target_link_libraries(perft PRIVATE qnbe_board)

qnbe_add_bench(board_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/BoardBench.cpp LIBS qnbe_board)
