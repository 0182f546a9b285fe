// The client's modules register their forms under the names of FormNames.h.
#include "ClientModules.h"

#include "client_shell/FormNames.h"
#include "client_shell/FormRegistry.h"

#include <QApplication>
#include <gtest/gtest.h>

TEST(ClientModules, RegisterOnlyKnownNames)
{
    registerClientModules();
    for (const QString& n : FormRegistry::names()) EXPECT_TRUE(tp::forms::known(n)) << qPrintable(n);
}

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
