// Lines booked together write what booking them one by one writes: the same rows, lots, stock and
// cost of sales, and the same first refusal; a document of many lines books what one document per
// line books.
#include "test_postings_fixture.h"
#include "app_server/db/Database.h"
#include "app_server/db/Caches.h"
#include "app_server/methods/ledger/BulkBooking.h"
#include <cstring>
#include <QSqlRecord>
#include <gtest/gtest.h>

using namespace srv::ledger;

namespace {

// Compares two ways of booking the same lines by turning the resulting tables into text and asking
// for equal text. In the first part shop() seeds a database, book() sends the same steps through a
// Posting or a BulkBooking, and snapshot() reads the outcome before a rollback restores the seed.
// A second test compares goods read in one batch with goods read singly. The last part goes
// through the shop's posting methods, with two shops kept in step: one gets whole documents, the
// other a document per line, and effects() compares them after each kind.
void shop(srv::Database& db)
{
    db.exec(QStringLiteral("insert into WareBasic (W_Name) values ('W1'), ('W2')"));
    // Kc_SP is what Goods reads as nonStock, so N1 is the one service. The differing Tc, Tc_Money
    // and price values let a mix-up between goods show.
    db.exec(QStringLiteral("insert into PartBasic (P_ID, P_Name, P_Unit, P_Tm, Kc_SP, Tc, Tc_Money, Lately_PurchasePrice) values "
                           "('S1', '手机一', '台', '690001', 0, 2, 10, 900), ('S2', '手机二', '台', '', 0, 0, 0, 800), "
                           "('Q1', '耳机', '个', '', 0, 1, 2, 20), ('Q2', '贴膜', '张', '', 0, 0, 0, 15), "
                           "('N1', '服务', '次', '', 1, 0, 0, 0)"));
    // Q1's Part_CB is the average of its two lots below: (3 × 20 + 5 × 22) / 8 = 21.25. Q2 gets no
    // row on purpose, for the cases of goods the warehouse has never held.
    db.exec(QStringLiteral("insert into Stock (P_ID, W_Name, Part_SL, Part_CB, xssl) values ('S1', 'W1', 0, 1000, 0), ('S1', 'W2', 0, 1000, 0), "
                           "('S2', 'W1', 0, 800, 0), ('Q1', 'W1', 0, 21.25, 3)"));
    // The placeholders are, in order, P_ID, dj, sl, cb, T_SL, Unit_SL, ch and W_Name. T_SL is what
    // is left of the lot.
    const QString receipt = QStringLiteral(
        "insert into StockChange (id, zt, ztsm, P_ID, dj, sl, dzl, cb, T_SL, Unit_SL, KC_sl, ch, W_Name, Date_Time) "
        "values ('RK1', 2, '采购入库', ?, ?, ?, 1, ?, ?, ?, 0, ?, ?, '2024-01-01 10:00:00')");
    for (const char* ch : {"A1", "A2", "A3"}) db.exec(receipt, {"S1", 1000.0, 1.0, 1000.0, 1.0, 1.0, QString::fromLatin1(ch), "W1"});
    // A unit of the same goods in the other warehouse, for the cases that ask W1 for it.
    db.exec(receipt, {"S1", 1000.0, 1.0, 1000.0, 1.0, 1.0, "A4", "W2"});
    db.exec(receipt, {"S2", 800.0, 1.0, 800.0, 1.0, 1.0, "B1", "W1"});
    // Two lots at different costs, 3 at 20 and 5 at 22, so that an issue of 4 has to cross from
    // one lot into the next.
    db.exec(receipt, {"Q1", 20.0, 3.0, 20.0, 3.0, 3.0, QString(), "W1"});
    db.exec(receipt, {"Q1", 22.0, 5.0, 22.0, 5.0, 5.0, QString(), "W1"});
    // L1 lent to K001 (its receipt lot spent by the loan); R1 sold to K001, returnable
    db.exec(receipt, {"S1", 1000.0, 1.0, 1000.0, 0.0, 1.0, "L1", "W1"});
    db.exec(QStringLiteral("insert into StockChange (id, zt, ztsm, P_ID, dj, sl, dzl, cb, T_SL, Unit_SL, KC_sl, ch, W_Name, DW_ID, Date_Time) "
                           "values ('JH1', 15, '客户借货', 'S1', 1500, -1, 1, 1000, 1, -1, 0, 'L1', 'W1', 'K001', '2024-01-02 10:00:00'), "
                           "('CK0', 4, '商品销售', 'S2', 1200, 1, 1, 800, 1, 1, 0, 'R1', 'W1', 'K001', '2024-01-03 10:00:00')"));
}

// Rows are ordered by Auto_ID, so the order of writing is compared too, but the number itself is
// left out: a sequence may go on counting after a rollback, and the second run's rows would then
// differ by nothing else.
QString snapshot(srv::Database& db)
{
    QStringList out;
    for (const char* sql : {"select id, zt, ztsm, P_ID, dj, sl, dzl, cb, T_SL, Unit_SL, KC_sl, ch, W_Name, DW_ID, DW_Name, Date_Time, "
                            "U_Name, T_P_Unit, T_P_Tm, tcje, sptj, bz, w_name_kcdb, Pre_CB from StockChange order by Auto_ID",
                            "select P_ID, W_Name, Part_SL, Part_CB, xssl from Stock order by P_ID, W_Name"}) {
        QSqlQuery q = db.exec(QString::fromLatin1(sql));
        while (q.next()) {
            QStringList cells;
            // A null and an empty string both become empty text here and compare as equal.
            for (int i = 0; i < q.record().count(); ++i) cells << q.value(i).toString();
            out << cells.join(u'|');
        }
    }
    return out.join(u'\n');
}

// The price and the note are the same for all lines, as the cases compare two bookings of one line
// and not prices.
DocLine lineOf(const char* pid, const char* ch, double sl)
{
    DocLine l;
    l.pid = QString::fromLatin1(pid);
    l.ch = QString::fromLatin1(ch);
    l.dj = tp::Currency::fromDouble(1500);
    l.sl = sl;
    l.bz = QStringLiteral("备注");
    return l;
}

// One line of a sheet: issued out of or received into a warehouse, or moved from W1 to W2 (a
// transfer's two rows).
struct Step {
    enum Op { Out, In, Move } op;
    // Stored as the row's MoveKind for Out and In. A Move does not read it, since book() names
    // TransferOut and TransferIn itself.
    int zt;
    DocLine line;
    // Where an Out or a Move takes from and where an In puts; a Move's goal is fixed as W2 in
    // book().
    const char* w = "W1";
    double cost = 0;      // In: unit cost
    // Chooses between Arrival::New, as for goods bought, and Arrival::Back, as for goods returned.
    bool newUnit = false; // In
    double tsl = 0;       // Out: T_SL of the row
    // False books past the stock instead of refusing, which the stocktaking case needs: it takes 9
    // of Q1 where 8 are left.
    bool guard = true;    // Out
};
Step out(int zt, DocLine l, double tsl = 0, const char* w = "W1", bool guard = true) { return {Step::Out, zt, std::move(l), w, 0, false, tsl, guard}; }
// The quantity is copied first because the line is moved away in the same call, and C++ does not
// fix the order in which arguments are evaluated. The row's T_SL is the whole quantity sold.
Step sale(DocLine l) { const double q = l.sl; return out(4, std::move(l), q); }
// The trailing 0 and true only fill tsl and guard, which an In step does not use.
Step in(int zt, DocLine l, double cost, bool newUnit, const char* w = "W1") { return {Step::In, zt, std::move(l), w, cost, newUnit, 0, true}; }
Step move(DocLine l) { return {Step::Move, 7, std::move(l), "W1", 0, false, 0, true}; }

// Books the steps in order through a Posting (line by line) or a BulkBooking (together).
template <class Booker>
void book(const std::vector<Step>& steps, Booker& b)
{
    // A template works here because Posting and BulkBooking offer issue() and receive() with the
    // same arguments; both bookers thus get the very same calls in the same order.
    for (const Step& x : steps) {
        const QString w = QString::fromLatin1(x.w);
        if (x.op == Step::Out) b.issue(x.line, tp::MoveKind(x.zt), w, x.tsl, x.guard ? ShortStock::Refuse : ShortStock::Book);
        else if (x.op == Step::In)
            b.receive(x.line, tp::MoveKind(x.zt), w, tp::Currency::fromDouble(x.cost), x.newUnit ? Arrival::New : Arrival::Back);
        else {
            // The goods arrive at the cost they left with, so the issue has to come first. A
            // BulkBooking must therefore know cb at once, before its flush().
            const Posting::Written o = b.issue(x.line, MoveKind::TransferOut, w, 0);
            b.receive(x.line, MoveKind::TransferIn, QStringLiteral("W2"), o.cb, Arrival::Back);
        }
    }
}

} // namespace

