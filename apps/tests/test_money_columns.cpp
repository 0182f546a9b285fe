// Every window the client registers, opened through the real start-up on a shop holding documents of
// each kind, its query run over every tab: every grid column shown as money holds numbers, not
// texts, and its sum footer is the sum of its cells as the grid shows them. A money column that came
// back as text is left-aligned and sums to 0.00.
#include "ClientModules.h"

#include "client_shell/DockForm.h"
#include "client_shell/FormRegistry.h"
#include "client_shell/queries/QueryForm.h"
#include "client_shell/tests/grid_view_support.h"
#include "client_shell/tests/posting_packets.h"
#include "client_shell/tests/startup_fixture.h"
#include "protocol/Currency.h"

#include <QApplication>
#include <QDateEdit>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTimer>
#include <gtest/gtest.h>
#include <optional>

namespace {

using shelltest::Line;
using shelltest::money;
using shelltest::packet;

// The amount a grid shows ("1,699.00", "合计：12.50"); nullopt when the text holds none.
std::optional<tp::Currency> shownAmount(const QString& text)
{
    // Takes the first number in the text, so a label before it is passed over: "合计：12.50" gives
    // 12.50. Commas are allowed inside the whole part only.
    static const QRegularExpression number(QStringLiteral("-?[0-9][0-9,]*(\\.[0-9]+)?"));
    const QRegularExpressionMatch m = number.match(text);
    if (!m.hasMatch()) return std::nullopt;
    bool ok = false;
    const double d = m.captured(0).remove(u',').toDouble(&ok);
    if (!ok) return std::nullopt;
    return tp::Currency::fromDouble(d);
}

// What is wrong with the money columns of a grid (named where): a column typed as text, a sum
// footer that is not the sum of the shown cells.
QStringList moneyFaults(const DBGridEh& grid, const QString& where)
{
    QStringList faults;
    tp::ClientDataSet* ds = grid.dataSet();
    // A closed or empty dataset yields no faults at all, so a window is only really tested when
    // the seed gives it rows.
    if (!ds || !ds->Active() || ds->RecordCount() == 0) return faults;
    const QString name = where + QStringLiteral(" › ") + grid.objectName();
    for (const QString& field : grid.columnFields()) {
        if (grid.columnKind(field) != ColumnKind::Money) continue;
        const int c = ds->FieldIndex(field);
        // A column whose field the dataset does not have is passed over; the index must be checked
        // before it is used on fields().
        if (c < 0) continue;
        const tp::FieldType type = ds->fields()[c].type;
        // The check goes on after this fault, so one column can be reported both for its type and
        // for its footer.
        if (tp::isTextField(type)) faults << name + QStringLiteral(" %1 (%2): a money column of texts").arg(field, grid.columnTitle(field));
        // The footer is compared only when the grid shows as many rows as the dataset has records;
        // with fewer or more rows, the cells added up here need not be the records behind the
        // footer.
        if (grid.footerType(field) != FooterValueType::Sum || shelltest::shownRows(grid) != ds->RecordCount()) continue;
        tp::Currency sum;
        QStringList unread;
        for (int r = 0; r < shelltest::shownRows(grid); ++r) {
            const QString text = grid.cellText(r, field);
            // A blank cell adds nothing and is no fault, unlike a text without a number, which
            // goes to unread.
            if (text.trimmed().isEmpty()) continue;
            if (const auto a = shownAmount(text)) sum = sum + *a;
            else unread << text;
        }
        // The footer is read by the same parser as the cells: cells of 1,999.00 and 39.00 need a
        // footer that reads as 2038. A footer without any number is a fault even when the sum is
        // zero.
        const QString footer = grid.footerText(field);
        const auto shown = shownAmount(footer);
        // Unreadable cells are reported in place of a footer mismatch, since the sum lacks them
        // and would prove nothing.
        if (!unread.isEmpty()) faults << name + QStringLiteral(" %1: cells that are no amount: %2").arg(field, unread.join(u'|'));
        else if (!shown || *shown != sum)
            faults << name + QStringLiteral(" %1 (%2): footer \"%3\", the cells sum to %4").arg(field, grid.columnTitle(field), footer, sum.toString(2));
    }
    return faults;
}

// findChildren goes down the whole widget tree, so grids on tabs that are not in front are checked
// too, with whatever rows they hold at that moment.
QStringList moneyFaultsIn(QWidget* window, const QString& where)
{
    QStringList faults;
    for (DBGridEh* g : window->findChildren<DBGridEh*>()) faults << moneyFaults(*g, where);
    return faults;
}

// Starts the client on a shop seeded with master data and postings. Every document must post with
// status 0, or the test fails with the server's message.
class MoneyColumns : public shelltest::StartupFixture {
protected:
    void registerForms() override { registerClientModules(); }
    // The order matters: master rows come first because post() looks party names up in them, and
    // goods are received before they are sold, returned or moved.
    void seed() override
    {
        ts->exec("insert into WareBasic (W_Name) values ('总仓'), ('分仓')");
        ts->exec("insert into U_Ware (U_Name, w_name) values ('admin', '总仓'), ('admin', '分仓')");
        ts->exec("insert into PersonnelBasic (Personnel_id, Personnel_Name, Personnel_Stop) values ('Y1', '李四', 0)");
        // The child numbers 00000002 and 00000003 are the values the two parts below carry in
        // P_Specifications, not in P_Type.
        ts->exec("insert into Part_Class (Father_Num, Child_Num, NoteName, Folder, FileType) values "
                 "('00000001', '00000002', '手机', 0, 0), ('00000001', '00000003', '配件', 0, 0)");
        ts->exec("insert into ProvideBasic (Provide_id, Provide_Name, Provide_NameShort, P_Type, Provide_Tel, Provide_Money, mr, Provide_Stop) "
                 "values ('G001', '华为代理', 'HWDL', '00000001', '13900000001', 0, 1, 0)");
        ts->exec("insert into Customer_Type (Father_Num, Child_Num, NoteName) values ('0', '00000001', '所有客户')");
        ts->exec("insert into CustomerBasic (C_ID, C_Name, C_Type, C_Money, xszk, C_Stop) values "
                 "('K001', '华强通讯', '00000001', 0, 1, 0), ('K002', '客户二', '00000001', 0, 1, 0)");
        // In the postings below P001 goes by serial number, one piece a line, while P002 has an
        // empty serial and goes by quantity.
        ts->exec("insert into PartBasic (P_ID, P_Name, P_NameShort, P_Unit, P_Type, P_Specifications, P_Tm, P_RetailPrice, Kc_SP, P_StopUse) "
                 "values ('P001', '手机', 'SJ', '台', 'X1', '00000002', '690001', 1999, 0, 0), "
                 "('P002', '保护壳', 'BHK', '个', 'K1', '00000003', '690002', 39, 0, 0)");
        // the ledger: receipts and a return of them, sales on credit and a return, loss, gain, a
        // transfer and a sale at the till
        post(tp::doc::DocKind::Purchase, "G001", {{"P001", "SN1", 1500, 1}, {"P001", "SN2", 1500, 1}, {"P001", "SN3", 1500, 1}, {"P002", "", 10.5, 100}},
             5000);
        // 2 × 10.5 = 21, so this return is settled in full.
        post(tp::doc::DocKind::PurchaseReturn, "G001", {{"P002", "", 10.5, 2}}, 21);
        // Due is 1999 + 5 × 39 = 2194 and 1000 is paid, which leaves 1194 open for K001.
        post(tp::doc::DocKind::Sale, "K001", {{"P001", "SN1", 1999, 1}, {"P002", "", 39, 5}}, 1000);
        // Due is 3 × 37.5 = 112.5 and 12.5 is paid, which leaves 100 open for K002.
        post(tp::doc::DocKind::Sale, "K002", {{"P002", "", 37.5, 3}}, 12.5);
        post(tp::doc::DocKind::Return, "K001", {{"P002", "", 39, 1}}, 39);
        // Loss and gain have no party, so post() skips the name lookup; one piece out and one in
        // cancel each other.
        post(tp::doc::DocKind::Loss, "", {{"P002", "", 10.5, 1}}, 0);
        post(tp::doc::DocKind::Gain, "", {{"P002", "", 10.5, 1}}, 0);
        tp::doc::StockHeader t;
        t.rq = QDate::currentDate().toString("yyyy-MM-dd");
        t.warehouse = QStringLiteral("总仓");
        t.tail = QStringLiteral("分仓");
        t.handler = QStringLiteral("李四");
        t.clientKey = shelltest::postingKey();
        QString msg, djid;
        // SN1 was sold above, so the transfer takes SN2, which is still in the warehouse it was
        // received into.
        EXPECT_EQ(shelltest::postTransfer(*ts, t, {{"P001", "SN2", 1500, 1}}, poster(), msg, djid), 0) << msg.toStdString();
        ts->exec("insert into Member (M_ID, M_Name, M_NameShort, M_Tel, M_Type, M_Integral, M_Money, M_Consume, M_State, zdsj, BirState, "
                 "M_Birthday) values ('H001', '会员张', 'HYZ', '13600000001', '普通', 0, 0, 0, 0, 1, 0, '01-01')");
        // The expense posted below names this row in its mc field.
        ts->exec("insert into Fy_Sr (mc, bz, zt) values ('房租', '', '费用')");
        using FT = tp::FieldType;
        // A lambda, so that each of the two packets below asks for its own key instead of sharing
        // one value.
        const auto key = [] { return QVariant(shelltest::postingKey()); };
        // The first list declares the packet's fields with type and size, the second fills one row
        // by name; bz is declared but given no value.
        EXPECT_EQ(ts->proxy().hyxx_hycz(ts->account(), msg, djid,
                                        packet({{"m_id", FT::String, 20}, {"ssje", FT::Currency, 0}, {"yhje", FT::Currency, 0}, {"u_name", FT::String, 20},
                                                {"bz", FT::String, 100}, {"fkfs", FT::String, 20}, {"Chain_ID", FT::String, 20}, {"Print", FT::Boolean, 0},
                                                {"Client_Key", FT::String, 64}},
                                               {{"m_id", "H001"}, {"ssje", money(100.5)}, {"yhje", money(10)}, {"u_name", "admin"},
                                                {"fkfs", "现金"}, {"Chain_ID", "01"}, {"Print", false}, {"Client_Key", key()}})),
                  0) << msg.toStdString();
        EXPECT_EQ(ts->proxy().Update_Money_FyZc(
                      ts->account(), msg,
                      packet({{"add", FT::Integer, 0}, {"mc", FT::String, 50}, {"je", FT::Currency, 0}, {"rq", FT::String, 20},
                              {"Personnel_Name", FT::String, 20}, {"Settlement", FT::String, 20}, {"bz", FT::String, 100}, {"zt", FT::Integer, 0},
                              {"U_Name", FT::String, 20}, {"dqje", FT::Currency, 0}, {"Chain_name", FT::String, 100}, {"id", FT::Integer, 0},
                              {"Client_Key", FT::String, 64}},
                             {{"add", 0}, {"mc", "房租"}, {"je", money(320.25)}, {"rq", QDate::currentDate().toString("yyyy-MM-dd")},
                              {"Personnel_Name", "李四"}, {"Settlement", "现金"}, {"zt", 0}, {"U_Name", "admin"}, {"Chain_name", "总店"},
                              {"id", 0}, {"Client_Key", key()}})),
                  0) << msg.toStdString();
        shelltest::TillSale m;
        m.member = QStringLiteral("H001");
        m.memberName = QStringLiteral("会员张");
        m.warehouse = QStringLiteral("总仓");
        m.handler = QStringLiteral("李四");
        m.when = QDateTime::currentDateTime().toString("yyyy-MM-dd HH:mm:ss");
        EXPECT_EQ(shelltest::postTillSale(*ts, m, {{"P002", "", 38.5, 1}}, poster(), msg, djid), 0) << msg.toStdString();
        // The second till sale names no member, so both kinds of till sale are in the data.
        shelltest::TillSale s;
        s.warehouse = QStringLiteral("总仓");
        s.handler = QStringLiteral("李四");
        s.when = QDateTime::currentDateTime().toString("yyyy-MM-dd HH:mm:ss");
        // The postings of P002 all draw on the 100 pieces received: 100 − 2 − 5 − 3 + 1 − 1 + 1 −
        // 1 − 2 leaves 88. New lines have to stay within that.
        EXPECT_EQ(shelltest::postTillSale(*ts, s, {{"P002", "", 39, 2}}, poster(), msg, djid), 0) << msg.toStdString();
    }


