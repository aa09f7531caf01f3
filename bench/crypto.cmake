# Checksums and the block cipher: CRC-32 (beside zlib's) and AES-ECB throughput on packet-sized and large buffers.
qnbe_add_bench(crypto_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/CryptoBench.cpp LIBS qnbe_transport ZLIB::ZLIB)
