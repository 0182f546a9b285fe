// Every method the server serves names its right, and a server whose rights table misses one does
// not start. The party methods stay open for the pickers, but an opening balance set or changed
// through them needs the opening balances' item.
#include "test_master_fixture.h"
#include "app_server/Call.h"
#include "app_server/OperatorRights.h"
#include "app_server/PasswordHash.h"
#include "protocol/Exception.h"
#include "protocol/Rights.h"
#include <gtest/gtest.h>

using namespace mastertest;

namespace {

const QString kRefused = QStringLiteral("您没有权限操作该功能！");

} // namespace

TEST(MethodRights, EveryServedMethodNamesItsRight)
{
    EXPECT_NO_THROW(srv::rights::requireEveryMethodNamed(srv::MethodRegistry::instance()));
    // an open method says why
    for (const auto& [method, why] : srv::rights::openMethods()) EXPECT_FALSE(why.trimmed().isEmpty()) << method.toStdString();
    // one more served method, of the method table but without a row: refused, by its name
    srv::MethodRegistry more = srv::MethodRegistry::instance();
    more.add("Print_Cgdd", [](srv::Call&) { return tp::Value(qint32(0)); }, srv::Tx::Read);
    try {
        srv::rights::requireEveryMethodNamed(more);
        ADD_FAILURE() << "a served method without a rights row was let through";
    } catch (const tp::Exception& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("Print_Cgdd"))) << e.message().toStdString();
        EXPECT_EQ(e.message().count(QStringLiteral("without a rights row")), 1) << e.message().toStdString();
    }
}

namespace {

// A customer or a supplier as its dialog sends it: a new one carries its opening balance in both
// fields, a change sends neither (the box is disabled then).
struct PartySide {
    const char* what;
    const char* table;
    const char* key;
    const char* opening;
    const char* head;
    const char* headParty;
    QList<Cell> (*record)(const QString& id, const QString& name, const QVariant& opening);
    int (*send)(TServerMethods1Client& p, const QString& acc, QString& msg, const tp::OleVariant& r, qint32 zt);
};

QList<Cell> customerRecord(const QString& id, const QString& name, const QVariant& opening)
{
    return {{"C_ID", id},           {"C_Name", name},         {"C_NameShort", ""},        {"C_Type", "00000001"},
            {"C_Linkman", ""},      {"C_Tel", ""},            {"C_Address", ""},          {"C_Stop", false},
            {"C_Money", opening},   {"C_BZ", ""},             {"Customer_Qcje", opening}, {"xszk", 1.0},
            {"C_Personnel_Name", ""}, {"mr", false},          {"mrsj", 0},                {"U_Name", "小周"},
            {"C_Xyed", 0.0}};
}

QList<Cell> supplierRecord(const QString& id, const QString& name, const QVariant& opening)
{
    return {{"Provide_id", id},       {"Provide_Name", name},  {"Provide_NameShort", ""}, {"Provide_Linkman", ""},
            {"Provide_Tel", ""},      {"Provide_Address", ""}, {"Provide_Money", opening}, {"Provide_BZ", ""},
            {"Provide_Stop", false},  {"Provide_Qcje", opening}, {"mr", false},           {"P_Type", "00000001"},
            {"U_name", "小周"}};
}

const PartySide kCustomers{"customer", "CustomerBasic", "C_ID", "Customer_Qcje", "PJ_CK", "C_id", customerRecord,
                           [](TServerMethods1Client& p, const QString& acc, QString& msg, const tp::OleVariant& r, qint32 zt) {
                               return p.Update_Khxx(acc, msg, r, zt);
                           }};
const PartySide kSuppliers{"supplier", "ProvideBasic", "Provide_id", "Provide_Qcje", "PJ_RK", "Provide_id", supplierRecord,
                           [](TServerMethods1Client& p, const QString& acc, QString& msg, const tp::OleVariant& r, qint32 zt) {
                               return p.Update_Ghsxx(acc, msg, r, zt);
                           }};

class OpeningBalances : public MasterTest {
protected:
    void SetUp() override
    {
        MasterTest::SetUp();
        QStringList columns{QStringLiteral("id"), QStringLiteral("U_Name"), QStringLiteral("U_Pass"), QStringLiteral("U_Ht"),
                            QStringLiteral("U_Qt")};
        QStringList values{QStringLiteral("'97'"), QStringLiteral("'小周'"),
                           "'" + srv::PasswordHash::make(QStringLiteral("pw"), 1000) + "'", QStringLiteral("1"), QStringLiteral("0")};
        for (const tp::Rights::Group& g : tp::Rights::catalogue()) {
            columns << QString(g.column);
            values << "'" + tp::Rights::none(g) + "'";
        }
        ts->exec(QStringLiteral("insert into Users (%1) values (%2)").arg(columns.join(u','), values.join(u',')));
        conn = ts->connect(QStringLiteral("tavrix-CLERK"));
        clerk = std::make_unique<TServerMethods1Client>(conn.get());
        QString msg;
        tp::OleVariant row;
        ASSERT_EQ(clerk->Yz_use(acc(), QStringLiteral("小周"), QStringLiteral("pw"), msg, row), 0) << msg.toStdString();
        ASSERT_EQ(clerk->czydl(acc(), msg, QStringLiteral("小周"), QStringLiteral("tavrix-CLERK"), 50), 0) << msg.toStdString();
    }
    // The clerk holds the opening balances' item, or no item at all.
    void holdOpeningBalances(bool held)
    {
        QString setup = tp::Rights::none(*tp::Rights::groupOf(QStringLiteral("U_Setup")));
        if (held) setup[tp::Rights::OpeningBalances.item - 1] = u'1';
        ts->exec(QStringLiteral("update Users set U_Setup = '%1' where U_Name = '小周'").arg(setup));
    }
    double opening(const PartySide& s, const QString& id)
    {
        return num(ts->query(QStringLiteral("select %1 from %2 where %3 = '%4'").arg(s.opening, s.table, s.key, id)).cell(0, 0));
    }
    qint64 parties(const PartySide& s, const QString& id)
    {
        return count(*ts, QStringLiteral("select count(*) from %1 where %2 = '%3'").arg(s.table, s.key, id));
    }
    qint64 heads(const PartySide& s, const QString& id)
    {
        return count(*ts, QStringLiteral("select count(*) from %1 where %2 = '%3'").arg(s.head, s.headParty, id));
    }
    std::unique_ptr<tp::DSConnection> conn;
    std::unique_ptr<TServerMethods1Client> clerk;
};
INSTANTIATE_TEST_SUITE_P(Engines, OpeningBalances, ::testing::ValuesIn(testkit::testEngines()));

} // namespace

