# Transport: request round trip through the socket object beside raw TCP, and codec throughput.
qnbe_add_bench(net_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/NetBench.cpp LIBS qnbe_transport)