// Each case is posted twice from the same seed, line by line and together, and gives a text either
// way: the tables when it posts, the message when it is refused. Equal texts are the whole demand,
// so a new case needs no expected rows.
TEST(PostingBatches, BookedTogetherAsOneByOne)
{
    const struct Case {
        const char* what;
        // Quantities are meant against the seed: Q1 has 3 + 5 = 8 in W1, so lines of 2 and 4 pass,
        // while 5 leaves 3 and a following 4 is refused. The second line's refusal depends on the
        // first one's booking, which a booker that works on many lines must keep count of.
        std::vector<Step> steps;
        // Goes into Sys_Setup's Fkc for this case's two runs.
        bool negativeAllowed;
        const char* refusal; // '' when the sheet posts
    } cases[] = {
        // sales
        {"two lines of one serial goods and of one quantity goods, a service",
         {sale(lineOf("S1", "A1", 1)), sale(lineOf("Q1", "", 2)), sale(lineOf("S1", "A2", 1)), sale(lineOf("Q1", "", 4)), sale(lineOf("N1", "", 1))},
         false, ""},
        {"goods without stock in the warehouse, negative stock allowed", {sale(lineOf("Q2", "", 3)), sale(lineOf("Q2", "", 1))}, true, ""},
        {"one unit on two lines", {sale(lineOf("S1", "A1", 1)), sale(lineOf("S1", "A1", 1))}, false, "串号[A1]不在仓库[W1]的库存中！"},
        {"a unit in another warehouse", {sale(lineOf("S1", "A4", 1))}, false, "串号[A4]不在仓库[W1]的库存中！"},
        {"a unit of other goods", {sale(lineOf("S2", "A1", 1))}, false, "串号[A1]不在仓库[W1]的库存中！"},
        {"more than the stock on the second line", {sale(lineOf("Q1", "", 5)), sale(lineOf("Q1", "", 4))}, false, "[耳机]库存数量小于出库数量。"},
        {"the first refusal in line order", {sale(lineOf("S1", "A9", 1)), sale(lineOf("X9", "", 1))}, false, "串号[A9]不在仓库[W1]的库存中！"},
        // purchase receipts and returns
        {"a receipt: new units, a goods on two lines at two costs, a goods without a stock row, a service",
         {in(2, lineOf("S1", "N1", 1), 950, true), in(2, lineOf("Q1", "", 2), 30, true), in(2, lineOf("S1", "N2", 1), 1100, true),
          in(2, lineOf("Q1", "", 4), 25, true), in(2, lineOf("Q2", "", 3), 12, true), in(2, lineOf("N1", "", 1), 5, true)},
         false, ""},
        {"a receipt of a unit sold before: its sale is no longer returnable", {in(2, lineOf("S2", "R1", 1), 700, true)}, false, ""},
        {"a receipt of a unit in stock after a good line", {in(2, lineOf("S1", "N3", 1), 950, true), in(2, lineOf("S1", "A1", 1), 950, true)},
         false, "串号[A1]已经在库存中，不能重复入库！"},
        {"a receipt of a unit on loan", {in(2, lineOf("Q1", "", 1), 20, true), in(2, lineOf("S1", "L1", 1), 950, true)}, false,
         "串号[L1]已经在库存中，不能重复入库！"},
        {"a receipt naming unknown goods after a unit in stock", {in(2, lineOf("S1", "A2", 1), 950, true), in(2, lineOf("X9", "", 1), 1, true)},
         false, "串号[A2]已经在库存中，不能重复入库！"},
        {"a purchase return of a unit and of one goods across its lots, a service",
         {out(3, lineOf("S1", "A2", 1)), out(3, lineOf("Q1", "", 4)), out(3, lineOf("Q1", "", 3)), out(3, lineOf("N1", "", 1))}, false, ""},
        {"a purchase return beyond the stock", {out(3, lineOf("Q1", "", 1)), out(3, lineOf("Q1", "", 8))}, false, "[耳机]库存数量小于出库数量。"},
        // losses, gains, stocktaking
        {"a loss and a gain of units and quantities",
         {out(9, lineOf("Q1", "", 2)), in(10, lineOf("Q1", "", 1), 21, true), out(9, lineOf("S1", "A3", 1)), in(10, lineOf("S1", "G1", 1), 990, true)},
         false, ""},
        {"a stocktaking's loss past the stock, and a gain of the same goods",
         {out(9, lineOf("Q2", "", 5), 0, "W1", false), out(9, lineOf("Q1", "", 9), 0, "W1", false), in(10, lineOf("Q2", "", 2), 15, false)},
         false, ""},
        // transfers
        {"a transfer: a unit, a goods on two lines, a goods without stock where it goes",
         {move(lineOf("S1", "A1", 1)), move(lineOf("Q1", "", 3)), move(lineOf("Q1", "", 2)), move(lineOf("S2", "B1", 1))}, false, ""},
        {"a transfer of a unit that is in the receiving warehouse", {move(lineOf("Q1", "", 1)), move(lineOf("S1", "A4", 1))}, false,
         "串号[A4]不在仓库[W1]的库存中！"},
        {"a transfer beyond the stock", {move(lineOf("Q1", "", 7)), move(lineOf("Q1", "", 2))}, false, "[耳机]库存数量小于出库数量。"},
        // sales returns and exchanges, loans
        {"units and quantities taken back, then issued again",
         {in(5, lineOf("S2", "R1", 1), 800, false), in(5, lineOf("Q1", "", 2), 20, false), sale(lineOf("S2", "R1", 1)), sale(lineOf("Q1", "", 9))},
         false, ""},
        {"a unit taken back that is in stock", {in(5, lineOf("Q1", "", 1), 20, false), in(5, lineOf("S1", "A3", 1), 1000, false)}, false,
         "串号[A3]已经在库存中，不能重复入库！"},
        {"a loan out and loans back",
         {out(15, lineOf("S1", "A1", 1), 1), out(15, lineOf("Q1", "", 2), 2), in(16, lineOf("Q1", "", 2), 21.25, false),
          in(16, lineOf("S1", "L1", 1), 1000, false)},
         false, ""},
        {"a loan of a unit lent already", {out(15, lineOf("Q1", "", 1), 1), out(15, lineOf("S1", "L1", 1), 1)}, false, "串号[L1]不在仓库[W1]的库存中！"},
    };
    for (const std::string& engine : testkit::testEngines()) {
        SCOPED_TRACE(engine);
        testkit::TestServer ts(engine);
        auto db = ts.server().context().engine->open(ts.account());
        // Seeded once per engine and outside the transactions below, so that a rollback returns to
        // exactly this state.
        shop(*db);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            // Books the case's steps in one transaction and returns the outcome as text. The
            // transaction is rolled back on success and on refusal alike, so neither run sees the
            // other's rows.
            const auto post = [&](bool together) {
                db->begin();
                QString result;
                try {
                    // Set inside the transaction, so the rollback undoes it and the next case
                    // starts from the seed's setting.
                    db->exec(QStringLiteral("update Sys_Setup set Fkc = ?"), {c.negativeAllowed ? 1 : 0});
                    Posting p(*db);
                    p.id = QStringLiteral("CK1");
                    // A fixed time, as Date_Time is part of the snapshot and a clock would make
                    // the two runs differ.
                    p.dateTime = QStringLiteral("2024-03-15 10:00:00");
                    p.dwId = QStringLiteral("K001");
                    p.dwName = QStringLiteral("客户一");
                    p.user = QStringLiteral("admin");
                    // The posting's own field for the receiving warehouse, set when the sheet
                    // holds a transfer; snapshot() reads it back from each row.
                    for (const Step& x : c.steps)
                        if (x.op == Step::Move) p.wNameKcdb = QStringLiteral("W2");
                    if (together) {
                        // Built on the same Posting, so id, date and customer are shared and the
                        // cost of sales ends up in p.xsCb either way.
                        BulkBooking b(p);
                        // what the lines need, read per warehouse as the postings do
                        for (const bool issuing : {true, false})
                            for (const char* w : {"W1", "W2"}) {
                                std::vector<DocLine> lines;
                                for (const Step& x : c.steps) {
                                    // A transfer counts twice: as an issue from W1 and as a
                                    // receipt into W2. Other steps count in their own warehouse.
                                    const bool here = x.op == Step::Move ? (issuing ? !strcmp(w, "W1") : !strcmp(w, "W2")) : !strcmp(x.w, w);
                                    // An Out belongs to the issuing pass and an In to the
                                    // receiving one. For a transfer of A1 plus a sale from W1, the
                                    // pass for issues from W1 gets both lines, that for receipts
                                    // into W2 the transfer alone, and the other two get none.
                                    if (here && (x.op == Step::Move || (x.op == Step::Out) == issuing)) lines.push_back(x.line);
                                }
                                if (!lines.empty()) b.prepare(lines, QString::fromLatin1(w), issuing);
                            }
                        book(c.steps, b);
                        // Has to come before the snapshot and before xsCb is read, since booking
                        // together holds writes back until here.
                        b.flush();
                    } else {
                        book(c.steps, p); // Posting's own line-by-line booking
                    }
                    // Read on the same connection before the rollback, while the uncommitted rows
                    // can still be seen.
                    result = snapshot(*db) + QStringLiteral("\ncost of sales ") + p.xsCb.toString4();
                    // Comes after the snapshot, so nothing the rebuild may change gets into the
                    // compared rows. A count other than zero becomes part of the text, and both
                    // ways of booking must then agree on it.
                    if (const int n = srv::Caches::rebuild(*db, false)) result += QStringLiteral("\n%1 caches differ from history").arg(n);
                } catch (const srv::Call::Refusal& r) {
                    // The message replaces any text so far. Rows written before the refusal are
                    // not compared, as the rollback drops them.
                    result = r.message;
                }
                db->rollback();
                return result;
            };
            // The line-by-line run is the yardstick, and the expected refusals below are checked
            // against it.
            const QString one = post(false), together = post(true);
            EXPECT_EQ(together.toStdString(), one.toStdString());
            // Without a refusal the text must hold a row whose first cell is the document number
            // CK1. This tells a sheet that really posted from one that was refused with the same
            // message both ways, which the comparison above would accept.
            if (*c.refusal) EXPECT_EQ(one.toStdString(), c.refusal);
            else EXPECT_TRUE(one.contains(QStringLiteral("|CK1|")) || one.startsWith(QStringLiteral("CK1|")) || one.contains(QStringLiteral("\nCK1|")))
                << one.toStdString();
        }
    }
}

