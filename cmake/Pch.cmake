# Unity builds and precompiled headers. Most of a library file's compile time here goes to the Qt
# and standard headers, and at -O2 to compiling the same inline Qt code again in every file.
# - Every library, the layers and the business modules, compiles its files in batches (TP_UNITY,
#   on): the headers are parsed and their inline code compiled once a batch. The protocol and
#   server access libraries took half the CPU time. A file that cannot share a batch sets
#   SKIP_UNITY_BUILD_INCLUSION and says why.
# - Precompiled headers (TP_PCH) are on with clang and off with g++. There are three, each made
#   once by a target of its own and used by every target of its kind (REUSE_FROM): the libraries
#   without widgets (tp_pch_core), the libraries and programs with them (tp_pch_widgets), and the
#   test programs (tp_pch_test, with the test libraries' headers and without optimisation). Making
#   one costs 4 to 8 s, and one per library and test program was a seventh of a cold build and most
#   of a warm one. clang's header (about 50 MB) is read as needed and halved the compile time of
#   the test files and batches; g++'s (about 200 MB) is read whole, and on a virtual machine, where
#   each page first touched costs a fault, that cost more than parsing the headers.
#   A header is only shared by targets compiled alike: clang refuses one made with another
#   optimisation level, another -fPIC or -pthread, and a macro defined differently on the command
#   line. A
#   target's own extra macros (TP_POS_BUILD, QT_SQL_LIB) are allowed; the headers in it see only
#   the owner's, so the owner defines every QT_<module>_LIB the Qt headers in it look at (QtTest
#   adds its printers for the Gui, Widgets and Network types by them).
# Either way ccache still hits in another clone: the batches name their files by relative paths
# (tp_unity_batches), and the launcher (cmake/ccache-launch.sh) gives ccache a checksum of each
# precompiled header that leaves the clone's folder out.
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  set(tp_pch_default ON)
else()
  set(tp_pch_default OFF)
