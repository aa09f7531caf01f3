# The record-file loader: any bytes must give a reason or a valid game, never a read outside the buffer.
qnbe_add_fuzzer(record_file_fuzzer SOURCES ${CMAKE_CURRENT_LIST_DIR}/RecordFileFuzzer.cpp LIBS qnbe_board)
