// The posting road on its own: the sheet's key across retries, what a refusal, a lost answer and a
// repeated serial leave, and the steps after a posting, against a server in the test process.
#include "client_shell/documents/PostingRoad.h"
#include "client_shell/documents/DocumentPackets.h"
#include "server_access/MsgService.h"
#include "test_server_session.h"
#include "test_shell_support.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using tp::doc::PostingRoad;

namespace {

class Road : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override
    {
        ts = std::make_unique<testkit::TestServer>(GetParam());
        qputenv("TP_SETTINGS_DIR", settings.path().toUtf8());
        shelltest::connectAsAdmin(*ts);
        road.refusalPrefix = QStringLiteral("服务器返回提示：");
        road.print = [this](const QString& djid) { steps << "print " + djid; };
        road.afterPosting = [this](const QString& djid) { steps << "after " + djid; };
        road.nextSheet = [this] { steps << "next"; };
    }
    void TearDown() override { qunsetenv("TP_SETTINGS_DIR"); }

    // A send step that answers `status` with the server's message `text` and number "XS1", and
    // counts its calls.
    PostingRoad::Send answering(int status, const QString& text = {})
    {
        return [this, status, text](TServerMethods1Client&, QString& djid) {
            ++sent;
            U_Public::Result_Str = text;
            djid = QStringLiteral("XS1");
            return status;
        };
    }

    QTemporaryDir settings;
    std::unique_ptr<testkit::TestServer> ts;
    PostingRoad road;
    QStringList steps;
    int sent = 0;
};

void addSerial(tp::ClientDataSet& lines, const QString& ch)
{
    if (!lines.Active()) tp::doc::declare(lines, tp::doc::lineFields());
    lines.Append();
    lines.FieldByName("P_ID").setAsString("P001");
    lines.FieldByName("ch").setAsString(ch);
    lines.Post();
}

} // namespace

TEST_P(Road, TheSheetKeepsItsKeyUntilItIsPostedAndTheNextSheetGetsANewOne)
{
    tp::MessageRecorder rec;
    const QString key = road.key();
    EXPECT_FALSE(key.isEmpty());

    // refused: the server's message behind the road's prefix, and nothing else happens
    EXPECT_FALSE(road.post(answering(-1, QStringLiteral("商品数量不足！")), true));
    EXPECT_EQ(rec.texts(), QStringList{"服务器返回提示：商品数量不足！"});
    EXPECT_EQ(road.key(), key);
    EXPECT_TRUE(steps.isEmpty());

    // posted, but the answer was lost: a local failure, and the same key for the retry
    rec.clear();
    {
        shelltest::LoseAnswers lose;
        EXPECT_FALSE(road.post(answering(0), true));
    }
    EXPECT_EQ(rec.texts(), QStringList{"本地提示：\r连接服务器失败！"});
    EXPECT_EQ(road.key(), key);
    EXPECT_TRUE(steps.isEmpty());

    // the retry is answered: print (asked for), the window's step, the next sheet, a new key
    rec.clear();
    QString djid;
    EXPECT_TRUE(road.post(answering(0), true, {}, &djid));
    EXPECT_TRUE(rec.texts().isEmpty()) << rec.texts().join('|').toStdString();
    EXPECT_EQ(djid, "XS1");
    EXPECT_EQ(steps, (QStringList{"print XS1", "after XS1", "next"}));
    const QString next = road.key();
    EXPECT_NE(next, key);
    EXPECT_EQ(sent, 3);

    // without "print after save" nothing is printed; a new sheet without a posting renews the key too
    steps.clear();
    EXPECT_TRUE(road.post(answering(0), false));
    EXPECT_EQ(steps, (QStringList{"after XS1", "next"}));
    EXPECT_NE(road.key(), next);
    const QString before = road.key();
    road.newSheet();
    EXPECT_NE(road.key(), before);

    // a dialog that ends with its posting has no next sheet and keeps its key
    road.nextSheet = nullptr;
    steps.clear();
    const QString last = road.key();
    EXPECT_TRUE(road.post(answering(0), false));
    EXPECT_EQ(steps, QStringList{"after XS1"});
    EXPECT_EQ(road.key(), last);
}