// Goods read many at a time are the goods read one by one, each under its own code only.
TEST(PostingBatches, GoodsReadTogetherAsOneByOne)
{
    for (const std::string& engine : testkit::testEngines()) {
        SCOPED_TRACE(engine);
        testkit::TestServer ts(engine);
        auto db = ts.server().context().engine->open(ts.account());
        shop(*db);
        db->exec(QStringLiteral("insert into Part_Class (Father_Num, Child_Num, NoteName, Folder, FileType, jf) values ('00000001', '00000002', '配件', 0, 0, 4.5)"));
        // Ties Q1 to the class made above through its Child_Num, which is how the rate of 4.5
        // reaches the goods as categoryRate.
        db->exec(QStringLiteral("update PartBasic set P_Specifications = '00000002' where P_ID = 'Q1'"));
        // Gives S1 fixed points, so that the two kinds of points data each stand on a different
        // code and cannot be swapped unseen.
        db->exec(QStringLiteral("update PartBasic set P_jf_zt = 1, P_jf = 30 where P_ID = 'S1'"));
        // Turns goods into one line of text so that a difference names the field. Goods not found
        // give "none", which lets unknown codes be compared in the same way.
        const auto fields = [](const Goods* g) {
            if (!g) return QStringLiteral("none");
            return QStringList{g->pid, g->name, g->unit, g->barcode, QString::number(g->nonStock), QString::number(g->tc), g->tcMoney.toString4(),
                               g->lastPurchasePrice.toString4(), QString::number(g->fixedPoints), QString::number(g->points),
                               g->categoryRate.toString4()}
                .join(u'|');
        };
        // Two caches on one connection: one must stay without a prefetch, or it would no longer
        // show what a single read gives.
        GoodsCache together(*db), one(*db);
        // X9 does not exist. Asking for it along with the others checks that an unknown code in
        // the batch neither fails nor takes another's data.
        together.prefetch({QStringLiteral("S1"), QStringLiteral("Q1"), QStringLiteral("N1"), QStringLiteral("X9")});
        for (const char* pid : {"S1", "Q1", "N1", "X9"})
            EXPECT_EQ(fields(together.find(QString::fromLatin1(pid))).toStdString(), fields(one.find(QString::fromLatin1(pid))).toStdString()) << pid;
        // Written out in full, because the loop above would also pass if both ways of reading were
        // wrong in the same manner.
        EXPECT_EQ(fields(together.find(QStringLiteral("S1"))).toStdString(), "S1|手机一|台|690001|0|2|10.0000|900.0000|1|30|0.0000");
        EXPECT_EQ(fields(together.find(QStringLiteral("Q1"))).toStdString(), "Q1|耳机|个||0|1|2.0000|20.0000|0|0|4.5000");
        // no goods stands under a code that was not asked for
        EXPECT_EQ(together.find(QString()), nullptr);
    }
}