endif()
option(TP_PCH "Precompile the Qt and standard headers (three headers all targets share)" ${tp_pch_default})
if(TP_PCH AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  # without the time stamp a header rebuilt in another clone hashes the same, so ccache hits
  add_compile_options(-Xclang -fno-pch-timestamp)
endif()
option(TP_UNITY "Compile each library's files in batches" ON)
set(TP_UNITY_BATCH 8 CACHE STRING "Files of a library compiled as one")

set(TP_PCH_CORE
  <algorithm> <functional> <memory> <optional> <vector>
  <QtCore/QByteArray> <QtCore/QDateTime> <QtCore/QDir> <QtCore/QFile> <QtCore/QHash> <QtCore/QList>
  <QtCore/QMap> <QtCore/QObject> <QtCore/QPointer> <QtCore/QSet> <QtCore/QString> <QtCore/QStringList>
  <QtCore/QVariant> <QtCore/QCborValue> <QtCore/QCborMap> <QtCore/QCborArray> <QtCore/QTimer>)
set(TP_PCH_WIDGETS ${TP_PCH_CORE}
  <QtWidgets/QAbstractButton> <QtGui/QAction> <QtWidgets/QApplication> <QtWidgets/QBoxLayout>
  <QtWidgets/QCheckBox> <QtWidgets/QComboBox> <QtWidgets/QDateTimeEdit> <QtWidgets/QDialog>
  <QtWidgets/QGridLayout> <QtWidgets/QHeaderView> <QtWidgets/QLabel> <QtWidgets/QLineEdit>
  <QtWidgets/QMenu> <QtWidgets/QMessageBox> <QtWidgets/QPushButton> <QtWidgets/QTabWidget>
  <QtWidgets/QTableView> <QtWidgets/QToolButton> <QtWidgets/QTreeWidget> <QtWidgets/QWidget>)
set(TP_PCH_TEST ${TP_PCH_WIDGETS} <gtest/gtest.h> <QtTest/QTest>)

# tp_pch_owner(<kind> <like> <libs...>): the target tp_pch_<kind> that makes the precompiled
# header of that kind, compiled as <like> (its options), with the Qt and test libraries <libs>.
function(tp_pch_owner kind like)
  string(TOLOWER ${kind} name)
  set(owner tp_pch_${name})
  if(TARGET ${owner})
    return()
  endif()
  set(stub ${CMAKE_BINARY_DIR}/tp_pch/${name}.cpp)
  file(CONFIGURE OUTPUT ${stub} CONTENT "// compiles the precompiled header ${owner}\n")
  add_library(${owner} OBJECT ${stub})
  set_target_properties(${owner} PROPERTIES AUTOMOC OFF)
  get_target_property(opts ${like} COMPILE_OPTIONS)
  if(opts)
    target_compile_options(${owner} PRIVATE ${opts})
  endif()
  target_link_libraries(${owner} PRIVATE ${ARGN})
  target_precompile_headers(${owner} PRIVATE ${TP_PCH_${kind}})
endfunction()

# tp_precompile(<target> CORE|WIDGETS [NO_UNITY]): a library's (or a program's) precompiled header
# and batches. A batch is one translation unit: a name at file scope (an anonymous namespace's too)
# must not repeat across the files of a library. A helper two files need lives in the library's
# common header; a per-form name (its settings section, its query setup) is named after the form.
function(tp_precompile target kind)
  if(TP_PCH)
    if(kind STREQUAL "CORE")
      tp_pch_owner(CORE ${target} Qt6::Core)
    else()
      tp_pch_owner(WIDGETS ${target} Qt6::Widgets)
    endif()
    string(TOLOWER ${kind} name)
    target_precompile_headers(${target} REUSE_FROM tp_pch_${name})
  endif()
  if(TP_UNITY AND NOT "NO_UNITY" IN_LIST ARGN)
    # once the folder has named all its sources and their properties
    # (a deferred call's arguments are read when it runs: the name goes in as text)
    cmake_language(EVAL CODE "cmake_language(DEFER CALL tp_unity_batches [[${target}]])")
  endif()
endfunction()

# The batches of <target>: files that include its sources by their paths relative to the batch,
# where CMake's own batches name them by absolute path, which differs in every clone, so that
# ccache would never hit in another one. A source marked SKIP_UNITY_BUILD_INCLUSION compiles alone.
function(tp_unity_batches target)
  get_target_property(sources ${target} SOURCES)
  get_target_property(folder ${target} SOURCE_DIR)
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/${target}_batches)
  set(batched "")
  foreach(src ${sources})
    if(NOT src MATCHES "\\.cpp$")
      continue()
    endif()
    get_source_file_property(skip ${src} SKIP_UNITY_BUILD_INCLUSION)
    if(skip)
      continue()
    endif()
    if(NOT IS_ABSOLUTE ${src})
      set(src ${folder}/${src})
    endif()
    list(APPEND batched ${src})
  endforeach()
  list(LENGTH batched count)
  set(n 0)
  set(batches "")
  while(n LESS count)
    math(EXPR b "${n} / ${TP_UNITY_BATCH}")
    set(text "// the batch's files, by their paths from here\n")
    math(EXPR end "${n} + ${TP_UNITY_BATCH}")
    while(n LESS end AND n LESS count)
      list(GET batched ${n} src)
      file(RELATIVE_PATH rel ${dir} ${src})
      string(APPEND text "#include \"${rel}\"\n")
      math(EXPR n "${n} + 1")
    endwhile()
    set(file ${dir}/batch_${b}.cpp)
    # written only when it changed, so that a new configure compiles nothing again
    file(CONFIGURE OUTPUT ${file} CONTENT "${text}" @ONLY)
    list(APPEND batches ${file})
  endwhile()
  if(batches)
    set_source_files_properties(${batched} TARGET_DIRECTORY ${target} PROPERTIES HEADER_FILE_ONLY ON)
    target_sources(${target} PRIVATE ${batches})
  endif()
endfunction()

# tp_test_pch(<test program>): the test programs' precompiled header, of the Qt headers the
# libraries use and the test libraries' (one for all: a program of core libraries only sees
# the widget headers too, which costs it nothing). A test file's own macros (a program path, a data
# folder) are set on that file alone, so they never reach the header.
function(tp_test_pch name)
  if(NOT TP_PCH)
    return()
  endif()
  tp_pch_owner(TEST ${name} Qt6::Widgets Qt6::Network Qt6::Test GTest::gtest)
  target_precompile_headers(${name} REUSE_FROM tp_pch_test)
endfunction()
