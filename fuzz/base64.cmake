# The base64 decoders on arbitrary input.
qnbe_add_fuzzer(base64_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/Base64Fuzz.cpp LIBS qnbe_transport)
