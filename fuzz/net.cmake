# The transport's parsers of outside input: the packet cutter and reassembler, and message decoding.
qnbe_add_fuzzer(net_packet_fuzzer SOURCES ${CMAKE_CURRENT_LIST_DIR}/NetPacketFuzz.cpp LIBS qnbe_transport)
qnbe_add_fuzzer(net_decode_fuzzer SOURCES ${CMAKE_CURRENT_LIST_DIR}/DecodeMessageFuzz.cpp LIBS qnbe_transport)
