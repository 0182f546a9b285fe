// The main of the terminal's screen test: its windows on an offscreen screen of 1366×768, the
// smallest a shop's computer has (a program of its own: the other tests measure on the default one).
#include "client_shell/tests/screen_fit.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    shelltest::useShopScreen();
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
