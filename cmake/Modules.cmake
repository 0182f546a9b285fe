# Libraries and modules. Each library is included by others only as "<folder>/Header.h": its include
# folder in the build tree holds nothing but a link named after its source folder, so a library sees
# the headers of exactly the libraries it links, and never the repository root.

# The business folders: each is a module of the client (or the terminal).
set(TP_BUSINESS_FOLDERS master_data sales purchasing inventory pos_terminal members finance repair reports)
# The shell's folders the terminal does without: it takes the grid, printing and devices, and posts
# its own sales.
set(TP_TERMINAL_SHELL_FORBIDDEN client_shell/documents client_shell/queries)

# tp_export_folder(<target> <folder>): <target> and whoever links it include "<folder>/X.h".
function(tp_export_folder target folder)
  set(dir ${CMAKE_BINARY_DIR}/include/${folder})
  get_filename_component(parent ${dir}/${folder} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  if(NOT EXISTS ${dir}/${folder})
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${folder} ${dir}/${folder} SYMBOLIC)
  endif()
  target_include_directories(${target} PUBLIC ${dir})
endfunction()

# The project's folders, as the include checks of the libraries beneath the shell know them.
set(TP_PROJECT_LAYERS client_shell server_access protocol app_server apps ${TP_BUSINESS_FOLDERS})

# tp_check_layer_includes(<target> <folder> ALLOWED <folders> [OWN <headers>] SOURCES <sources>): the
# build of <target> fails while one of its files includes a layer above it (any project folder not
# ALLOWED), or, with OWN, a header of its folder that is not one of OWN.
function(tp_check_layer_includes target folder)
  cmake_parse_arguments(arg "" "" "ALLOWED;OWN;SOURCES" ${ARGN})
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${target}_includes.stamp)
  string(REPLACE ";" "," layers "${TP_PROJECT_LAYERS}")
  string(REPLACE ";" "," allowed "${arg_ALLOWED}")
  set(extra "")
  if(arg_OWN)
    string(REPLACE ";" "," own "${arg_OWN}")
    string(REPLACE ";" "," files "${arg_SOURCES}")
    set(extra -DOWN=${own} -DFILES=${files})
  endif()
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DLIBRARY=${target} -DDIR=${CMAKE_SOURCE_DIR}/${folder} -DLAYERS=${layers}
            -DALLOWED=${allowed} ${extra} -DSTAMP=${stamp} -P ${CMAKE_SOURCE_DIR}/cmake/CheckLayerIncludes.cmake
    DEPENDS ${arg_SOURCES} ${CMAKE_SOURCE_DIR}/cmake/CheckLayerIncludes.cmake
    COMMENT "Checking the includes of ${folder}" VERBATIM)
  add_custom_target(${target}_includes DEPENDS ${stamp})
  add_dependencies(${target} ${target}_includes)
endfunction()

# tp_check_module_includes(<target> <folder> [SHELL_FORBIDDEN <shell folders>] SOURCES <sources>): the
# build of <target> fails while a file of the business folder includes another business folder, the
# server, or one of the shell folders listed.
function(tp_check_module_includes target folder)
  cmake_parse_arguments(arg "" "" "SHELL_FORBIDDEN;SOURCES" ${ARGN})
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${target}_includes.stamp)
  string(REPLACE ";" "," others "${TP_BUSINESS_FOLDERS};app_server")
  string(REPLACE ";" "," shell_forbidden "${arg_SHELL_FORBIDDEN}")
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DMODULE=${folder} -DDIR=${CMAKE_CURRENT_SOURCE_DIR} -DFORBIDDEN=${others}
            -DSHELL_FORBIDDEN=${shell_forbidden} -DSTAMP=${stamp} -P ${CMAKE_SOURCE_DIR}/cmake/CheckModuleIncludes.cmake
    DEPENDS ${arg_SOURCES} ${CMAKE_SOURCE_DIR}/cmake/CheckModuleIncludes.cmake
    COMMENT "Checking the includes of ${folder}" VERBATIM)
  add_custom_target(${target}_includes DEPENDS ${stamp})
  add_dependencies(${target} ${target}_includes)
endfunction()

