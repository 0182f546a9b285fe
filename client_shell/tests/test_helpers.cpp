// Dataset helpers and the serial-number checks of document lines.
#include "client_shell/U_Public_Helpers.h"
#include "test_server_session.h"
#include "server_access/U_Public_Net.h"
#include "client_shell/U_Public_Session.h"
#include "protocol/IniFile.h"
#include "support/TestServer.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QTemporaryDir>

using namespace U_Public;
using tp::ClientDataSet;
using tp::Currency;
using tp::FieldType;

namespace {

// One document line as the tests write it. It is a plain aggregate, so the braces in the tests
// fill it in the order ch, sl, dj, dzl, zje, and reordering the members would silently swap the
// numbers. The two amounts stay doubles here and become Currency only in lines().
struct Line {
    QString ch;
    double sl;
    double dj;
    double dzl;
    double zje;
};

// Rebuilds ds from nothing: old definitions go first, the five fields are defined, and only then
// is the dataset created and filled, one Append and Post per row. A test that needs a certain row
// afterwards moves the cursor itself.
void lines(ClientDataSet& ds, const QList<Line>& rows)
{
    ds.clearFieldDefs();
    ds.addFieldDef("ch", FieldType::String, 50);
    ds.addFieldDef("sl", FieldType::Float);
    ds.addFieldDef("dj", FieldType::Currency);
    ds.addFieldDef("dzl", FieldType::Float);
    ds.addFieldDef("zje", FieldType::Currency);
    ds.CreateDataSet();
    for (const Line& l : rows) {
        ds.Append();
        ds.FieldByName("ch").setAsString(l.ch);
        ds.FieldByName("sl").setAsFloat(l.sl);
        ds.FieldByName("dj").setAsCurrency(Currency::fromDouble(l.dj));
        ds.FieldByName("dzl").setAsFloat(l.dzl);
        ds.FieldByName("zje").setAsCurrency(Currency::fromDouble(l.zje));
        ds.Post();
    }
}

} // namespace

// A line with a serial number stands for one unit, so its sl becomes 1 and its zje is worked out
// again as dj × dzl. SN2 comes in with 3 and 270 and leaves with 1 and 100 × 0.9 = 90, and SN3 is
// raised from 0 to 1. The line with an empty ch keeps its 4 and 40.
TEST(SerialChecks, OneUnitPerSerialLineWithItsAmountAgain)
{
    ClientDataSet ds;
    lines(ds, {{"SN1", 1, 50, 1, 50}, {"SN2", 3, 100, 0.9, 270}, {"", 4, 10, 1, 40}, {"SN3", 0, 33.33, 0.85, 0}});
    yzCDS_Ch(ds);
    // The check walks the whole dataset and leaves the cursor past the last line, so First() is
    // needed before anything is read.
    EXPECT_TRUE(ds.Eof());
    ds.First();
    const struct {
        double sl;
        Currency zje;
    } want[] = {{1, Currency::fromInt(50)},
                {1, Currency::fromInt(90)},
                {4, Currency::fromInt(40)},
                {1, Currency::fromRaw(283305)}}; // 33.33 × 0.85 = 28.3305
    for (const auto& w : want) {
        EXPECT_EQ(ds.FieldByName("sl").AsFloat(), w.sl);
        EXPECT_EQ(ds.FieldByName("zje").AsCurrency(), w.zje);
        ds.Next();
    }
}

// PD_Chcf answers the repeated serial number, or an empty string when there is none. In X, Y, Y, X
// the Y repeats on the third line and the X on the fourth, so the later find, X, is the answer.
TEST(SerialChecks, RepeatedSerialNumbers)
{
    const struct {
        QStringList serials;
        QString repeat;
    } cases[] = {
        {{"A", "B", "A", "B"}, "B"}, // the last repeat found
        {{"A", "B", "C"}, ""},
        {{"", "", "A"}, ""}, // lines without serial numbers never repeat
        {{"A", "a"}, ""},    // serial numbers compare exactly
        {{"X", "Y", "Y", "X"}, "X"},
    };
    for (const auto& c : cases) {
        // Names the list of serial numbers in a failure message, as all cases share one
        // expectation.
        SCOPED_TRACE(qPrintable(c.serials.join(',')));
        QList<Line> rows;
        for (const QString& s : c.serials) rows.append({s, 1, 1, 1, 1});
        ClientDataSet ds;
        lines(ds, rows);
        EXPECT_EQ(PD_Chcf(ds), c.repeat);
    }
}

