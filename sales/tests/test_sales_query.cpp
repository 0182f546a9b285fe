// The sales and returns query over a small shop: its four tabs and their filters, the party box,
// the drill-downs, the cost columns, reverse posting and deletion through the server, and the
// chooser of the sale to return against.
#include "sales_query_fixture.h"

#include "TF_S_XS_TH.h"

#include "client_shell/widgets/DBGridEh.h"
#include "client_shell/F_Delete_dj.h"
#include "client_shell/F_Popedom.h"
#include "client_shell/F_wx_fjz.h"
#include "client_shell/tests/grid_view_support.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

using salestest::Line;

namespace {

// Reads from the record the cursor stands on, as str below does, so a test must first place the
// cursor with First, Next, Locate or setRecNo.
double num(const tp::ClientDataSet& ds, const char* field) { return ds.FieldByName(QString::fromLatin1(field)).AsFloat(); }
QString str(const tp::ClientDataSet& ds, const char* field) { return ds.FieldByName(QString::fromLatin1(field)).AsString(); }

// Collects one field over the whole set in its present order, so a comparison checks sorting as
// well as content. It reads by row number through cellAt and does not step the cursor itself, so
// num and str can still be used on the current record afterwards.
QStringList column(tp::ClientDataSet& ds, const char* field)
{
    QStringList out;
    // A set that is not open gives the same empty list as an open one without rows.
    if (!ds.Active()) return out;
    for (int r = 0; r < ds.RecordCount(); ++r) out << ds.cellAt(r, ds.FieldIndex(QString::fromLatin1(field))).toString();
    return out;
}

} // namespace

// Gives the tests one small trading history and the steps they share: open a window, query a tab,
// go to a document. The expected figures in the tests follow from the documents in seed, so a
// changed price, quantity, discount or date there means recalculating them.
class SalesQuery : public salestest::Shop {
protected:
    // The order matters: the basic shop data come first, then the purchase that puts the goods in
    // stock, then the sales, and last the return, which needs the number of S1. The totals work
    // out as price times quantity times discount: S1 is 1500 + 30 * 2 * 0.9 = 1554 and R1 is 30 *
    // 1 * 0.9 = 27. CH3 is bought but never sold, so it must not turn up in the sales figures.
    void seed() override
    {
        Shop::seed();
        const QDate march(2024, 3, 1);
        post("Save_cgjh", "G001", "仓库A", march, {{"P001", "CH1", 1000}, {"P001", "CH2", 1000}, {"P001", "CH3", 1000}, {"P002", "", 10, 10}});
        S1 = post("Save_PfXs", "K001", "仓库A", QDate(2024, 3, 5), {{"P001", "CH1", 1500}, {"P002", "", 30, 2, 0.9}});
        S2 = post("Save_PfXs", "K002", "仓库A", QDate(2024, 3, 20), {{"P001", "CH2", 1600}});
        R1 = post("Save_XsTh", "K001", "仓库A", QDate(2024, 4, 2), {{"P002", "", 30, 1, 0.9}}, S1);
    }
    // Fixes the period to March and April 2024, which covers all seeded documents, so the results
    // do not depend on the day the tests run. The window is really shown, since the tests send
    // mouse clicks and check visibility. The caller owns it.
    std::unique_ptr<TF_S_XS_TH> open()
    {
        auto f = std::make_unique<TF_S_XS_TH>();
        f->DateTimePicker1->setDate(QDate(2024, 3, 1));
        f->DateTimePicker2->setDate(QDate(2024, 4, 30));
        f->show();
        return f;
    }
    // The tab has to be current before the click, because the one query button serves all tabs.
    void run(TF_S_XS_TH& f, int tab)
    {
        f.setCurrentTab(tab);
        QTest::mouseClick(f.BitBtn1, Qt::LeftButton);
    }
    // Moving the cursor from code is followed by an explicit showLines, so that the lower grid
    // belongs to the document found. If the number is not in the list it returns false and leaves
    // the lines alone, hence the ASSERT_TRUE around most calls.
    static bool locate(TF_S_XS_TH& f, const QString& id)
    {
        if (!f.CDS_XSTHD->Locate(QStringLiteral("id"), id)) return false;
        f.showLines();
        return true;
    }
    // Document numbers handed back by post: S1 and S2 are sales to K001 and K002, R1 is the return
    // against S1.
    QString S1, S2, R1;
};