// The clerk adds and changes parties as the pickers do; an opening balance of his own making is
// refused with nothing written unless he holds the item; a value sent unchanged passes.
TEST_P(OpeningBalances, OnlyTheOpeningBalancesItemSetsOrChangesOne)
{
    const QVariant none; // the change dialog leaves both fields out
    struct Case {
        const char* what;
        const char* id;   // E1 is on file with an opening balance of 500, made by admin
        QVariant sent;
        int zt;
        bool held;
        bool done;
        double openingAfter;
    };
    const Case cases[] = {
        {"new with a balance", "N1", cur(800), 0, false, false, 0},
        {"new with a balance, item held", "N2", cur(800), 0, true, true, 800},
        {"new without a balance", "N3", cur(0), 0, false, true, 0},
        {"new with a negative balance", "N4", cur(-300), 0, false, false, 0},
        {"renamed, balance left out", "E1", none, 1, false, true, 500},
        {"renamed, the same balance sent", "E1", cur(500), 1, false, true, 500},
        {"balance changed", "E1", cur(900), 1, false, false, 500},
        {"balance cleared", "E1", cur(0), 1, false, false, 500},
        {"balance changed, item held", "E1", cur(900), 1, true, true, 900},
    };
    for (const PartySide* s : {&kCustomers, &kSuppliers}) {
        QString msg;
        ASSERT_EQ(s->send(p(), acc(), msg, rec(s->record("E1", "原名", cur(500))), 0), 0) << msg.toStdString();
        for (const Case& c : cases) {
            const std::string what = std::string(s->what) + ": " + c.what;
            const QString id = QString::fromLatin1(c.id);
            const bool existed = parties(*s, id) > 0;
            const qint64 headsBefore = heads(*s, id);
            holdOpeningBalances(c.held);
            const int rc = s->send(*clerk, acc(), msg, rec(s->record(id, QStringLiteral("新名"), c.sent)), c.zt);
            EXPECT_EQ(rc == 0, c.done) << what << ": " << msg.toStdString();
            if (!c.done) {
                EXPECT_EQ(msg, kRefused) << what;
                EXPECT_EQ(parties(*s, id), existed ? 1 : 0) << what;
                EXPECT_EQ(heads(*s, id), headsBefore) << what;
            } else {
                EXPECT_EQ(parties(*s, id), 1) << what;
            }
            if (parties(*s, id)) EXPECT_DOUBLE_EQ(opening(*s, id), c.openingAfter) << what;
        }
        // the name changed, the balance's head stands as the item's holder left it
        EXPECT_EQ(ts->query(QStringLiteral("select %1 from %2 where %3 = 'E1'").arg(s == &kCustomers ? "C_Name" : "Provide_Name", s->table, s->key))
                      .cell(0, 0).toString(), QStringLiteral("新名")) << s->what;
        EXPECT_EQ(heads(*s, QStringLiteral("E1")), 1) << s->what;
    }
}
