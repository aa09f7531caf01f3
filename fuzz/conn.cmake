# Reply and notification bodies into every reader of the connection and the game's protocol.
qnbe_add_fuzzer(conn_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/ConnFuzz.cpp LIBS qnbe_game)