TEST_P(Road, AWindowNamesWhichStatusesArePostedAndThePrefixOfEachRefusal)
{
    road.postedStatus = [](int status) { return status != -1 && status != 1; };
    road.refusalPrefixFor = [](int status) {
        return status == 1 ? QStringLiteral("以下串号数据库中已经存在：") : QStringLiteral("服务器返回提示！");
    };
    struct Case {
        int status;
        bool posted;
        const char* message; // nullptr: no box
    };
    const Case cases[] = {
        {0, true, nullptr},
        {2, true, nullptr},
        {1, false, "以下串号数据库中已经存在：SN1"},
        {-1, false, "服务器返回提示！SN1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        tp::MessageRecorder rec;
        steps.clear();
        const QString key = road.key();
        EXPECT_EQ(road.post(answering(c.status, QStringLiteral("SN1")), false), c.posted);
        EXPECT_EQ(rec.texts(), c.message ? QStringList{QString::fromUtf8(c.message)} : QStringList{});
        EXPECT_EQ(road.key() != key, c.posted);
        EXPECT_EQ(steps.contains("next"), c.posted);
    }
}

TEST_P(Road, ARepeatedSerialStopsThePostingBeforeTheServer)
{
    struct Case {
        const char* name;
        QStringList first, second; // the lists' serials; an empty second: one list
        const char* repeated;      // nullptr: posted
    };
    const Case cases[] = {
        {"one list, one repeat", {"SN1", "SN2", "SN1"}, {}, "SN1"},
        {"the last repeat is named", {"SN1", "SN2", "SN1", "SN2"}, {}, "SN2"},
        {"empty serials never repeat", {"", "SN1", ""}, {}, nullptr},
        {"a serial may stand once in each list", {"SN1"}, {"SN1"}, nullptr},
        {"the last list is read first", {"SN1", "SN1"}, {"SN2", "SN2"}, "SN2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tp::ClientDataSet first, second;
        for (const QString& ch : c.first) addSerial(first, ch);
        for (const QString& ch : c.second) addSerial(second, ch);
        QList<tp::ClientDataSet*> lists{&first};
        if (!c.second.isEmpty()) lists << &second;
        tp::MessageRecorder rec;
        sent = 0;
        const QString key = road.key();
        EXPECT_EQ(road.post(answering(0), false, lists), !c.repeated);
        if (c.repeated) {
            EXPECT_EQ(rec.texts(), QStringList{"本地提示：\r下列串号重复输入：" + QString::fromUtf8(c.repeated)});
            EXPECT_EQ(sent, 0) << "nothing reaches the server";
            EXPECT_EQ(road.key(), key);
        } else {
            EXPECT_TRUE(rec.texts().isEmpty()) << rec.texts().join('|').toStdString();
            EXPECT_EQ(sent, 1);
        }
    }
}

TEST_P(Road, ALocalFailureWhileBuildingThePacketsKeepsTheSheet)
{
    tp::MessageRecorder rec;
    const QString key = road.key();
    EXPECT_FALSE(road.post([](TServerMethods1Client&, QString&) -> int { throw tp::Exception(QStringLiteral("字段不存在")); }, true));
    EXPECT_EQ(rec.texts(), QStringList{"本地提示：\r字段不存在"});
    EXPECT_EQ(road.key(), key);
    EXPECT_TRUE(steps.isEmpty());
    // a server that cannot be reached: the same
    rec.clear();
    ts->server().stop();
    EXPECT_FALSE(road.post(answering(0), true));
    EXPECT_EQ(rec.texts(), QStringList{"本地提示：\r连接服务器失败！"});
    EXPECT_EQ(road.key(), key);
    EXPECT_EQ(sent, 0);
}

INSTANTIATE_TEST_SUITE_P(Engines, Road, ::testing::ValuesIn(testkit::testEngines()));
