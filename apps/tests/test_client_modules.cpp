// The client's modules register their forms under the names of FormNames.h.
#include "ClientModules.h"

#include "client_shell/FormNames.h"
#include "client_shell/FormRegistry.h"

#include <gtest/gtest.h>

TEST(ClientModules, RegisterOnlyKnownNames)
{
    registerClientModules();
    for (const QString& n : FormRegistry::names()) EXPECT_TRUE(tp::forms::known(n)) << qPrintable(n);
}
