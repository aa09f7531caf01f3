# The notification router on random notification ids and bodies.
qnbe_add_fuzzer(notify_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/NotifyFuzz.cpp LIBS qnbe_framework)
target_include_directories(notify_fuzz PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
