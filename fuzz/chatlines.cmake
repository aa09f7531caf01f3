# The chat lines of the server's notifications and the player list's rules.
qnbe_add_fuzzer(chat_lines_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/ChatLinesFuzz.cpp LIBS qnbe_framework)