namespace {

// The posting's effects a document's number does not change: its rows in order, the stock, the
// last purchase prices.
QString effects(pt::Shop& s)
{
    // The document number, the time and the user are left out of the columns, since a document per
    // line has as many numbers as lines. Row order still counts, through Auto_ID.
    QStringList out;
    for (const char* sql : {"select zt, ztsm, P_ID, dj, sl, dzl, cb, T_SL, KC_sl, ch, W_Name, w_name_kcdb, DW_ID, tcje, Pre_CB from StockChange "
                            "order by Auto_ID",
                            "select P_ID, W_Name, Part_SL, Part_CB, xssl from Stock order by P_ID, W_Name",
                            "select P_ID, Lately_PurchasePrice from PartBasic order by P_ID"}) {
        const tp::DataPacket r = s.q(QString::fromLatin1(sql));
        for (int i = 0; i < r.rowCount(); ++i) {
            QStringList cells;
            for (int c = 0; c < r.fields.size(); ++c) cells << r.cell(i, c).toString();
            out << cells.join(u'|');
        }
    }
    return out.join(u'\n');
}

// The parameter is the engine's name, so the whole sequence of documents runs once for each engine
// that testEngines() lists.
class DocumentsAsLines : public ::testing::TestWithParam<std::string> {};
INSTANTIATE_TEST_SUITE_P(Engines, DocumentsAsLines, ::testing::ValuesIn(testkit::testEngines()));

} // namespace