TEST_P(SalesQuery, TabsListDocumentsGoodsLinesAndCategories)
{
    auto f = open();
    run(*f, TF_S_XS_TH::TabDocuments);
    // newest first; the current document's lines below it
    EXPECT_EQ(column(*f->CDS_XSTHD, "id"), (QStringList{R1, S2, S1}));
    // numbers, dates and amounts shown whole
    const QStringList cut = shelltest::cutCells(*f->grid(0), {"id", "Date_Time", "YS_je", "SS_je"});
    EXPECT_TRUE(cut.isEmpty()) << cut.join('|').toStdString();
    // The cursor starts on R1, the newest document, which has a single line.
    EXPECT_EQ(f->CDS_XSTHD_mx->RecordCount(), 1);
    EXPECT_DOUBLE_EQ(num(*f->CDS_XSTHD_mx, "sl"), 1); // a return line reads positive
    EXPECT_NEAR(num(*f->CDS_XSTHD_mx, "zje"), 27, 1e-9);
    // a click on another document shows its lines
    const int s1row = 2;
    // Rows of the grid model count from 0, so row 2 is the third document, S1. The click goes to
    // the viewport because visualRect gives viewport coordinates.
    const QRect cell = f->grid(0)->visualRect(f->grid(0)->model()->index(s1row, 0));
    QTest::mouseClick(f->grid(0)->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(f->findChild<QLabel*>(QStringLiteral("Label_DBGridEh2"))->text(), S1);
    EXPECT_EQ(f->CDS_XSTHD_mx->RecordCount(), 2);
    ASSERT_TRUE(locate(*f, S1));
    EXPECT_NEAR(num(*f->CDS_XSTHD, "qk"), 0, 1e-9);
    EXPECT_NEAR(num(*f->CDS_XSTHD, "YS_je"), 1554, 1e-9);

    run(*f, TF_S_XS_TH::TabGoods);
    ASSERT_EQ(column(*f->CDS_XTHZ, "P_ID"), (QStringList{"P001", "P002"}));
    f->CDS_XTHZ->First();
    // P001 was sold twice, CH1 for 1500 and CH2 for 1600, making 3100. Each unit cost 1000, which
    // leaves a profit of 1100.
    EXPECT_DOUBLE_EQ(num(*f->CDS_XTHZ, "xssl"), 2);
    EXPECT_NEAR(num(*f->CDS_XTHZ, "xsje"), 3100, 1e-9);
    EXPECT_NEAR(num(*f->CDS_XTHZ, "lr"), 1100, 1e-9);
    f->CDS_XTHZ->Next();
    EXPECT_DOUBLE_EQ(num(*f->CDS_XTHZ, "xssl"), 1); // two sold, one back
    // Sales of 54 less the return of 27.
    EXPECT_NEAR(num(*f->CDS_XTHZ, "xsje"), 27, 1e-9);

    run(*f, TF_S_XS_TH::TabLines);
    // Two lines from S1, one from S2 and one from R1.
    EXPECT_EQ(f->CDS_XTLS->RecordCount(), 4);
    EXPECT_EQ(str(*f->CDS_XTLS, "id"), R1); // newest line first

    run(*f, TF_S_XS_TH::TabCategories);
    ASSERT_EQ(column(*f->ClientDataSet1, "splx"), (QStringList{"智能机", "配件"}));
    // Record numbers count from 1, so this is the second category, 配件. Here sales (2 for 54),
    // returns (1 for 27) and the net of both (1 for 27) stand in separate columns, whereas the
    // goods summary shows the net alone.
    f->ClientDataSet1->setRecNo(2);
    EXPECT_DOUBLE_EQ(num(*f->ClientDataSet1, "xssl"), 2);
    EXPECT_NEAR(num(*f->ClientDataSet1, "xsje"), 54, 1e-9);
    EXPECT_DOUBLE_EQ(num(*f->ClientDataSet1, "thsl"), 1);
    EXPECT_NEAR(num(*f->ClientDataSet1, "thje"), 27, 1e-9);
    EXPECT_DOUBLE_EQ(num(*f->ClientDataSet1, "zsl"), 1);
    EXPECT_NEAR(num(*f->ClientDataSet1, "zje"), 27, 1e-9);
    // a category with only returns in the period: sales 0, negative totals
    f->DateTimePicker1->setDate(QDate(2024, 4, 1));
    run(*f, TF_S_XS_TH::TabCategories);
    ASSERT_EQ(column(*f->ClientDataSet1, "splx"), QStringList{"配件"});
    EXPECT_DOUBLE_EQ(num(*f->ClientDataSet1, "xssl"), 0);
    EXPECT_DOUBLE_EQ(num(*f->ClientDataSet1, "zsl"), -1);
    EXPECT_NEAR(num(*f->ClientDataSet1, "zje"), -27, 1e-9);
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join('\n').toStdString();
}

TEST_P(SalesQuery, FiltersNarrowEveryTab)
{
    auto f = open();
    // One filter to try: what names it in a failure message, set fills in the control, tab is the
    // tab queried, and ids are the values expected there, in order.
    struct Case {
        const char* what;
        std::function<void(TF_S_XS_TH&)> set;
        int tab;
        QStringList ids; // document numbers of tab 1, goods codes of tab 2, serial numbers of tab 3
    };
    // Builds a setter for the search box. The inner lambda keeps just the pointer, which is fine
    // for the string literals passed here.
    auto text = [](const char* t) { return [t](TF_S_XS_TH& x) { x.AdvEdit_cx->setText(QString::fromUtf8(t)); }; };
    const QList<Case> cases{
        {"serial number in the journal", text("CH2"), TF_S_XS_TH::TabLines, {"CH2"}},
        {"customer phone in the journal", text("13900000002"), TF_S_XS_TH::TabLines, {"CH2"}},
        {"customer short name on documents", text("KHE"), TF_S_XS_TH::TabDocuments, {S2}},
        {"a % typed is taken literally", text("%"), TF_S_XS_TH::TabDocuments, {}},
        {"goods name in the summary", text("保护"), TF_S_XS_TH::TabGoods, {"P002"}},
        {"category with its descendants", [](TF_S_XS_TH& x) {
             // Walks the whole tree, since the category may sit at any depth. P001 is itself
             // listed under 智能机 in the categories tab, so finding it through 手机 shows that
             // descendants are included.
             for (QTreeWidgetItemIterator it(x.RzTreeView1); *it; ++it)
                 if ((*it)->text(0) == QStringLiteral("手机")) x.RzTreeView1->setCurrentItem(*it);
             x.SpeedButton4->click();
         }, TF_S_XS_TH::TabGoods, {"P001"}},
        {"party name on documents", [](TF_S_XS_TH& x) { x.PartyEdit->setText(QStringLiteral("客户二")); }, TF_S_XS_TH::TabDocuments, {S2}},
        {"another warehouse", [](TF_S_XS_TH& x) { x.AdvComboBox_ck->setCurrentText(QStringLiteral("仓库B")); }, TF_S_XS_TH::TabDocuments, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new window for each case, so that no filter carries over from the one before.
        f = open();
        // The tab is chosen before the filter is set, because which controls are enabled depends
        // on the tab.
        f->setCurrentTab(c.tab);
        c.set(*f);
        run(*f, c.tab);
        // Each tab is compared by the field that identifies its rows: document number, goods code
        // or serial number.
        const char* field = c.tab == TF_S_XS_TH::TabDocuments ? "id" : c.tab == TF_S_XS_TH::TabGoods ? "P_ID" : "ch";
        EXPECT_EQ(column(*f->dataSet(c.tab), field), c.ids);
    }
    // an operator without warehouses sees nothing
    f.reset();
    // The old window is closed first, so the new one is opened entirely under the other operator.
    handOverTo(QStringLiteral("新人"));
    f = open();
    for (int tab : {0, 1, 2, 3}) {
        run(*f, tab);
        EXPECT_EQ(f->dataSet(tab)->RecordCount(), 0) << "tab " << tab;
    }
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join('\n').toStdString();
}

TEST_P(SalesQuery, PartyBoxSearchesCustomersAndMembers)
{
    auto f = open();
    run(*f, TF_S_XS_TH::TabDocuments);
    // one hit is taken at once and the query runs
    f->PartyEdit->setText(QStringLiteral("KHE"));
    // KHE matches K002 alone, so Enter replaces the typed text with the customer's full name and
    // narrows the list to S2.
    QTest::keyClick(f->PartyEdit, Qt::Key_Return);
    EXPECT_EQ(f->PartyEdit->text(), QStringLiteral("客户二"));
    EXPECT_EQ(column(*f->CDS_XSTHD, "id"), QStringList{S2});
    // several hits open the panel with them; within it Enter searches again and takes a member
    f->PartyEdit->setText(QStringLiteral("客户"));
    QTest::keyClick(f->PartyEdit, Qt::Key_Return);
    EXPECT_TRUE(f->Panel8->isVisible());
    EXPECT_EQ(column(*f->CDS_Ghs, "C_ID"), (QStringList{"K001", "K002"}));
    // The key goes to the edit box, yet it moves the cursor in the list of hits, from record 1 to
    // 2.
    QTest::keyClick(f->PartyEdit, Qt::Key_Down);
    EXPECT_EQ(f->CDS_Ghs->RecNo(), 2);
    // A phone number finds the member. The panel closes and the document list is empty, since no
    // seeded document belongs to a member.
    f->PartyEdit->setText(QStringLiteral("13700000001"));
    QTest::keyClick(f->PartyEdit, Qt::Key_Return);
    EXPECT_FALSE(f->Panel8->isVisible());
    EXPECT_EQ(f->PartyEdit->text(), QStringLiteral("会员甲"));
    EXPECT_EQ(f->CDS_XSTHD->RecordCount(), 0);
    // the button lists everyone; a type narrows the customers, members stay
    QTest::mouseClick(f->PartyButton, Qt::LeftButton);
    // The box still holds 会员甲 from the last search, but the button ignores it and lists both
    // customers and the member.
    EXPECT_EQ(column(*f->CDS_Ghs, "lx"), (QStringList{"客户", "客户", "会员"}));
    f->RzTreeView2->setCurrentItem(f->RzTreeView2->topLevelItem(0)->child(0));
    EXPECT_EQ(column(*f->CDS_Ghs, "C_ID"), (QStringList{"K001", "K002", "M001"}));
    ts->exec("update CustomerBasic set C_Type='00000001' where C_ID='K002'");
    // Going to the parent and back is needed: setting the item that is already current emits no
    // change signal, so the list would not be read again after the update.
    f->RzTreeView2->setCurrentItem(f->RzTreeView2->topLevelItem(0));
    f->RzTreeView2->setCurrentItem(f->RzTreeView2->topLevelItem(0)->child(0));
    EXPECT_EQ(column(*f->CDS_Ghs, "C_ID"), (QStringList{"K001", "M001"}));
    // Takes the current row, here the first one, K001, and queries at once: its sale and its
    // return remain.
    QTest::mouseClick(f->SpeedButton7, Qt::LeftButton);
    EXPECT_EQ(f->PartyEdit->text(), QStringLiteral("客户一"));
    EXPECT_EQ(column(*f->CDS_XSTHD, "id"), (QStringList{R1, S1}));
}

TEST_P(SalesQuery, DrillDownsOpenTheJournal)
{
    auto f = open();
    run(*f, TF_S_XS_TH::TabDocuments);
    ASSERT_TRUE(locate(*f, S1));
    f->documentLines();
    EXPECT_EQ(f->currentTab(), int(TF_S_XS_TH::TabLines));
    EXPECT_EQ(f->AdvEdit_cx->text(), S1);
    EXPECT_EQ(column(*f->CDS_XTLS, "id"), (QStringList{S1, S1}));
    // a double click in the journal follows the line's goods
    ASSERT_TRUE(f->CDS_XTLS->Locate(QStringLiteral("ch"), QStringLiteral("CH1")));
    // The signal is emitted directly, with no real mouse event. The cursor was put on CH1
    // beforehand, so its goods code P001 becomes the new search text, which brings in CH2 from the
    // other sale too.
    emit f->grid(TF_S_XS_TH::TabLines)->doubleClicked(f->grid(TF_S_XS_TH::TabLines)->currentIndex());
    EXPECT_EQ(f->AdvEdit_cx->text(), QStringLiteral("P001"));
    EXPECT_EQ(column(*f->CDS_XTLS, "ch"), (QStringList{"CH2", "CH1"}));
    // and the goods summary's
    f->AdvEdit_cx->clear();
    run(*f, TF_S_XS_TH::TabGoods);
    ASSERT_TRUE(f->CDS_XTHZ->Locate(QStringLiteral("P_ID"), QStringLiteral("P002")));
    f->goodsLines();
    EXPECT_EQ(f->currentTab(), int(TF_S_XS_TH::TabLines));
    // P002 occurs in S1 and in R1.
    EXPECT_EQ(f->CDS_XTLS->RecordCount(), 2);
}

TEST_P(SalesQuery, CostAndProfitHiddenWithoutTheRight)
{
    for (const bool granted : {true, false}) {
        SCOPED_TRACE(granted ? "granted" : "refused");
        // 新人 has the cost right although he has no warehouses, and op lacks it. Columns are shown
        // or hidden apart from any rows, so the grids need no query here.
        handOverTo(granted ? QStringLiteral("新人") : QStringLiteral("op"));
        auto f = open();
        for (const auto& [tab, field] : QList<std::pair<int, QString>>{{0, "XS_CB"}, {0, "lr"}, {1, "xscb"}, {1, "lr"}, {2, "cb"}, {2, "lr"}})
            EXPECT_EQ(f->grid(tab)->isColumnVisible(field), granted) << tab << " " << field.toStdString();
        // Turnover stays visible to both operators; just cost and profit depend on the right.
        EXPECT_TRUE(f->grid(1)->isColumnVisible(QStringLiteral("xsje")));
    }
}

TEST_P(SalesQuery, ReversePostingAndDeletionGoThroughTheServer)
{
    auto f = open();
    run(*f, TF_S_XS_TH::TabDocuments);
    // reverse posting: the sale comes back as an open temporary document, its unit back in stock
    ASSERT_TRUE(locate(*f, S2));
    {
        // The script must be in place before the click, because the click does not return until
        // the modal dialog is closed. A step returns false for a window of another class and true
        // once it has dealt with its own; remaining() being 0 afterwards proves the dialog did
        // appear.
        shelltest::ModalScript script;
        script.then([](QWidget* w) {
            auto* p = qobject_cast<TF_wx_fjz*>(w);
            if (!p) return false;
            EXPECT_EQ(p->Label7->text(), QStringLiteral("客户二"));
            shelltest::ModalScript::click(p->BitBtn1);
            return true;
        });
        QTest::mouseClick(f->SpeedButton_Fjz, Qt::LeftButton);
        EXPECT_EQ(script.remaining(), 0);
    }
    EXPECT_EQ(boxes.last().request.text, QStringLiteral("反结账单据完成，删除记录可以在临时单据查询中查找！"));
    EXPECT_EQ(count("PJ_CK where id='" + S2 + "'"), 0);
    // Reverse posting leaves the document with zt=4 and SaveZT=0, while the deletion further down
    // leaves zt=5 and SaveZT=1. This pair is what tells the two apart in TempSheet.
    EXPECT_EQ(count("TempSheet where id='" + S2 + "' and zt=4 and SaveZT=0 and ch='CH2'"), 1);
    EXPECT_EQ(count("StockChange where ch='CH2' and T_SL>0 and zt in (1,2,5,8,10,12,16)"), 1);
    EXPECT_EQ(column(*f->CDS_XSTHD, "id"), (QStringList{R1, S1})); // queried again

    // a refusal of the server is shown and the list stays
    ASSERT_TRUE(locate(*f, S1));
    {
        // Unlike S2, S1 has a return posted against it. The dialog is confirmed just as before, so
        // the refusal comes after it, from the server, and S1 stays in PJ_CK.
        shelltest::ModalScript script;
        script.then([](QWidget* w) {
            auto* p = qobject_cast<TF_wx_fjz*>(w);
            if (p) shelltest::ModalScript::click(p->BitBtn1);
            return p != nullptr;
        });
        QTest::mouseClick(f->SpeedButton_Fjz, Qt::LeftButton);
    }
    // Only the fixed beginning of the message is compared; the server's own text follows it.
    EXPECT_TRUE(boxes.last().request.text.startsWith(QStringLiteral("服务器返回提示！"))) << boxes.last().request.text.toStdString();
    EXPECT_EQ(f->CDS_XSTHD->RecordCount(), 2);
    EXPECT_EQ(count("PJ_CK where id='" + S1 + "'"), 1);

    // deletion with a reason: findable among the posted temporary documents
    ASSERT_TRUE(locate(*f, R1));
    {
        shelltest::ModalScript script;
        script.then([](QWidget* w) {
            auto* d = qobject_cast<TF_Delete_dj*>(w);
            if (!d) return false;
            d->Memo1->setPlainText(QStringLiteral("录错"));
            shelltest::ModalScript::click(d->BitBtn1);
            return true;
        });
        QTest::mouseClick(f->SpeedButton_Delete, Qt::LeftButton);
        EXPECT_EQ(script.remaining(), 0);
    }
    EXPECT_EQ(boxes.last().request.text, QStringLiteral("删除单据完成，删除记录可以在临时单据查询中查找！"));
    EXPECT_EQ(count("PJ_CK where id='" + R1 + "'"), 0);
    EXPECT_EQ(count("TempSheet where id='" + R1 + "' and zt=5 and SaveZT=1"), 1);
    // The reason typed in the dialog is stored behind a fixed prefix in the document's remark.
    EXPECT_EQ(text("select dj_bz from TempSheet where id='" + R1 + "'"), QStringLiteral("已删除：录错"));
    // S2 went with the reverse posting and R1 with the deletion, so S1 is left.
    EXPECT_EQ(column(*f->CDS_XSTHD, "id"), QStringList{S1});
}

TEST_P(SalesQuery, RefusedBeforeAnythingIsSent)
{
    // a terminal sale is not deleted here
    ts->exec("insert into PJ_CK (id, Dj_zt, Date_Time, C_id, C_Name, W_Name, YS_je, SS_je, YH_je, yfk_je, XS_CB, bz) values "
             "('LS20240310011-0001', 1, '2024-03-10 10:00:00', '', '', '仓库A', 10, 10, 0, 0, 5, 'POS销售')");
    auto f = open();
    run(*f, TF_S_XS_TH::TabDocuments);
    ASSERT_TRUE(locate(*f, QStringLiteral("LS20240310011-0001")));
    // No modal script is prepared, since the refusal comes before the dialog that asks for a
    // reason.
    QTest::mouseClick(f->SpeedButton_Delete, Qt::LeftButton);
    EXPECT_EQ(boxes.last().request.text, QStringLiteral("前台单据不能删除，请在前台端直接退货！"));
    EXPECT_EQ(count("PJ_CK where id like 'LS%'"), 1);

    // without the rights items: the no-permission notice, nothing sent
    handOverTo(QStringLiteral("op"));
    ASSERT_TRUE(locate(*f, S2));
    // S2 is a sale that can be reverse posted with the right, so here it is the missing right that
    // stops the command.
    for (QPushButton* b : {f->SpeedButton_Fjz, f->SpeedButton_Delete}) {
        shelltest::ModalScript script;
        script.then([](QWidget* w) {
            auto* p = qobject_cast<TF_Popedom*>(w);
            if (p) shelltest::ModalScript::click(p->Button1);
            return p != nullptr;
        });
        QTest::mouseClick(b, Qt::LeftButton);
        EXPECT_EQ(script.remaining(), 0);
    }
    EXPECT_EQ(count("PJ_CK where id='" + S2 + "'"), 1);
    // both commands belong to the document tab
    f->setCurrentTab(TF_S_XS_TH::TabGoods);
    EXPECT_FALSE(f->SpeedButton_Fjz->isEnabled());
    EXPECT_FALSE(f->SpeedButton_Delete->isEnabled());
    EXPECT_TRUE(f->AdvEditBtn_splx->isEnabled());
}

TEST_P(SalesQuery, ChooserTakesOnlyASaleNotYetReturned)
{
    auto f = open();
    // Turns the open window into a chooser: the delete button disappears and the select button
    // takes effect.
    f->setChooser();
    EXPECT_FALSE(f->SpeedButton_Delete->isVisible());
    EXPECT_TRUE(f->SpeedButton_Select->isVisible());
    run(*f, TF_S_XS_TH::TabDocuments);
    // R1 is a return and not a sale, and S1 already has R1 against it. Either choice must leave
    // the window open so that another can be made.
    const QList<std::pair<QString, QString>> refused{{R1, "非销售单不能选中！"}, {S1, "该销售单已经做过退货，不能重复选择！"}};
    for (const auto& [id, message] : refused) {
        ASSERT_TRUE(locate(*f, id));
        QTest::mouseClick(f->SpeedButton_Select, Qt::LeftButton);
        EXPECT_EQ(boxes.last().request.text, message);
        EXPECT_TRUE(f->isVisible());
    }
    ASSERT_TRUE(locate(*f, S2));
    QTest::mouseClick(f->SpeedButton_Select, Qt::LeftButton);
    // Accepting closes the choice with the cursor still on S2, so the caller can read the chosen
    // sale from CDS_XSTHD.
    EXPECT_EQ(f->result(), int(QDialog::Accepted));
    EXPECT_EQ(str(*f->CDS_XSTHD, "C_id"), QStringLiteral("K002"));
}

// Runs each test above once for every database engine that testEngines returns.
INSTANTIATE_TEST_SUITE_P(Engines, SalesQuery, ::testing::ValuesIn(testkit::testEngines()));
