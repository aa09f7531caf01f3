# The board: perft as a program of its own (perft DEPTH [FEN]) and the speed of the move generator and the
# perpetual rules.
add_executable(perft ${CMAKE_CURRENT_LIST_DIR}/Perft.cpp)
target_link_libraries(perft PRIVATE qnbe_board)

# The games are built with the board tests' fixtures, so that a move is made as the tests make it.
qnbe_add_bench(board_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/BoardBench.cpp
               ${PROJECT_SOURCE_DIR}/tests/game/board/BoardFixtures.cpp LIBS qnbe_board)
target_include_directories(board_bench PRIVATE ${PROJECT_SOURCE_DIR}/tests/game/board)
