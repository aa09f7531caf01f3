# The HTML pane's cost: resident memory and time to its first page with the web view created, beside the same
# window whose pane never needs its browser. Each measurement is a fresh process (the engine starts once per
# process); the page comes from the loopback web server of the tests.
if(TARGET qnbe_framework_html)
  if(NOT QNBE_PYTHON)
    set(QNBE_PYTHON /usr/bin/python3)
  endif()
  add_executable(html_pane_bench ${CMAKE_CURRENT_LIST_DIR}/HtmlPaneBench.cpp)
  target_link_libraries(html_pane_bench PRIVATE benchmark::benchmark qnbe_framework_html Qt6::Test)
  target_include_directories(html_pane_bench PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
  target_compile_definitions(html_pane_bench PRIVATE QNBE_SOURCE_DIR="${PROJECT_SOURCE_DIR}" QNBE_PYTHON="${QNBE_PYTHON}")
endif()