# tp_business_module([SHELL <shell libraries>] [SHELL_FORBIDDEN <shell folders>]): the library of the
# business folder this is called from. It links the shell (or only the shell libraries listed), the
# server access and the protocol privately, and shows others only its Module.h (the
# registerXxxForms() that the program's main calls). Its files may not include the shell folders
# listed. Its tests are tests/test_*.cpp.
function(tp_business_module)
  cmake_parse_arguments(arg "" "" "SHELL;SHELL_FORBIDDEN" ${ARGN})
  if(NOT arg_SHELL)
    set(arg_SHELL tp_client_shell)
  endif()
  get_filename_component(folder ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  set(target tp_${folder})
  file(GLOB_RECURSE src CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h
       ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
  list(FILTER src EXCLUDE REGEX "^${CMAKE_CURRENT_SOURCE_DIR}/tests/")
  add_library(${target} STATIC ${src})
  target_include_directories(${target} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${target} PRIVATE ${arg_SHELL} tp_server_access tp_protocol)
  target_link_libraries(${target} PUBLIC Qt6::Widgets Qt6::PrintSupport)
  # only Module.h is visible outside the folder
  set(dir ${CMAKE_BINARY_DIR}/include/${folder})
  file(MAKE_DIRECTORY ${dir}/${folder})
  if(NOT EXISTS ${dir}/${folder}/Module.h)
    file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR}/Module.h ${dir}/${folder}/Module.h SYMBOLIC)
  endif()
  target_include_directories(${target} PUBLIC ${dir})
  tp_check_module_includes(${target} ${folder} SHELL_FORBIDDEN ${arg_SHELL_FORBIDDEN} SOURCES ${src})
  tp_precompile(${target} WIDGETS)

  # one test program of the folder's tests, with the folder's own main if it has one, else the
  # shell tests' main
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/test_*.cpp)
  if(tests)
    set(main ${CMAKE_CURRENT_SOURCE_DIR}/tests/main.cpp)
    if(NOT EXISTS ${main})
      set(main ${CMAKE_SOURCE_DIR}/client_shell/tests/module_main.cpp)
    endif()
    tp_add_test(${folder}_tests PREFIX ${folder}_ SOURCES ${tests} OTHER ${main}
                LIBS ${target} tp_client_shell tp_server_access tp_protocol tp_server_testkit)
    # a module's tests see its own headers
    target_include_directories(${folder}_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
endfunction()

# The include check itself: it refuses a module that reaches another module or the server, and
# passes the skeleton module.
add_test(NAME build_module_includes_refused
         COMMAND ${CMAKE_COMMAND} -DMODULE=bad_module -DDIR=${CMAKE_SOURCE_DIR}/cmake/tests/bad_module
                 "-DFORBIDDEN=sales,app_server" -P ${CMAKE_SOURCE_DIR}/cmake/CheckModuleIncludes.cmake)
set_tests_properties(build_module_includes_refused PROPERTIES
  PASS_REGULAR_EXPRESSION "Bad.cpp: #include \"sales/F_S_XS.h\".*sub/Relative.cpp: #include \"../../../../app_server/Server.h\"")
# The terminal's shell folders (as pos_terminal/ declares them): the check refuses documents and queries, and passes the rest of the shell.
string(REPLACE ";" "," tp_terminal_forbidden "${TP_TERMINAL_SHELL_FORBIDDEN}")
add_test(NAME build_terminal_includes_refused
         COMMAND ${CMAKE_COMMAND} -DMODULE=bad_terminal -DDIR=${CMAKE_SOURCE_DIR}/cmake/tests/bad_terminal
                 "-DFORBIDDEN=sales,app_server" "-DSHELL_FORBIDDEN=${tp_terminal_forbidden}"
                 -P ${CMAKE_SOURCE_DIR}/cmake/CheckModuleIncludes.cmake)
set_tests_properties(build_terminal_includes_refused PROPERTIES
  PASS_REGULAR_EXPRESSION "Bad.cpp: #include \"client_shell/documents/PostingRoad.h\".*Bad.cpp: #include \"client_shell/queries/SalesQuery.h\""
  FAIL_REGULAR_EXPRESSION "Fine.cpp")
# The check of the libraries beneath the shell: it refuses a layer above, a path out of the folder and
# a header of a shared folder that is not the library's own, and passes the widgets and the layers beneath.
add_test(NAME build_layer_includes_refused
         COMMAND ${CMAKE_COMMAND} -DLIBRARY=bad_layer -DDIR=${CMAKE_SOURCE_DIR}/cmake/tests/bad_layer
                 "-DLAYERS=client_shell,server_access,protocol,app_server" "-DALLOWED=client_shell/widgets,server_access,protocol"
                 -DOWN=Local.h -P ${CMAKE_SOURCE_DIR}/cmake/CheckLayerIncludes.cmake)
set_tests_properties(build_layer_includes_refused PROPERTIES
  PASS_REGULAR_EXPRESSION "Bad.cpp: #include \"client_shell/U_Public_Session.h\".*Bad.cpp: #include \"../../../client_shell/F_Main.h\".*Bad.cpp: #include \"Other.h\""
  FAIL_REGULAR_EXPRESSION "Fine.cpp")
