// The main of the client's tests: the shell's, on an offscreen screen of 1366×768, the smallest a
// shop's computer has.
#include "client_shell/tests/screen_fit.h"
#include "client_shell/tests/test_shell_support.h"

int main(int argc, char** argv)
{
    shelltest::useShopScreen();
    return shelltest::runTests(argc, argv);
}
