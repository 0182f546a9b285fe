# glibc hands freed memory back at once and maps every large block afresh; on a virtual machine
# each new page then costs a fault, and the tests build and free big packets all the time. The
# test programs get the heap settings the system's programs make in their main (they keep up to
# 128 MB free, map only blocks over 32 MB, grow in 16 MB steps): about a quarter less system time.
set(TP_TEST_MALLOC "GLIBC_TUNABLES=glibc.malloc.trim_threshold=134217728:glibc.malloc.mmap_threshold=33554432:glibc.malloc.top_pad=16777216")

# Every test sees the run's account-set templates (made by the fixture testkit_templates_make).
set(TP_TEST_TEMPLATES ${CMAKE_BINARY_DIR}/test-templates)
set(TP_TEST_ENV "QT_QPA_PLATFORM=offscreen;${TP_TEST_MALLOC};TP_TEST_TEMPLATES=${TP_TEST_TEMPLATES}")

# The entries that take longest (seconds alone on a loaded two-core machine, with PostgreSQL): ctest
# starts them first, so that a run does not end waiting on one started last. After its first run
# ctest orders a build folder by the times it measured; these only order a fresh one.
set(TP_TEST_COSTS
  app_server_test_db_pool=9 app_server_test_attack_connections=9 inventory_test_stock_overview=9
  app_server_test_attack_generic=8 app_server_test_attack_before_hello=7 app_server_test_attack_time_limits=7
  sales_test_sale_form=7 pos_terminal_test_upload=7 purchasing_test_accounts=6 sales_test_accounts=6
  inventory_test_stock_sheets=5 client_shell_test_pickers_goods=5 pos_terminal_test_download=5
  master_data_test_goods_list=5 master_data_test_promotions=4 app_server_test_attack_logins=4)
foreach(c ${TP_TEST_COSTS})
  string(REPLACE "=" ";" c "${c}")
  list(GET c 0 entry)
  list(GET c 1 seconds)
  set(TP_TEST_COST_${entry} ${seconds})
endforeach()

# The tests of a folder are one GoogleTest program: each program costs a moc run, a link and a
# precompiled header's use, which took more build time than compiling the tests. ctest still runs
# each test file on its own, in a process of its own: one entry per file, named as the file
# (<prefix><file>), runs the program with a filter that selects that file's tests.

# tp_test_file_cases(<file> <out>): the GoogleTest macros of a test file, and of the test headers
# it includes by a path from the repository root or its folder, as "KIND|Suite|Name" (TEST,
# TEST_F, TEST_P) and "INST|Prefix|Suite" (INSTANTIATE_TEST_SUITE_P); a test file it includes
# whole counts too. A macro is found only at the start of a line with its first arguments on that
# line, as the tests write them (the <program>_unselected entry catches one written otherwise).
function(tp_test_file_cases file out)
  get_filename_component(dir ${file} DIRECTORY)
  file(STRINGS ${file} lines REGEX "^[ \t]*((TEST|TEST_F|TEST_P|INSTANTIATE_TEST_SUITE_P)\\(|#include \")")
  set(cases "")
  foreach(l ${lines})
    if(l MATCHES "^[ \t]*(TEST|TEST_F|TEST_P)\\(([A-Za-z0-9_]+), *([A-Za-z0-9_]+)\\)")
      list(APPEND cases "${CMAKE_MATCH_1}|${CMAKE_MATCH_2}|${CMAKE_MATCH_3}")
    elseif(l MATCHES "^[ \t]*INSTANTIATE_TEST_SUITE_P\\(([A-Za-z0-9_]+), *([A-Za-z0-9_]+)")
      list(APPEND cases "INST|${CMAKE_MATCH_1}|${CMAKE_MATCH_2}")
    elseif(l MATCHES "^[ \t]*#include \"([^\"]*test[^\"]*\\.(h|cpp))\"")
      foreach(inc ${dir}/${CMAKE_MATCH_1} ${CMAKE_SOURCE_DIR}/${CMAKE_MATCH_1})
        if(EXISTS ${inc})
          tp_test_file_cases(${inc} more)
          list(APPEND cases ${more})
          break()
        endif()
      endforeach()
    endif()
  endforeach()
  set(${out} ${cases} PARENT_SCOPE)
endfunction()