// Each document kind posted as one document and as one document per line: the same rows, lots and
// stock, lines sharing a sale or a loan row included; a refused document refuses with the message
// of its first refused line.
TEST_P(DocumentsAsLines, OneDocumentBooksWhatItsLinesBookOneByOne)
{
    using pt::head;
    using pt::line;
    const QString A = QStringLiteral("仓库A"), B = QStringLiteral("仓库B");
    // Two shops on the same engine: whole gets each document at once, split gets it line by line.
    // They must hold equal data before each case that posts.
    pt::Shop whole(GetParam()), split(GetParam());
    // Finds the oldest loan row of the goods for the customer, which a returning line names in bh.
    // It is looked up in each shop, since one shop's row number need not be the other's.
    const auto loanRow = [](pt::Shop& s, const char* pid, const char* customer = "K002") {
        return qint64(s.scalar(QStringLiteral("select Auto_ID from StockChange where zt = 15 and P_ID = '%1' and DW_ID = '%2' order by Auto_ID limit 1")
                                   .arg(QLatin1String(pid), QLatin1String(customer))));
    };
    // Both shops get the same history in whole documents. Of 20 P002, 1 + 3 = 4 are sold to K001
    // and 3 lent to K002; S1 is sold and S3 lent. The cases below live off these amounts.
    for (pt::Shop* s : {&whole, &split}) {
        ASSERT_EQ(s->post("Save_cgjh",
                          {line("P001", "S1", 1000, 1), line("P001", "S2", 1000, 1), line("P001", "S3", 1000, 1), line("P001", "S4", 1000, 1),
                           line("P001", "S5", 1000, 1), line("P001", "S6", 1000, 1), line("P002", "", 20, 10), line("P002", "", 23, 10)},
                          head("G001", A))
                      .status, 0);
        ASSERT_EQ(s->post("Save_PfXs", {line("P002", "", 50, 1), line("P001", "S1", 1500, 1), line("P002", "", 50, 3)}, head("K001", A)).status, 0);
        ASSERT_EQ(s->post("Update_Khjh", {line("P002", "", 39, 3), line("P001", "S3", 1500, 1)}, head("K002", A, 0, 0, {{"fkfs", QString()}})).status, 0);
    }
    struct Case {
        const char* what;
        const char* method;
        // A function and not a list, because a loan's row number can only be read from the shop
        // about to be posted to, at that moment.
        std::function<QList<QVariantMap>(pt::Shop&)> lines;
        QVariantMap header;
        const char* refusal; // '' when it posts
    };
    // The order matters, as each case builds on what those before it left. The first return takes
    // back 2 + 2 of the 4 P002 sold, so the second one goes beyond the sales; the loss takes S5
    // away, which the last transfer then misses.
    const std::vector<Case> cases = {
        {"a sales return across two sale rows of one goods, and a unit", "Save_XsTh",
         [](pt::Shop&) { return QList<QVariantMap>{line("P002", "", 50, 2), line("P001", "S1", 1500, 1), line("P002", "", 50, 2)}; },
         head("K001", A), ""},
        {"a sales return beyond what was sold, at the average cost", "Save_XsTh", [](pt::Shop&) { return QList<QVariantMap>{line("P002", "", 50, 2)}; },
         head("K001", A), ""},
        {"loans back: two lines of one loan row and a unit", "Update_Khhh",
         [&](pt::Shop& s) {
             // Both P002 lines name one loan row of 3 and give back 1 each. The 1 that remains is
             // what the next case sells.
             const qint64 q = loanRow(s, "P002"), u = loanRow(s, "P001");
             return QList<QVariantMap>{line("P002", "", 0, 1, {{"bh", q}}), line("P001", "S3", 0, 1, {{"bh", u}}), line("P002", "", 0, 1, {{"bh", q}})};
         },
         head("K002", A, 0, 0, {{"fkfs", QString()}}), ""},
        {"the rest of the loan sold", "Save_JzXs", [&](pt::Shop& s) { return QList<QVariantMap>{line("P002", "", 45, 1, {{"bh", loanRow(s, "P002")}})}; },
         head("K002", A), ""},
        {"a purchase return of a goods on two lines and a unit", "Save_cgth",
         [](pt::Shop&) { return QList<QVariantMap>{line("P002", "", 20, 2), line("P001", "S4", 1000, 1), line("P002", "", 20, 1)}; }, head("G001", A), ""},
        {"a loss", "Save_KcBs", [](pt::Shop&) { return QList<QVariantMap>{line("P002", "", 20, 1), line("P001", "S5", 1000, 1), line("P002", "", 20, 1)}; },
         head(QString(), A), ""},
        {"a gain", "Save_KcBy", [](pt::Shop&) { return QList<QVariantMap>{line("P002", "", 25, 2), line("P001", "N7", 900, 1), line("P002", "", 21, 1)}; },
         head(QString(), A), ""},
        {"a transfer", "Save_KcDb",
         [](pt::Shop&) { return QList<QVariantMap>{line("P002", "", 20, 1), line("P001", "S6", 1000, 1), line("P002", "", 20, 2)}; },
         head(QString(), A, 0, 0, {{"ckmc1", B}}), ""},
        {"a loan", "Update_Khjh", [](pt::Shop&) { return QList<QVariantMap>{line("P002", "", 39, 1), line("P002", "", 39, 1)}; },
         head("K001", A, 0, 0, {{"fkfs", QString()}}), ""},
        {"a receipt: units and one goods at two prices", "Save_cgjh",
         [](pt::Shop&) { return QList<QVariantMap>{line("P002", "", 24, 3), line("P001", "N1", 990, 1), line("P001", "N2", 980, 1), line("P002", "", 26, 2)}; },
         head("G001", A), ""},
        // refused: the whole document, at the line the lines one by one stop at
        {"a loan line returned beyond what it lent", "Update_Khhh",
         [&](pt::Shop& s) {
             // K001's first loan row comes from the loan case above and lent 1. The line of 0.5
             // leaves 0.5, so the line of 1 is refused: the second line has to see what the first
             // took.
             const qint64 q = loanRow(s, "P002", "K001");
             return QList<QVariantMap>{line("P002", "", 0, 0.5, {{"bh", q}}), line("P002", "", 0, 1, {{"bh", q}})};
         },
         head("K001", A, 0, 0, {{"fkfs", QString()}}), "商品[保护壳]的还货数量大于借出数量！"},
        {"a unit returned twice over", "Save_XsTh", [](pt::Shop&) { return QList<QVariantMap>{line("P002", "", 50, 1), line("P001", "S1", 1500, 1)}; },
         head("K001", A), "串号[S1]已经退货，不能重复退货！"},
        {"a transfer of a unit gone", "Save_KcDb", [](pt::Shop&) { return QList<QVariantMap>{line("P002", "", 20, 1), line("P001", "S5", 1000, 1)}; },
         head(QString(), A, 0, 0, {{"ckmc1", B}}), "串号[S5]不在仓库[仓库A]的库存中！"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const pt::Answer one = whole.post(c.method, c.lines(whole), c.header);
        QString first;
        // The lines are built once, before the first is posted, so loan rows are looked up in the
        // same state as for the whole document.
        for (const QVariantMap& l : c.lines(split)) {
            const pt::Answer a = split.post(c.method, {l}, c.header);
            // Stops at the first refusal, since later lines might be refused with another message;
            // the whole document must report this first one.
            if (a.status != 0) {
                first = a.msg;
                break;
            }
        }
        if (*c.refusal) {
            EXPECT_NE(one.status, 0);
            EXPECT_EQ(one.msg.toStdString(), c.refusal);
            EXPECT_EQ(first.toStdString(), c.refusal);
            // No comparison of effects after a refusal: split has kept the lines posted before the
            // refused one, while whole refused them all. The shops differ from here on, so cases
            // that post must stand before those that are refused.
            continue;
        }
        // ASSERT and not EXPECT, as later cases need what this one books.
        ASSERT_EQ(one.status, 0) << one.msg.toStdString();
        ASSERT_EQ(first.toStdString(), "");
        // Compared after each document kind, so a difference is reported under the case that
        // caused it and is not carried on into the following ones.
        ASSERT_EQ(effects(whole).toStdString(), effects(split).toStdString());
    }
}
