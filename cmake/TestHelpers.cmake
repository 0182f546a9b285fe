# glibc hands freed memory back at once and maps every large block afresh; on a virtual machine
# each new page then costs a fault, and the tests build and free big packets all the time. The
# test programs get the heap settings the system's programs make in their main (they keep up to
# 128 MB free, map only blocks over 32 MB, grow in 16 MB steps): about a quarter less system time.
set(TP_TEST_MALLOC "GLIBC_TUNABLES=glibc.malloc.trim_threshold=134217728:glibc.malloc.mmap_threshold=33554432:glibc.malloc.top_pad=16777216")

# Every test sees the run's account-set templates (made by the fixture testkit_templates_make).
set(TP_TEST_TEMPLATES ${CMAKE_BINARY_DIR}/test-templates)
set(TP_TEST_ENV "QT_QPA_PLATFORM=offscreen;${TP_TEST_MALLOC};TP_TEST_TEMPLATES=${TP_TEST_TEMPLATES}")

# tp_add_test(name SOURCES ... LIBS ...): one GoogleTest executable, registered with ctest.
function(tp_add_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main Qt6::Test)
  # Test code itself needs neither optimisation nor debug information outside Debug builds: it
  # compiles about three times faster, and the code under test keeps the build type's flags.
  target_compile_options(${name} PRIVATE "$<$<NOT:$<CONFIG:Debug>>:-O0;-g0>")
  # Nor do the test programs carry the libraries' debug information there: it made each about
  # 110 MB, most of a build folder, and slowed every link.
  target_link_options(${name} PRIVATE "$<$<NOT:$<CONFIG:Debug>>:LINKER:--strip-debug>")
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  tp_test_pch(${name} ${T_LIBS})
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "${TP_TEST_ENV}" TIMEOUT 600)
  if(tp_server_testkit IN_LIST T_LIBS)
    set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED tp_templates)
  endif()
endfunction()