# tp_test_filters(<files> <out prefix>): <out prefix>_<i> is the filter of the i-th file. A suite
# of one file is selected whole (Suite.*, Prefix/Suite.* for each of its instantiations, wherever
# made); a suite that files share by its full test names.
function(tp_test_filters files out)
  set(i 0)
  foreach(f ${files})
    tp_test_file_cases(${f} cases_${i})
    foreach(c ${cases_${i}})
      string(REPLACE "|" ";" c "${c}")
      list(GET c 0 kind)
      if(kind STREQUAL "INST")
        list(GET c 1 prefix)
        list(GET c 2 suite)
        list(APPEND inst_${suite} ${prefix})
      else()
        list(GET c 1 suite)
        list(APPEND files_${suite} ${i})
        list(REMOVE_DUPLICATES files_${suite})
      endif()
    endforeach()
    math(EXPR i "${i} + 1")
  endforeach()
  set(i 0)
  foreach(f ${files})
    set(patterns "")
    foreach(c ${cases_${i}})
      string(REPLACE "|" ";" c "${c}")
      list(GET c 0 kind)
      if(kind STREQUAL "INST")
        continue()
      endif()
      list(GET c 1 suite)
      list(GET c 2 test)
      list(LENGTH files_${suite} shared)
      if(shared EQUAL 1)
        set(tail ".*")
      elseif(kind STREQUAL "TEST_P")
        set(tail ".${test}/*")
      else()
        set(tail ".${test}")
      endif()
      if(kind STREQUAL "TEST_P")
        set(prefixes ${inst_${suite}})
        list(REMOVE_DUPLICATES prefixes)
        foreach(p ${prefixes})
          list(APPEND patterns "${p}/${suite}${tail}")
        endforeach()
      else()
        list(APPEND patterns "${suite}${tail}")
      endif()
    endforeach()
    list(REMOVE_DUPLICATES patterns)
    string(REPLACE ";" ":" filter "${patterns}")
    set(${out}_${i} "${filter}" PARENT_SCOPE)
    math(EXPR i "${i} + 1")
  endforeach()
endfunction()

# tp_add_test(<program> PREFIX <prefix> SOURCES <test files> [OTHER <sources>] LIBS <libs>):
# one GoogleTest program of the test files, with the OTHER sources (its main, code under test
# compiled in). Without a main of its own the program uses GoogleTest's. Each test file is a
# ctest entry <prefix><file name>; <program>_unselected fails when the program has a test that
# no entry runs.
function(tp_add_test name)
  cmake_parse_arguments(T "" "PREFIX" "SOURCES;OTHER;LIBS" ${ARGN})
  list(TRANSFORM T_SOURCES PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/ REGEX "^[^/]")
  list(TRANSFORM T_OTHER PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/ REGEX "^[^/]")
  add_executable(${name} ${T_SOURCES} ${T_OTHER})
  # a main of the program's own comes before GoogleTest's
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main Qt6::Test)
  # Test code itself needs neither optimisation nor debug information outside Debug builds: it
  # compiles about three times faster, and the code under test keeps the build type's flags.
  target_compile_options(${name} PRIVATE "$<$<NOT:$<CONFIG:Debug>>:-O0;-g0>")
  # Nor do the test programs carry the libraries' debug information there: it made each about
  # 110 MB, most of a build folder, and slowed every link.
  target_link_options(${name} PRIVATE "$<$<NOT:$<CONFIG:Debug>>:LINKER:--strip-debug>")
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  # moc only for a file that declares its own Q_OBJECT classes: a moc run costs each program
  # seconds, mostly spent finding that there is nothing to do
  set(moc OFF)
  foreach(s ${T_SOURCES} ${T_OTHER})
    file(STRINGS ${s} q REGEX "Q_OBJECT|^#include \".*\\.moc\"")
    if(q)
      set(moc ON)
    else()
      set_source_files_properties(${s} PROPERTIES SKIP_AUTOMOC ON)
    endif()
  endforeach()
  set_target_properties(${name} PROPERTIES AUTOMOC ${moc})
  tp_test_pch(${name})

  tp_test_filters("${T_SOURCES}" filter)
  set(i 0)
  set(all "")
  foreach(s ${T_SOURCES})
    get_filename_component(n ${s} NAME_WE)
    set(entry ${T_PREFIX}${n})
    add_test(NAME ${entry} COMMAND ${name} --gtest_filter=${filter_${i}})
    set_tests_properties(${entry} PROPERTIES ENVIRONMENT "${TP_TEST_ENV}" TIMEOUT 600)
    if(DEFINED TP_TEST_COST_${entry})
      set_tests_properties(${entry} PROPERTIES COST ${TP_TEST_COST_${entry}})
    endif()
    if(tp_server_testkit IN_LIST T_LIBS)
      set_tests_properties(${entry} PROPERTIES FIXTURES_REQUIRED tp_templates)
    endif()
    if(filter_${i} STREQUAL "")
      message(FATAL_ERROR "${s}: no GoogleTest case found")
    endif()
    list(APPEND all ${filter_${i}})
    math(EXPR i "${i} + 1")
  endforeach()
  # the tests no entry selects, listed (a suite line, then each test indented)
  string(REPLACE ";" ":" all "${all}")
  add_test(NAME ${name}_unselected COMMAND ${name} --gtest_list_tests --gtest_filter=-${all})
  set_tests_properties(${name}_unselected PROPERTIES ENVIRONMENT "${TP_TEST_ENV}" TIMEOUT 60
                       FAIL_REGULAR_EXPRESSION "\n  [A-Za-z0-9_]")
endfunction()