TEST(DataSetHelpers, FieldsCopyStreamAndPromotionPacket)
{
    ClientDataSet ds;
    lines(ds, {{"SN1", 2, 5, 1, 10}, {"SN2", 7, 5, 1, 35}});
    // The field was defined as "zje", so this also shows that the lookup ignores case.
    EXPECT_TRUE(FindCDSField(ds, "ZJE"));
    EXPECT_FALSE(FindCDSField(ds, "xz"));
    // The row chosen here matters below: both the integer read and CDS_Copy work on the current
    // record, hence the 7 and the single copied line SN2.
    ds.Last();
    EXPECT_EQ(GetCDSField_Integer(ds, "sl"), 7);
    // An unknown field reads as 0 and does not throw.
    EXPECT_EQ(GetCDSField_Integer(ds, "nosuch"), 0);

    ClientDataSet copy;
    // A definition the source lacks, to show that CDS_Copy replaces the target's fields instead of
    // adding to them.
    copy.addFieldDef("old", FieldType::Integer);
    CDS_Copy(ds, copy);
    EXPECT_EQ(copy.RecordCount(), 1);
    EXPECT_FALSE(FindCDSField(copy, "old"));
    EXPECT_EQ(copy.FieldDefs(), ds.FieldDefs());
    EXPECT_EQ(copy.FieldByName("ch").AsString(), "SN2");
    EXPECT_EQ(copy.FieldByName("zje").AsCurrency(), Currency::fromInt(35));

    QBuffer buf;
    buf.open(QIODevice::ReadWrite);
    // The write leaves the buffer's position at its end, where a plain read would return nothing.
    // The byte 0xFF cannot occur in UTF-8, so a detour through text would show up as changed
    // bytes.
    buf.write("\xFF\xD8picture");
    const tp::OleVariant v = StreamToVariant(buf); // read from the start whatever the position
    ASSERT_TRUE(v.isBytes());
    EXPECT_EQ(v.bytes(), QByteArray("\xFF\xD8picture"));

    ClientDataSet pltj;
    Create_CDS_Pltj(pltj);
    QStringList names;
    for (const tp::FieldDef& d : pltj.fields()) names << d.name;
    // The lists are compared in order, so moving a field in Create_CDS_Pltj fails here as surely
    // as dropping one.
    EXPECT_EQ(names, (QStringList{"dzl", "sptj", "tjje", "hytjje", "rq_zt", "rq1", "rq2", "rq3", "dxzk", "Chain_ID", "u_name",
                                  "P_RetailPrice", "P_Member_Price", "zsz_zt", "hydjyh", "hydjyh_splx", "lbtj",
                                  "P_Specifications", "p_id"}));
    EXPECT_EQ(pltj.FieldByName("rq1").Size(), 20);
    EXPECT_EQ(pltj.FieldByName("tjje").DataType(), FieldType::Currency);
    EXPECT_THROW(Create_CDS_Pltj(pltj), tp::Exception); // the fields are there already

    ClientDataSet choice;
    choice.addFieldDef("xz", FieldType::Boolean);
    choice.addFieldDef("ch", FieldType::String, 50);
    choice.addFieldDef("dj", FieldType::Float);
    choice.addFieldDef("ys", FieldType::String, 20);
    choice.addFieldDef("pz", FieldType::String, 50);
    choice.CreateDataSet();
    // The price goes in as Currency but lands in a Float field. 1999.5 has an exact binary form,
    // so the plain equality below holds.
    insertCH(choice, "SN9", "黑", Currency::fromDouble(1999.5), "64G");
    ASSERT_EQ(choice.RecordCount(), 1);
    EXPECT_FALSE(choice.FieldByName("xz").AsBoolean());
    EXPECT_EQ(choice.FieldByName("dj").AsFloat(), 1999.5);
    EXPECT_EQ(choice.FieldByName("pz").AsString(), "64G");
}

// Positions count from 1 and 0 means not found: in "a;b;c" the semicolons stand at 2 and 4, so
// asking for the second gives 4. Asking for the fifth also gives 4, while asking for none gives 0.
TEST(DataSetHelpers, PosExCountsOccurrences)
{
    const struct {
        QString sub, text;
        int times, pos;
    } cases[] = {
        {";", "a;b;c", 2, 4}, {";", "a;b;c", 1, 2}, {";", "a;b;c", 5, 4}, // fewer: the last one
        {";", "abc", 1, 0},   {";", ";;", 2, 2},    {";", "a;b", 0, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(PosEx(c.sub, c.text, c.times), c.pos) << qPrintable(c.text) << " " << c.times;
}

TEST(DataSetHelpers, ReportsGetTheCompanyRecord)
{
    C_Name = "某某通讯";
    C_Address = "中山路1号";
    C_PostalCode = "100000";
    C_Tel = "010-1";
    C_Fax = "010-2";
    C_Net = "www.example.cn";
    QMap<QString, QString> vars;
    // The report is represented by a callback that collects each name and value. The whole map is
    // compared afterwards, so a missing, extra or misspelt name fails the test.
    LoadReport([&](const QString& n, const QString& v) { vars.insert(n, v); });
    const QMap<QString, QString> want{{"单位名称", "某某通讯"},   {"单位地址", "中山路1号"}, {"邮政编码", "100000"},
                                      {"单位联系电话", "010-1"}, {"传真号码", "010-2"},    {"网址", "www.example.cn"}};
    EXPECT_EQ(vars, want);
}

TEST(SerialChecks, GoodsReceivedWithSerialNumbers)
{
    QTemporaryDir settings;
    testkit::TestServer ts;
    // Set before the connection is made and unset at the end, because the temporary directory is
    // deleted with this test and later tests must not inherit its path.
    qputenv("TP_SETTINGS_DIR", settings.path().toUtf8());
    shelltest::connectAsAdmin(ts);
    ts.exec("insert into StockChange (id, zt, P_ID, sl, ch, W_Name, Date_Time) values "
            "('RK1',2,'G1',1,'SN1','总仓','2024-01-01 10:00:00'), ('RK2',2,'G2',5,'','总仓','2024-01-01 10:00:00'), "
            "('QC1',1,'G3',1,'SN3','总仓','2024-01-01 10:00:00'), ('RK3',2,'O''1',1,'SN4','总仓','2024-01-01 10:00:00')");
    // Only a row with zt 2 and a serial number counts. G2 has zt 2 but an empty ch, G3 has a
    // serial but zt 1.
    EXPECT_TRUE(pd_CHjh("G1"));
    EXPECT_FALSE(pd_CHjh("G2")); // received by quantity only
    EXPECT_FALSE(pd_CHjh("G3")); // serials from the opening stock do not count
    // The quote in the goods code must reach the query as data; it is doubled in the insert above
    // for the same reason.
    EXPECT_TRUE(pd_CHjh("O'1"));
    qunsetenv("TP_SETTINGS_DIR");
}
