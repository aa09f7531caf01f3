# The image kit's decoders on arbitrary files, with every format hint.
qnbe_add_fuzzer(image_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/ImageFuzz.cpp LIBS qnbe_platform)
