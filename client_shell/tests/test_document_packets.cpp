// The document packets as they travel: layouts, header builders, the serial rule and the rounding
// of line amounts.
#include "client_shell/documents/DocumentPackets.h"
#include "server_access/ClientDataSet.h"

#include <gtest/gtest.h>

using namespace tp::doc;
using tp::ClientDataSet;
using tp::Currency;
using tp::FieldType;

namespace {

// "name:type[:size]" of each field, in order.
QString describe(const QList<tp::FieldDef>& fields)
{
    // Joining in field order makes a moved, renamed or retyped field differ from the expected
    // text. Names keep their case, so ghs_id and Ghs_id count as different.
    QStringList out;
    for (const tp::FieldDef& f : fields) {
        QString t;
        switch (f.type) {
        case FieldType::String: t = QStringLiteral("s%1").arg(f.size); break;
        case FieldType::Float: t = QStringLiteral("f"); break;
        case FieldType::Currency: t = QStringLiteral("m"); break;
        case FieldType::Integer: t = QStringLiteral("i"); break;
        case FieldType::Boolean: t = QStringLiteral("b"); break;
        // A type not listed above becomes "?", which no expected layout contains, so it shows up
        // as a mismatch.
        default: t = QStringLiteral("?"); break;
        }
        out << f.name + u':' + t;
    }
    return out.join(u' ');
}

// The three texts come out as U_name, Chain_ID and u_id, in that order.
const Operator kOp{QStringLiteral("张三"), QStringLiteral("0001"), QStringLiteral("02")};
// A fixed time with seconds, so the temporary header can show that it cuts to the minute: 14:07:33
// becomes 14:07.
const QDateTime kNow(QDate(2026, 3, 5), QTime(14, 7, 33));

// The data set must be declared first. zje is passed in rather than worked out, so a test can
// supply an amount the header builders have to replace, such as 270 for a serial line typed as 3.
void addLine(ClientDataSet& lines, const QString& ch, double dj, double sl, double dzl, double zje)
{
    lines.Append();
    lines.FieldByName("P_ID").setAsString("P1");
    lines.FieldByName("ch").setAsString(ch);
    lines.FieldByName("dj").setAsFloat(dj);
    lines.FieldByName("sl").setAsFloat(sl);
    lines.FieldByName("dzl").setAsFloat(dzl);
    lines.FieldByName("zje").setAsFloat(zje);
    lines.Post();
}

// Leaves arrears of 1000 - 600 - 50 = 350. repayTicked, tempId, orderId and returnOf stay as
// DocHeader makes them; the tests that depend on them set them on their own copy.
DocHeader saleHeader()
{
    DocHeader h;
    h.partyId = "K001";
    h.partyName = "华强通讯";
    h.date = QDate(2026, 3, 5);
    h.warehouse = "总仓";
    h.handler = "李四";
    h.settlement = "现金";
    h.remark = "备注";
    h.invoiceNo = "FP9";
    h.due = Currency::fromInt(1000);
    h.paid = Currency::fromInt(600);
    h.discount = Currency::fromInt(50);
    h.repayDate = QDate(2026, 4, 5);
    h.clientKey = "6f1c0b0e-5d55-4a59-9a4f-1f2e3d4c5b6a";
    return h;
}

} // namespace

