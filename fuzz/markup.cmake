# Chat mark-up text as other players can send it.
qnbe_add_fuzzer(markup_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/MarkupFuzz.cpp LIBS qnbe_framework)
