// The main of a business module's tests (a folder without a tests/main.cpp of its own).
#include "test_shell_support.h"

TP_SHELL_TEST_MAIN()