// The four posted headers agree up to InvoiceNO and differ only after it: a sale adds
// HK_Date_Time, the two returns TH_ID, a purchase nothing, and all four end with Client_Key. The
// temporary header has no amount fields, and the order header carries yfje as currency where the
// posted ones use float.
TEST(DocumentPackets, LayoutsInTheServersOrderAndTypes)
{
    const struct {
        const char* name;
        QList<tp::FieldDef> fields;
        const char* want;
    } cases[] = {
        {"lines", lineFields(),
         "P_ID:s50 P_Name:s50 ys:s50 ch:s50 T_P_Unit:s20 pz:s100 dj:f sl:f zje:f bz:s150 dzl:f p_gn:s50 Kc_SP:i"},
        {"sale header", postedHeaderFields(DocKind::Sale),
         "ghs_id:s20 Ghs_Name:s200 rq:s20 ckmc:s50 ygmc:s50 fkfs:s50 bz:s200 U_name:s20 Chain_ID:s20 u_id:s20 old_id:s20 "
         "yfje:f sfje:f yhje:f yfk:f Print:b DD_ID:s20 zt:i InvoiceNO:s50 HK_Date_Time:s20 Client_Key:s64"},
        {"return header", postedHeaderFields(DocKind::Return),
         "ghs_id:s20 Ghs_Name:s200 rq:s20 ckmc:s50 ygmc:s50 fkfs:s50 bz:s200 U_name:s20 Chain_ID:s20 u_id:s20 old_id:s20 "
         "yfje:f sfje:f yhje:f yfk:f Print:b DD_ID:s20 zt:i InvoiceNO:s50 TH_ID:s20 Client_Key:s64"},
        {"purchase receipt header", postedHeaderFields(DocKind::Purchase),
         "ghs_id:s20 Ghs_Name:s200 rq:s20 ckmc:s50 ygmc:s50 fkfs:s50 bz:s200 U_name:s20 Chain_ID:s20 u_id:s20 old_id:s20 "
         "yfje:f sfje:f yhje:f yfk:f Print:b DD_ID:s20 zt:i InvoiceNO:s50 Client_Key:s64"},
        {"purchase return header", postedHeaderFields(DocKind::PurchaseReturn),
         "ghs_id:s20 Ghs_Name:s200 rq:s20 ckmc:s50 ygmc:s50 fkfs:s50 bz:s200 U_name:s20 Chain_ID:s20 u_id:s20 old_id:s20 "
         "yfje:f sfje:f yhje:f yfk:f Print:b DD_ID:s20 zt:i InvoiceNO:s50 TH_ID:s20 Client_Key:s64"},
        {"temporary header", tempHeaderFields(),
         "Ghs_id:s20 Ghs_Name:s200 rq:s20 ckmc:s50 ygmc:s50 fkfs:s50 bz:s200 U_name:s20 Chain_ID:s20 u_id:s20 Print:b "
         "DD_ID:s20 zt:i old_id:s20"},
        {"order header", orderHeaderFields(),
         "Ghs_id:s20 Ghs_Name:s200 rq:s20 ckmc:s50 ygmc:s50 fkfs:s50 bz:s200 U_name:s20 Chain_ID:s20 u_id:s20 old_id:s20 "
         "Print:b JhRQ:s20 yfje:m Client_Key:s64"},
        {"reverse request", reverseRequestFields(), "id:s20 Dj_zt:i W_Name:s50 u_name:s20 YF_je:m bz:s200"},
    };
    for (const auto& c : cases) EXPECT_EQ(describe(c.fields), QString::fromLatin1(c.want)) << c.name;
}