    // Posts one document dated today. The amount due is worked out from the lines and the amount
    // paid is passed in, so a smaller payment makes a credit posting.
    void post(tp::doc::DocKind kind, const char* party, std::initializer_list<Line> lines, double paid)
    {
        using tp::doc::DocKind;
        // Decides which table the party's name comes from: customers for sales and their returns,
        // suppliers for any other kind that has a party.
        const bool sales = kind == DocKind::Sale || kind == DocKind::Return;
        double sum = 0;
        for (const Line& l : lines) sum += l.dj * l.sl;
        tp::doc::DocHeader h;
        h.partyId = QString::fromUtf8(party);
        if (!h.partyId.isEmpty())
            h.partyName = one(sales ? QStringLiteral("select C_Name from CustomerBasic where C_ID='%1'").arg(h.partyId)
                                    : QStringLiteral("select Provide_Name from ProvideBasic where Provide_id='%1'").arg(h.partyId))
                              .toString();
        h.date = QDate::currentDate();
        h.warehouse = QStringLiteral("总仓");
        h.handler = QStringLiteral("李四");
        h.settlement = QStringLiteral("现金");
        h.due = tp::Currency::fromDouble(sum);
        h.paid = tp::Currency::fromDouble(paid);
        h.clientKey = shelltest::postingKey();
        QString msg, djid;
        EXPECT_EQ(shelltest::postDocument(*ts, kind, h, lines, poster(), msg, djid), 0) << msg.toStdString();
    }
};
INSTANTIATE_TEST_SUITE_P(Engines, MoneyColumns, ::testing::ValuesIn(testkit::testEngines()));

// Opens each registered form by name and checks it by the way it appears: a new page is checked in
// the loop, a modal window by the timer. Faults are collected and asserted at the end, so one run
// lists them all.
TEST_P(MoneyColumns, EveryMoneyColumnOfEveryWindowHoldsAmountsThatAddUpInItsFooter)
{
    QStringList faults, checked;
    QString opening;
    tp::MessageRecorder messages; // what a window asks or tells is answered by its default
    // a window that comes up modally is checked as it opened, then closed
    QTimer modal;
    // A modal window runs its own event loop inside FormRegistry::open, which does not return
    // until the window closes. Only something driven by events, like this timer, can check and
    // close it meanwhile.
    modal.setInterval(20);
    QObject::connect(&modal, &QTimer::timeout, [&] {
        QWidget* w = QApplication::activeModalWidget();
        if (!w || !w->isVisible() || w->property("tp_checked").toBool()) return;
        // The window stays the active modal one until it closes, so without this mark the next
        // tick would queue a second check of it.
        w->setProperty("tp_checked", true);
        // With w as context the call is dropped if the window is destroyed first, so the lambda
        // does not run on a dead widget.
        QTimer::singleShot(0, w, [&, w] {
            checked << opening + QStringLiteral(" (modal)");
            faults << moneyFaultsIn(w, opening);
            if (auto* d = qobject_cast<QDialog*>(w)) d->reject();
            else w->close();
        });
    });
    // Started before the main window is shown, so a modal window during start-up is handled too;
    // its faults then carry an empty name.
    modal.start();

    main->showMaximized();
    settle();
    QTabWidget* pages = main->AdvPageControl1;
    for (const QString& name : FormRegistry::names()) {
        // Set before the call to open, because the timer's lambda reads it while that call is
        // still running.
        opening = name;
        // A higher count after opening is the sign that the form came up as a docked page.
        const int before = pages->count();
        FormRegistry::open(name);
        settle();
        if (pages->count() > before) {
            QWidget* form = U_Public::DockTabForm(pages->currentWidget());
            if (!form) continue;
            checked << name;
            if (auto* q = qobject_cast<TQueryForm*>(form)) {
                // the whole history, every tab's query
                if (q->DateTimePicker1) q->DateTimePicker1->setDate(QDate(2000, 1, 1));
                // Each tab is queried and settled before its cells are read. The check covers the
                // whole form, so a fault in one grid can be listed under several tab captions.
                for (int t = 0; t < q->tabCount(); ++t) {
                    q->setCurrentTab(t);
                    q->Query();
                    settle();
                    faults << moneyFaultsIn(form, name + QStringLiteral(" › ") + q->tabCaption(t));
                }
            } else {
                // Forms other than query forms are checked with the rows they load on opening.
                faults << moneyFaultsIn(form, name);
            }
            // Closed and settled before the next name, so that the next page count does not
            // include this form.
            form->close();
            settle();
        }
        // Clears windows that opened neither as a page nor modally; they are not counted in
        // checked.
        closeOtherWindows();
    }
    modal.stop();
    // Without this the test would pass with nothing opened, since no windows means no faults.
    EXPECT_GT(checked.size(), 100) << checked.join(u'\n').toStdString();
    faults.removeDuplicates();
    EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
}

} // namespace
