# Lobby-link frames and the lobby's copy-data blocks.
qnbe_add_fuzzer(lobby_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/LobbyFuzz.cpp LIBS qnbe_framework)