TEST(DocumentPackets, PostedSaleHeader)
{
    ClientDataSet header, lines;
    // The line set needs its fields even with no line in it, because InsertData also goes through
    // lines to apply the serial rule.
    declare(lines, lineFields());
    DocHeader h = saleHeader();
    InsertData(2, DocKind::Sale, h, header, lines, kOp, kNow);
    const tp::DataPacket p = header.ToPacket();
    ASSERT_EQ(p.rowCount(), 1);
    EXPECT_EQ(p.fields, postedHeaderFields(DocKind::Sale));
    EXPECT_EQ(p.value(0, "ghs_id").toString(), "K001");
    EXPECT_EQ(p.value(0, "Ghs_Name").toString(), "华强通讯");
    EXPECT_EQ(p.value(0, "rq").toString(), "2026-03-05");
    EXPECT_EQ(p.value(0, "ckmc").toString(), "总仓");
    EXPECT_EQ(p.value(0, "U_name").toString(), "张三");
    EXPECT_EQ(p.value(0, "Chain_ID").toString(), "0001");
    EXPECT_EQ(p.value(0, "u_id").toString(), "02");
    EXPECT_EQ(p.value(0, "yfje").toDouble(), 1000);
    EXPECT_EQ(p.value(0, "sfje").toDouble(), 600);
    EXPECT_EQ(p.value(0, "yhje").toDouble(), 50);
    EXPECT_EQ(p.value(0, "yfk").toDouble(), 0);
    EXPECT_EQ(p.value(0, "Print").toBool(), false);
    EXPECT_FALSE(p.value(0, "DD_ID").isValid()) << "DD_ID is not set on a posted header";
    EXPECT_FALSE(p.value(0, "zt").isValid()) << "zt is not set on a posted header";
    EXPECT_EQ(p.value(0, "InvoiceNO").toString(), "FP9");
    EXPECT_EQ(p.value(0, "Client_Key").toString(), h.clientKey);
}

// The date needs both the tick and arrears other than 0, where arrears are due less paid and
// discount: 1000 - 950 - 50 = 0 gives no date, while 1000 - 1200 - 50 = -250 gives one.
TEST(DocumentPackets, RepaymentDateOnlyWithTickAndArrears)
{
    const struct {
        bool ticked;
        int paid; // due 1000, discount 50
        const char* want;
    } cases[] = {
        {false, 600, ""},           // not ticked
        {true, 950, ""},            // arrears exactly 0
        {true, 600, "2026-04-05"},  // arrears 350
        {true, 1200, "2026-04-05"}, // negative arrears
    };
    for (const auto& c : cases) {
        ClientDataSet header, lines;
        declare(lines, lineFields());
        DocHeader h = saleHeader();
        h.repayTicked = c.ticked;
        h.paid = Currency::fromInt(c.paid);
        InsertData(2, DocKind::Sale, h, header, lines, kOp, kNow);
        // The variant is taken instead of the text, because a null field could not be told from an
        // empty one by its text.
        const QVariant v = header.FieldByName("HK_Date_Time").Value();
        EXPECT_TRUE(v.isValid()) << "empty text, not null";
        EXPECT_EQ(v.toString(), QString::fromLatin1(c.want)) << c.ticked << ' ' << c.paid;
    }
}

