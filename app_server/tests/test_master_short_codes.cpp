// Pinyin short codes the server derives for the records whose dialogs send them empty.
#include "test_master_fixture.h"

using namespace mastertest;

namespace {

class MasterShortCodes : public MasterTest {};
INSTANTIATE_TEST_SUITE_P(Engines, MasterShortCodes, ::testing::ValuesIn(testkit::testEngines()));

using Save = int (*)(TServerMethods1Client& p, const QString& acc, QString& msg, const QString& id, const QString& name,
                     const QVariant& shortCode, int zt);

// One record kind: where it is stored, how its dialog sends the short code, and its save method
// with the packet fields that matter here.
struct Kind {
    const char* what;
    const char* table;
    const char* key;
    const char* shortColumn;
    QVariant sentEmpty;
    Save save;
};

const Kind kKinds[] = {
    {"goods", "PartBasic", "P_ID", "P_NameShort", QVariant(),
     [](TServerMethods1Client& p, const QString& acc, QString& msg, const QString& id, const QString& name, const QVariant& s, int zt) {
         return p.Update_Spxx(acc, msg, rec({{"P_ID", id}, {"P_Name", name}, {"P_NameShort", s}, {"P_Unit", "台"}}), zt);
     }},
    {"customer", "CustomerBasic", "C_ID", "C_NameShort", QString(""),
     [](TServerMethods1Client& p, const QString& acc, QString& msg, const QString& id, const QString& name, const QVariant& s, int zt) {
         return p.Update_Khxx(acc, msg, rec({{"C_ID", id}, {"C_Name", name}, {"C_NameShort", s}, {"U_Name", "admin"}}), zt);
     }},
    {"supplier", "ProvideBasic", "Provide_id", "Provide_NameShort", QString(""),
     [](TServerMethods1Client& p, const QString& acc, QString& msg, const QString& id, const QString& name, const QVariant& s, int zt) {
         return p.Update_Ghsxx(acc, msg, rec({{"Provide_id", id}, {"Provide_Name", name}, {"Provide_NameShort", s}, {"U_name", "admin"}}),
                               zt);
     }},
    {"employee", "PersonnelBasic", "Personnel_id", "Personnel_NameShort", QString(""),
     [](TServerMethods1Client& p, const QString& acc, QString& msg, const QString& id, const QString& name, const QVariant& s, int zt) {
         return p.Update_ygxx(acc, msg, rec({{"Personnel_id", id}, {"Personnel_Name", name}, {"Personnel_NameShort", s}}), zt);
     }},
    {"member", "Member", "M_ID", "M_NameShort", QString(""),
     [](TServerMethods1Client& p, const QString& acc, QString& msg, const QString& id, const QString& name, const QVariant& s, int zt) {
         return p.Update_hyxx(acc, msg, rec({{"M_ID", id}, {"M_Name", name}, {"M_NameShort", s}, {"u_name", "admin"}}), zt);
     }},
};

} // namespace

TEST_P(MasterShortCodes, DerivedFromTheNameWhenSentEmpty)
{
    for (const Kind& k : kKinds) {
        SCOPED_TRACE(k.what);
        auto save = [&](const QString& id, const QString& name, const QVariant& s, int zt) {
            QString msg;
            EXPECT_EQ(k.save(p(), acc(), msg, id, name, s, zt), 0) << msg.toStdString();
        };
        auto stored = [&](const QString& id) {
            return ts->query(QString("select %1 from %2 where %3='%4'").arg(k.shortColumn, k.table, k.key, id)).cell(0, 0).toString();
        };
        // a new record as the dialog sends it: the initials of the name, other characters as they are
        save("S1", "华为手机Mate 60", k.sentEmpty, 0);
        EXPECT_EQ(stored("S1"), "hwsjMate 60");
        // a code the operator typed is kept as sent
        save("S2", "小米", QString("XM-1"), 0);
        EXPECT_EQ(stored("S2"), "XM-1");
        // an edit that sends it empty keeps the stored code
        save("S2", "小米手机", k.sentEmpty, 1);
        EXPECT_EQ(stored("S2"), "XM-1");
        // a record without a code on file gets the code of its new name on the next edit
        ts->exec(QString("update %1 set %2='' where %3='S1'").arg(k.table, k.shortColumn, k.key));
        save("S1", "荣耀平板", k.sentEmpty, 1);
        EXPECT_EQ(stored("S1"), "rypb");
    }
}
