# INI text, and the server bodies and launch lines the application object takes.
qnbe_add_fuzzer(ini_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/IniFuzz.cpp LIBS qnbe_platform)
qnbe_add_fuzzer(app_bodies_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/AppBodiesFuzz.cpp LIBS qnbe_framework)