// old_id is the temporary document if there is one, otherwise the order of a sale or purchase; the
// document a return refers to does not go there. DD_ID is set only in mode 1: to the order, for
// Return to the returned document, and for PurchaseReturn to empty text.
TEST(DocumentPackets, WhatEachHeaderReplaces)
{
    const struct {
        DocKind kind;
        int mode;
        const char* temp;
        const char* order; // sale, receipt: the order; returns: TH_ID
        const char* oldId;
        const char* ddId;  // null where not set
    } cases[] = {
        {DocKind::Sale, 2, "LD1", "", "LD1", nullptr},
        {DocKind::Sale, 2, "", "XD7", "XD7", nullptr},
        {DocKind::Sale, 2, "LD1", "XD7", "LD1", nullptr},
        {DocKind::Sale, 2, "", "", "", nullptr},
        {DocKind::Return, 2, "", "CK3", "", nullptr},
        {DocKind::Return, 2, "LD2", "CK3", "LD2", nullptr},
        {DocKind::Sale, 1, "LD1", "XD7", "LD1", "XD7"},
        {DocKind::Sale, 1, "", "", "", ""},
        {DocKind::Return, 1, "LD2", "CK3", "LD2", "CK3"},
        {DocKind::Purchase, 2, "", "CD4", "CD4", nullptr},
        {DocKind::Purchase, 2, "LD3", "CD4", "LD3", nullptr},
        {DocKind::Purchase, 1, "LD3", "CD4", "LD3", "CD4"},
        {DocKind::PurchaseReturn, 2, "LD4", "RK5", "LD4", nullptr},
        {DocKind::PurchaseReturn, 1, "LD4", "RK5", "LD4", ""}, // the receipt is not kept
    };
    for (const auto& c : cases) {
        ClientDataSet header, lines;
        declare(lines, lineFields());
        DocHeader h = saleHeader();
        h.tempId = QString::fromLatin1(c.temp);
        // The table has one column for both references; the kind decides which header field
        // receives it, and the other is left alone.
        const bool ordered = c.kind == DocKind::Sale || c.kind == DocKind::Purchase;
        (ordered ? h.orderId : h.returnOf) = QString::fromLatin1(c.order);
        InsertData(c.mode, c.kind, h, header, lines, kOp, kNow);
        const QString what = QStringLiteral("kind %1 mode %2 temp %3 order %4").arg(int(c.kind)).arg(c.mode).arg(c.temp, c.order);
        EXPECT_EQ(header.FieldByName("old_id").AsString(), QString::fromLatin1(c.oldId)) << qPrintable(what);
        // A null ddId expects a null field, while "" expects a field that was set to empty text.
        if (c.ddId) EXPECT_EQ(header.FieldByName("DD_ID").AsString(), QString::fromLatin1(c.ddId)) << qPrintable(what);
        else EXPECT_TRUE(header.FieldByName("DD_ID").IsNull()) << qPrintable(what);
        // TH_ID is looked up only here because, of the layouts used, just the posted headers of
        // the two returns have it.
        if (!ordered && c.mode == 2) {
            EXPECT_EQ(header.FieldByName("TH_ID").AsString(), QString::fromLatin1(c.order)) << qPrintable(what);
            EXPECT_EQ(header.FieldByName("yfk").AsFloat(), 0);
        }
    }
}

// Mode 1 gives the same layout for the four kinds, and the amounts in saleHeader() have no field
// to go to. Unlike the posted header, rq here carries the time.
TEST(DocumentPackets, TemporaryHeaderKeepsNoAmounts)
{
    for (DocKind k : {DocKind::Sale, DocKind::Return, DocKind::Purchase, DocKind::PurchaseReturn}) {
        ClientDataSet header, lines;
        declare(lines, lineFields());
        InsertData(1, k, saleHeader(), header, lines, kOp, kNow);
        const tp::DataPacket p = header.ToPacket();
        EXPECT_EQ(p.fields, tempHeaderFields());
        ASSERT_EQ(p.rowCount(), 1);
        EXPECT_EQ(p.value(0, "rq").toString(), "2026-03-05 14:07");
        EXPECT_EQ(p.value(0, "zt").toLongLong(), tempKind(k));
        // Comparing with tempKind() alone would still pass if its numbers shifted, so they are
        // pinned here as literals.
        EXPECT_EQ(tempKind(k), k == DocKind::Sale ? 4 : k == DocKind::Return ? 5 : k == DocKind::Purchase ? 2 : 3);
        EXPECT_EQ(p.value(0, "Ghs_id").toString(), "K001");
        EXPECT_EQ(p.value(0, "Print").toBool(), false);
    }
}

