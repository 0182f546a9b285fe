// The business history opened through the registry after the program's real start-up on each
// engine, over the posted ledger: the document types and the rows they keep, the party panel's
// Enter rules over suppliers, customers and members, and the print preview of each movement kind.
#include "finance_ledger.h"

#include "TFzhcx.h"

#include "client_shell/F_Popedom.h"
#include "client_shell/FormNames.h"
#include "client_shell/FormRegistry.h"
#include "client_shell/U_Public_Session.h"
#include "client_shell/tests/print_test_support.h"
#include "client_shell/widgets/DBGridEh.h"
#include "server_access/ClientDataSet.h"

#include <QFileInfo>
#include <QPushButton>
#include <algorithm>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

using namespace fintest;
using shelltest::shownCells;
using shelltest::shownFooters;
using shelltest::shownRows;

class BusinessHistory : public LedgerTest {
protected:
    BusinessHistory() { programFolder = printtest::binFolder(); } // where the program is installed: its print templates
    void seed() override
    {
        LedgerTest::seed();
        // no posting writes splits (11, 12) or bundles (13, 14); a row of each, as older data may
        // hold, for the document types that read them
        ts->exec("insert into StockChange (id, zt, ztsm, P_ID, dj, sl, dzl, W_Name, DW_Name, Date_Time, U_Name, Personnel_Name, "
                 "Settlement, bz, InvoiceNO, Chain_ID) values "
                 "('CF01', 11, '拆分出库', 'P002', 5, -1, 1, '总仓', '', '" + day(T) + " 10:00:00', 'admin', '李四', '', '', '', '01'), "
                 "('KB01', 13, '捆绑出库', 'P002', 6, -1, 1, '总仓', '', '" + day(T) + " 10:00:00', 'admin', '李四', '', '', '', '01')");
    }
    // Opened as the menu and the frames' links open it: by its registered name, docked as "fzhcx",
    // for the ledger's whole period.
    TFzhcx* form()
    {
        EXPECT_TRUE(FormRegistry::open(tp::forms::TFzhcx));
        QCoreApplication::processEvents();
        auto* f = qobject_cast<TFzhcx*>(U_Public::FindFormWidget(QStringLiteral("fzhcx")));
        if (f) {
            f->show();
            f->DateTimePicker1->setDate(E);
            f->DateTimePicker2->setDate(T);
        }
        return f;
    }
    static QStringList ids(const TFzhcx& f)
    {
        QStringList out;
        for (const QStringList& r : shownCells(*f.grid(0), {"id", "W_Name"})) out << r.join('@');
        out.sort();
        return out;
    }
    static QStringList sorted(QStringList l)
    {
        l.sort();
        return l;
    }
    static QString at(const QString& id, const char* w) { return id + u'@' + QString::fromUtf8(w); }
};

} // namespace

