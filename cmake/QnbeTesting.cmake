# qnbe_add_test(<target> LABEL <unit|peer|proxy|gui> SOURCES <files...> [LIBS <libs...>] [TIMEOUT <s>])
#
# One GoogleTest program, its cases registered with CTest one by one at test time. Labels:
#   unit  - no outside peer; also built and run under AddressSanitizer/UBSan by scripts/test
#   peer  - talks to a Python test peer of tests/peer/ on loopback
#   proxy - talks to Debian proxy daemons started by the test
#   gui   - needs Qt widgets (offscreen platform)
find_package(GTest REQUIRED)
include(GoogleTest)

set(QNBE_PYTHON /usr/bin/python3 CACHE FILEPATH "Python with the cryptography module, for the test peers")

function(qnbe_add_test target)
  cmake_parse_arguments(T "" "LABEL;TIMEOUT" "SOURCES;LIBS" ${ARGN})
  if(NOT T_LABEL)
    set(T_LABEL unit)
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  add_executable(${target} ${T_SOURCES})
  if(T_LABEL STREQUAL "gui")
    target_link_libraries(${target} PRIVATE qnbe_gui_test_main GTest::gtest GTest::gmock ${T_LIBS})
  else()
    target_link_libraries(${target} PRIVATE GTest::gtest_main GTest::gmock ${T_LIBS})
  endif()
  target_compile_definitions(${target} PRIVATE
    QNBE_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    QNBE_BINARY_DIR="${PROJECT_BINARY_DIR}"
    QNBE_PYTHON="${QNBE_PYTHON}")
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
  gtest_discover_tests(${target}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 30
    PROPERTIES
      LABELS ${T_LABEL}
      TIMEOUT ${T_TIMEOUT}
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ASAN_OPTIONS=detect_leaks=1:abort_on_error=0;UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
endfunction()

# qnbe_add_test_folder(<prefix> LIBS <libs...>)
#
# Builds the test programs of one folder by file name, so that several pieces can add tests side by side:
#   *Test.cpp       -> <prefix>_unit_tests   (label unit)
#   *PeerTest.cpp   -> <prefix>_peer_tests   (label peer)
#   *ProxyTest.cpp  -> <prefix>_proxy_tests  (label proxy)
#   *GuiTest.cpp    -> <prefix>_gui_tests    (label gui)
# Any other .cpp file of the folder is a helper linked into each of them.
function(qnbe_add_test_folder prefix)
  cmake_parse_arguments(F "" "" "LIBS" ${ARGN})
  file(GLOB _all CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  set(_helpers ${_all})
  list(FILTER _helpers EXCLUDE REGEX "Test\\.cpp$")
  foreach(kind unit peer proxy gui)
    set(_files ${_all})
    if(kind STREQUAL "unit")
      list(FILTER _files INCLUDE REGEX "Test\\.cpp$")
      list(FILTER _files EXCLUDE REGEX "(Peer|Proxy|Gui)Test\\.cpp$")
    else()
      string(SUBSTRING ${kind} 0 1 _first)
      string(TOUPPER ${_first} _first)
      string(SUBSTRING ${kind} 1 -1 _rest)
      list(FILTER _files INCLUDE REGEX "${_first}${_rest}Test\\.cpp$")
    endif()
    if(_files)
      if(kind STREQUAL "gui" AND NOT QNBE_GUI)
        continue()
      endif()
      set(_timeout 120)
      if(kind STREQUAL "proxy")
        set(_timeout 240)
      endif()
      qnbe_add_test(${prefix}_${kind}_tests LABEL ${kind} TIMEOUT ${_timeout}
        SOURCES ${_files} ${_helpers} LIBS ${F_LIBS})
    endif()
  endforeach()
endfunction()

