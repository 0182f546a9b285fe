// The main of the terminal's tests: a widget application, or the child process a test starts.
#include <QApplication>
#include <gtest/gtest.h>

int uploadChild(); // test_upload.cpp

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // the child of Upload.AKilledRunNeverPostsTwice
    if (qEnvironmentVariableIsSet("TP_UPLOAD_CHILD")) return uploadChild();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