TEST_P(BusinessHistory, DocumentTypesKeepTheirMovementKinds)
{
    TFzhcx* f = form();
    ASSERT_TRUE(f);
    EXPECT_EQ(shownRows(*f->grid(0)), 0) << "nothing runs at opening";
    // one row per document, movement kind and warehouse; the payment (no movement), the opening
    // stock and the part issued to a repair (no head, not a stock document) are in no part
    const struct {
        const char* type;
        QStringList rows;
    } cases[] = {
        {"所有单据", {at(purchase, "总仓"), at(purchaseReturn, "总仓"), at(sale, "总仓"), at(saleReturn, "总仓"), at(till, "分仓"),
                  at(transfer, "总仓"), at(transfer, "分仓"), at(loss, "总仓"), at(gain, "分仓"), "CF01@总仓", "KB01@总仓"}},
        {"进货单", {at(purchase, "总仓")}},
        {"进货退货单", {at(purchaseReturn, "总仓")}},
        {"销售单", {at(sale, "总仓"), at(till, "分仓")}},
        {"销售退货单", {at(saleReturn, "总仓")}},
        {"调拔单", {at(transfer, "总仓"), at(transfer, "分仓")}},
        {"报损单", {at(loss, "总仓")}},
        {"报溢单", {at(gain, "分仓")}},
        {"拆分单", {"CF01@总仓"}},
        {"捆绑单", {"KB01@总仓"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        f->AdvComboBox1->setCurrentText(QString::fromUtf8(c.type));
        QTest::mouseClick(f->BitBtn1, Qt::LeftButton);
        EXPECT_EQ(str(ids(*f)), str(sorted(c.rows)));
    }
    // the heads' amounts: the sale paid 140 and 60 later with 10 off, so 40 still owed; the till
    // sale paid in full; the purchase with its remark
    f->AdvComboBox1->setCurrentText("销售单");
    QTest::mouseClick(f->BitBtn1, Qt::LeftButton);
    QList<QStringList> amounts = shownCells(*f->grid(0), {"id", "ys_je", "ss", "yh_je", "qkje"});
    std::sort(amounts.begin(), amounts.end());
    QList<QStringList> due{{sale, "250.00", "200.00", "10.00", "40.00"}, {till, "100.00", "100.00", "0.00", "0.00"}};
    std::sort(due.begin(), due.end());
    EXPECT_EQ(str(amounts), str(due));
    EXPECT_EQ(str(shownFooters(*f->grid(0), {"id", "Date_Time", "ys_je", "qkje"})), str(QStringList{"记录数：", "2", "350.00", "40.00"}));
    f->AdvComboBox1->setCurrentText("进货单");
    QTest::mouseClick(f->BitBtn1, Qt::LeftButton);
    EXPECT_EQ(str(shownCells(*f->grid(0), {"ys_je", "ss", "yh_je", "qkje", "bz"})),
              str(QList<QStringList>{{"200.00", "200.00", "0.00", "0.00", "进货备注"}}));
    // stock documents at their line prices: the transfer each side 2 × 20
    f->AdvComboBox1->setCurrentText("调拔单");
    QTest::mouseClick(f->BitBtn1, Qt::LeftButton);
    EXPECT_EQ(str(shownCells(*f->grid(0), {"ys_je", "ss", "qkje"})),
              str(QList<QStringList>{{"40.00", "40.00", "0.00"}, {"40.00", "40.00", "0.00"}}));

    // the number box finds by any part of the number or the invoice number, not the remark
    f->AdvComboBox1->setCurrentIndex(0);
    const struct {
        QString text;
        QStringList rows;
    } numbers[] = {{purchase.left(6), {at(purchase, "总仓")}}, {"778", {at(purchase, "总仓")}}, {"进货备注", {}}, {"%", {}}};
    for (const auto& n : numbers) {
        SCOPED_TRACE(n.text.toStdString());
        f->AdvEdit_cx->setText(n.text);
        QTest::keyClick(f->AdvEdit_cx, Qt::Key_Return);
        EXPECT_EQ(str(ids(*f)), str(n.rows));
    }
    f->AdvEdit_cx->clear();
    // a warehouse chosen
    f->AdvComboBox_ck->setCurrentText("分仓");
    EXPECT_EQ(str(ids(*f)), str(sorted({at(transfer, "分仓"), at(till, "分仓"), at(gain, "分仓")})));
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join('|').toStdString();
}

TEST_P(BusinessHistory, NoWarehousesOfTheOperatorListNothing)
{
    addOperator("10", "小张", {{"U_Other", "111111111111"}});
    handOverTo("小张", "1");
    TFzhcx* f = form();
    ASSERT_TRUE(f);
    QTest::mouseClick(f->BitBtn1, Qt::LeftButton);
    EXPECT_EQ(shownRows(*f->grid(0)), 0);
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join('|').toStdString();
}

TEST_P(BusinessHistory, PartyPanelEnterRules)
{
    TFzhcx* f = form();
    ASSERT_TRUE(f);
    QLineEdit* box = f->PartyEdit;
    EXPECT_EQ(box->objectName(), "AdvEditBtn2");
    // the button lists every active supplier, customer and member, in that order
    QTest::mouseClick(f->PartyButton, Qt::LeftButton);
    ASSERT_TRUE(f->Panel8->isVisible());
    QList<QStringList> listed = shownCells(*f->DBGridEh6, {"lx", "C_ID"});
    EXPECT_EQ(listed, (QList<QStringList>{{"供货商", "G001"}, listed.value(1), listed.value(2), {"会员", "H001"}}));
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, (QList<QStringList>{{"会员", "H001"}, {"供货商", "G001"}, {"客户", "K001"}, {"客户", "K002"}}));
    QTest::mouseClick(f->SpeedButton8, Qt::LeftButton);
    EXPECT_FALSE(f->Panel8->isVisible());

    // panel hidden: one hit is taken at once and queries
    box->setText("13600000001");
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(box->text(), "会员张");
    EXPECT_FALSE(f->Panel8->isVisible());
    EXPECT_EQ(str(ids(*f)), str(QStringList{at(till, "分仓")}));
    // panel hidden, several hits: the panel opens on them
    box->setText("华");
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_TRUE(f->Panel8->isVisible());
    EXPECT_EQ(shownCells(*f->DBGridEh6, {"lx", "C_Name"}), (QList<QStringList>{{"供货商", "华为代理"}, {"客户", "华南客户"}}));
    // panel shown: no hit keeps the focus in the box, several move it to the list
    box->setText("无此单位");
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_TRUE(box->hasFocus());
    box->setText("华");
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_TRUE(f->DBGridEh6->hasFocus());
    // panel shown, one hit (by short code): taken, the panel closes, the query runs
    box->setFocus();
    box->setText("HWDL");
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(box->text(), "华为代理");
    EXPECT_FALSE(f->Panel8->isVisible());
    EXPECT_EQ(str(ids(*f)), str(sorted({at(purchase, "总仓"), at(purchaseReturn, "总仓")})));
    // blanks around a name are kept, so it matches no party
    box->setText(" 华为代理");
    QTest::mouseClick(f->BitBtn1, Qt::LeftButton);
    EXPECT_EQ(shownRows(*f->grid(0)), 0);
    // an empty box runs the query over every party
    box->setText("  ");
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_FALSE(f->Panel8->isVisible());
    EXPECT_EQ(shownRows(*f->grid(0)), 11);
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join('|').toStdString();
}

TEST_P(BusinessHistory, ViewerByMovementKind)
{
    TFzhcx* f = form();
    ASSERT_TRUE(f);
    {
        printtest::JobRecorder jobs;
        QTest::keyClick(f, Qt::Key_F4);
        EXPECT_TRUE(jobs.jobs.isEmpty()) << "nothing to view on an empty list";
    }
    QTest::mouseClick(f->BitBtn1, Qt::LeftButton);
    QStringList seen;
    for (int r = 0; r < f->CDS_DJ->RecordCount(); ++r) {
        f->CDS_DJ->setRecNo(r + 1);
        printtest::JobRecorder jobs;
        f->SpeedButton_View->click();
        const QString zt = f->CDS_DJ->FieldByName("zt").AsString();
        seen << zt + QLatin1Char('=') + (jobs.jobs.isEmpty() ? QString() : QFileInfo(jobs.last().templatePath).completeBaseName());
        if (!jobs.jobs.isEmpty()) EXPECT_TRUE(jobs.last().preview) << zt.toStdString();
    }
    seen.removeDuplicates();
    seen.sort();
    // splits and bundles have no viewer
    EXPECT_EQ(seen, (QStringList{"10=byd", "11=", "13=", "2=rkd", "3=thd", "4=xsd", "5=xsthd", "7=dbd", "8=dbd", "9=bsd"}));
}

TEST_P(BusinessHistory, OpensFromBothFrameLinksUnderItsRight)
{
    // 小李 lacks item 1 of group 6
    addOperator("11", "小李", {{"U_Other", "011111111111"}});
    QWidget* frames[] = {main->F_Purchase1, main->F_Sale1};
    const char* labels[] = {"Label8", "Label7"};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(labels[i]);
        auto* b = frames[i]->findChild<QPushButton*>(QString::fromLatin1(labels[i]));
        ASSERT_TRUE(b);
        EXPECT_EQ(b->text(), "经营历程");
        b->click();
        QCoreApplication::processEvents();
        auto* f = qobject_cast<TFzhcx*>(U_Public::FindFormWidget(QStringLiteral("fzhcx")));
        ASSERT_TRUE(f);
        EXPECT_EQ(f->windowTitle(), "经营历程");
        b->click(); // a second opening activates the same tab
        QCoreApplication::processEvents();
        EXPECT_EQ(U_Public::FindFormWidget(QStringLiteral("fzhcx")), f);
        f->close();
        for (int k = 0; k < 3; ++k) {
            QApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    // the next shift's operator without item 1 of group 6: the notice and no form
    handOverTo("小李", "1");
    bool refused = false;
    shelltest::ModalScript script;
    script.then([&refused](QWidget* w) {
        auto* p = qobject_cast<TF_Popedom*>(w);
        if (p) {
            refused = true;
            shelltest::ModalScript::click(p->Button1);
        }
        return p != nullptr;
    });
    main->F_Purchase1->findChild<QPushButton*>("Label8")->click();
    QCoreApplication::processEvents();
    EXPECT_TRUE(refused);
    EXPECT_FALSE(U_Public::FindFormWidget(QStringLiteral("fzhcx")));
}

INSTANTIATE_TEST_SUITE_P(Engines, BusinessHistory, ::testing::ValuesIn(testkit::testEngines()));
