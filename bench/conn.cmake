# Round-trip of an awaited request through the connection to the Python test server and to a minimal C++ peer,
# beside a plain TCP ping-pong.
if(NOT QNBE_PYTHON)
  set(QNBE_PYTHON /usr/bin/python3)
endif()
qnbe_add_bench(conn_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/ConnBench.cpp LIBS qnbe_framework)
target_include_directories(conn_bench PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
target_compile_definitions(conn_bench PRIVATE QNBE_SOURCE_DIR="${PROJECT_SOURCE_DIR}" QNBE_PYTHON="${QNBE_PYTHON}")
