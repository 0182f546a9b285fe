#pragma once
// Shared by this module's form tests: a test server per engine with admin logged in over the
// client's own connection, and small readers of what the forms stored.
#include "client_shell/tests/test_server_session.h"
#include "client_shell/tests/test_shell_support.h"
#include "client_shell/U_Public_Session.h"
#include "server_access/MsgService.h"
#include "server_access/U_Public_Net.h"
#include "support/TestServer.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace mdtest {

class FormTest : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override
    {
        shelltest::resetSession();
        shelltest::clearRegistry();
        ts = std::make_unique<testkit::TestServer>(GetParam());
        shelltest::connectAsAdmin(*ts);
        U_Public::U_Name = QStringLiteral("admin");
        U_Public::Uses_ID = QStringLiteral("01");
    }
    void TearDown() override { shelltest::clearRegistry(); }

    QString value(const QString& sql) { return ts->query(sql).cell(0, 0).toString(); }
    qint64 count(const QString& sql) { return ts->query(sql).cell(0, 0).toLongLong(); }

    std::unique_ptr<testkit::TestServer> ts;
};

} // namespace mdtest

#define TP_MD_ENGINES(Suite) INSTANTIATE_TEST_SUITE_P(Engines, Suite, ::testing::ValuesIn(testkit::testEngines()))