// A line with a serial number in ch counts as one piece: sl becomes 1 and zje is worked out again,
// 100 × 1 × 0.9 = 90 in place of 270. A line without one keeps both values. The builders write
// this into lines itself, so the caller's data set changes.
TEST(DocumentPackets, EveryHeaderAppliesTheSerialRule)
{
    for (int mode : {1, 2, 3}) { // 3: the order header
        ClientDataSet header, lines;
        declare(lines, lineFields());
        addLine(lines, "SN1", 100, 3, 0.9, 270); // typed as 3
        addLine(lines, "", 10, 4, 1, 40);        // by quantity: kept
        addLine(lines, "SN2", 1.0001, 2, 0.5, 1.0001);
        // The middle of three rows, so a builder that walks the lines without returning to where
        // it started is noticed.
        lines.setRecNo(2);
        if (mode == 3) {
            OrderHeader o;
            o.deposit = Currency::fromDouble(12.34567);
            o.clientKey = QStringLiteral("key-1");
            buildOrderHeader(o, header, lines, kOp, kNow);
            EXPECT_EQ(header.FieldByName("yfje").AsCurrency(), Currency::fromRaw(123457));
            EXPECT_EQ(header.FieldByName("Client_Key").AsString(), "key-1");
        } else {
            InsertData(mode, DocKind::Sale, saleHeader(), header, lines, kOp, kNow);
        }
        EXPECT_EQ(lines.RecNo(), 2) << "the current line stays current";
        const double want[][2] = {{1, 90}, {4, 40}, {1, 0.5}}; // 1.0001 × 0.5 = 0.50005: half to even
        // This moves the current line, so it has to come after the RecNo() check.
        lines.First();
        for (const auto& w : want) {
            EXPECT_EQ(lines.FieldByName("sl").AsFloat(), w[0]) << mode;
            EXPECT_DOUBLE_EQ(lines.FieldByName("zje").AsFloat(), w[1]) << mode;
            lines.Next();
        }
    }
}

// raw counts ten-thousandths: 33.33 × 0.85 = 28.3305 is 283305. The factors are taken to four
// decimals first, and the product is then rounded with a tie going to the even last digit.
TEST(DocumentPackets, LineAmountRoundsHalvesToEven)
{
    const struct {
        double dj, sl, dzl;
        qint64 raw;
    } cases[] = {
        {1.0001, 1, 0.5, 5000},     // 0.50005 -> 0.5000
        {1.0003, 1, 0.5, 5002},     // 0.50015 -> 0.5002
        {-1.0001, 1, 0.5, -5000},   // negative half
        {33.33, 1, 0.85, 283305},   // exact
        {0.33333, 3, 1, 9999},      // factors to four decimals first: 0.3333 × 3
        {19.99, 3, 0.955, 572714},  // 57.27135 -> 57.2714 (odd 3 rounds up)
        {2.5, 0.00005, 1, 2},       // quantity taken to 0.0001; 0.00025 -> 0.0002
    };
    for (const auto& c : cases) EXPECT_EQ(lineAmount(c.dj, c.sl, c.dzl).raw(), c.raw) << c.dj << " " << c.sl << " " << c.dzl;
    // These decimals have no exact double, so the ties expected here are decimal ones. In
    // ten-thousandths, 2.5 goes to 2, 3.5 to 4 and -27183.5 to -27184.
    EXPECT_EQ(roundHalfEven4(0.00025).raw(), 2);
    EXPECT_EQ(roundHalfEven4(0.00035).raw(), 4);
    EXPECT_EQ(roundHalfEven4(-2.71835).raw(), -27184);
}

// The arguments follow the order of the request's fields except the last two, where the remark
// comes before the user name. The amount is compared as Currency, the type its field declares, not
// as a double.
TEST(DocumentPackets, ReverseRequest)
{
    ClientDataSet req;
    buildReverseRequest(req, "CK2026030500001", 1, "总仓", Currency::fromDouble(1234.5), ReversePostingText, "张三");
    const tp::DataPacket p = req.ToPacket();
    ASSERT_EQ(p.rowCount(), 1);
    EXPECT_EQ(p.value(0, "id").toString(), "CK2026030500001");
    EXPECT_EQ(p.value(0, "Dj_zt").toLongLong(), 1);
    EXPECT_EQ(p.value(0, "W_Name").toString(), "总仓");
    EXPECT_EQ(p.value(0, "u_name").toString(), "张三");
    EXPECT_EQ(p.value(0, "YF_je").value<Currency>(), Currency::fromDouble(1234.5));
    EXPECT_EQ(p.value(0, "bz").toString(), "反结账");
}
