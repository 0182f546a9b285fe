// Returns at the till: goods picked by text or by a sold serial number, a whole receipt taken over,
// the line editor, and the negative lines the sale window receives.
#include "F_Form1.h"
#include "F_LineDialogs.h"
#include "F_POS_th.h"
#include "pos_test_support.h"
#include "client_shell/widgets/DBGridEh.h"
#include "server_access/MsgService.h"

#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

using namespace pos;
using postest::whenModal;
using tp::Currency;

namespace {


// The seeded off-line terminal with sold units of S1 (three, the newest last) and an earlier
// receipt of member M1: two A1 at 100 with rate 0.9 and one N1 at 20.
struct Returns : ::testing::Test {
    postest::OfflineTerminal t;
    std::unique_ptr<TF_POS_th> d;

    Returns()
    {
        const LocalDb& db = workingDb();
        db.exec("insert into StockChange (id, zt, ztsm, P_ID, dj, sl, dzl, T_SL, ch, ys, pz, W_Name, Date_Time) values "
                "('LS2024030502-5001', 4, 'POS销售', 'S1', 1900, 1, 0.95, 1, '35800077', '红', '4G', '总仓', '2024-03-05 10:00:00'), "
                "('LS2024030502-5002', 4, 'POS销售', 'S1', 1800, 1, 0.9, 1, '35800088', '蓝', '8G', '总仓', '2024-03-05 11:00:00'), "
                "('LS2024030502-5003', 4, 'POS销售', 'S1', 1700, 1, 1, 1, '35800099', '绿', '6G', '总仓', '2024-03-05 12:00:00'), "
                "('LS2024030502-5003', 4, 'POS销售', 'S1', 1700, 1, 1, 0, '35800066', '灰', '6G', '总仓', '2024-03-05 12:00:00')");
        db.exec("insert into StockChange (id, zt, ztsm, P_ID, dj, sl, dzl, T_SL, ch, W_Name, DW_ID, T_P_Unit, Date_Time) values "
                "('LS2024030502-5004', 4, 'POS销售', 'A1', 100, 2, 0.9, 2, '', '总仓', 'M1', '个', '2024-03-06 10:00:00'), "
                "('LS2024030502-5004', 4, 'POS销售', 'N1', 20, 1, 1, 1, '', '总仓', 'M1', '', '2024-03-06 10:00:00')");
        db.exec("insert into PJ_CK (id, Dj_zt, Date_Time, C_id, C_Name, W_Name, YS_je, SS_je) values "
                "('LS2024030502-5004', 1, '2024-03-06 10:00:00', 'M1', '王五', '总仓', 200, 200), "
                "('LS2024030502-5104', 1, '2024-03-07 10:00:00', '', '', '总仓', 39, 39), "
                "('CK202403060001', 1, '2024-03-06 10:00:00', '', '', '总仓', 1, 1)");
        d = std::make_unique<TF_POS_th>(*t.form);
        d->show();
    }
    void enter(QLineEdit* box, const QString& text)
    {
        box->setFocus();
        box->setText(text);
        QTest::keyClick(box, Qt::Key_Return);
    }
    QStringList lines(const char* field)
    {
        QStringList out;
        for (int i = 0; i < d->CDS_th.RecordCount(); ++i) out << d->CDS_th.cellAt(i, d->CDS_th.FieldIndex(field)).toString();
        return out;
    }
    QString money(const char* field, int row = 0) { return d->CDS_th.cellAt(row, d->CDS_th.FieldIndex(field)).value<Currency>().toString(2); }
};

} // namespace

TEST_F(Returns, GoodsByTextBySoldSerialAndFromTheList)
{
    tp::MessageRecorder rec;
    // one goods: taken at once at its retail price with its stock
    enter(d->Edit_sp, "手机壳");
    ASSERT_EQ(lines("spid"), QStringList{"A1"});
    EXPECT_EQ(money("dj"), "100.00");
    EXPECT_EQ(lines("kcsl"), QStringList{"5"});
    EXPECT_EQ(lines("sl"), QStringList{"1"});
    EXPECT_EQ(d->Edit_sp->selectedText(), QStringLiteral("手机壳"));
    // no goods, but a sold unit's serial number: that unit at its own price and rate
    enter(d->Edit_sp, "800088");
    ASSERT_EQ(lines("ch"), (QStringList{"", "35800088"}));
    EXPECT_EQ(money("dj", 1), "1800.00");
    EXPECT_EQ(money("zje", 1), "1620.00");
    EXPECT_EQ(lines("kcsl")[1], "1");
    // the same unit again is refused
    enter(d->Edit_sp, "35800088");
    EXPECT_EQ(rec.last().request.text, QStringLiteral("串号：[35800088]已经添加过了，不能重复添加！"));
    EXPECT_EQ(d->CDS_th.RecordCount(), 2);
    // a unit returned already (T_SL 0) is not found; nothing found leaves the text selected
    enter(d->Edit_sp, "35800066");
    EXPECT_EQ(d->CDS_th.RecordCount(), 2);
    EXPECT_EQ(d->Edit_sp->selectedText(), "35800066");
    // several goods: the list opens; the goods's sold units are offered newest first, the second chosen
    enter(d->Edit_sp, "手");
    ASSERT_TRUE(d->Panel_sp->isVisible());
    ASSERT_TRUE(d->CDS_sp.Locate("P_ID", "S1"));
    QStringList offered;
    whenModal<TF_XSCH>([&offered](TF_XSCH* c) {
        EXPECT_EQ(c->windowTitle(), QStringLiteral("选择要退货的串号"));
        for (int i = 0; i < c->CDS.RecordCount(); ++i) offered << c->CDS.cellAt(i, c->CDS.FieldIndex("ch")).toString();
        c->CDS.setRecNo(3);
        c->accept();
    });
    QTest::keyClick(d->Grid_sp, Qt::Key_Return);
    EXPECT_EQ(offered, (QStringList{"35800099", "35800088", "35800077"}));
    EXPECT_FALSE(d->Panel_sp->isVisible());
    ASSERT_EQ(d->CDS_th.RecordCount(), 3);
    EXPECT_EQ(lines("ch")[2], "35800077");
    EXPECT_EQ(money("dj", 2), "1900.00");
    EXPECT_EQ(lines("dzl")[2], "0.95");
    EXPECT_EQ(lines("ys")[2], QStringLiteral("红"));
    EXPECT_TRUE(rec.errors().isEmpty());
}

TEST_F(Returns, AWholeReceiptComesWithItsPricesAndMember)
{
    QTest::keyClick(d.get(), Qt::Key_F2);
    EXPECT_EQ(d->mode(), TF_POS_th::ReceiptMode);
    // "CK" numbers are not till receipts; "5" matches two "LS" receipts: the list opens
    enter(d->Edit_dj, "CK2024");
    EXPECT_FALSE(d->Panel_dj->isVisible());
    EXPECT_TRUE(d->CDS_th.IsEmpty());
    enter(d->Edit_dj, "LS2024030502-5");
    ASSERT_TRUE(d->Panel_dj->isVisible());
    EXPECT_EQ(d->CDS_dj.RecordCount(), 2);
    QTest::keyClick(d.get(), Qt::Key_Escape); // closes the list only
    EXPECT_FALSE(d->Panel_dj->isVisible());
    EXPECT_TRUE(d->isVisible());
    enter(d->Edit_dj, "5004");
    EXPECT_EQ(lines("spid"), (QStringList{"A1", "N1"}));
    EXPECT_EQ(lines("sl"), (QStringList{"2", "1"}));
    EXPECT_EQ(lines("dzl"), (QStringList{"0.9", "1"}));
    EXPECT_EQ(money("zje", 0), "180.00");
    EXPECT_EQ(lines("hykh"), (QStringList{"M1", "M1"}));
    EXPECT_EQ(lines("kcsl"), (QStringList{"5", "0"}));
    EXPECT_EQ(lines("dw"), (QStringList{QStringLiteral("个"), QStringLiteral("次")}));
    // the lines come in the receipt's order, a service before the goods when it was rung up first
    workingDb().exec("insert into StockChange (id, zt, ztsm, P_ID, dj, sl, dzl, T_SL, ch, W_Name, T_P_Unit, Date_Time) values "
                     "('LS2024030602-6001', 4, 'POS销售', 'N1', 20, 1, 1, 1, '', '总仓', '', '2024-03-06 11:00:00'), "
                     "('LS2024030602-6001', 4, 'POS销售', 'A1', 100, 1, 1, 1, '', '总仓', '个', '2024-03-06 11:00:00')");
    workingDb().exec("insert into PJ_CK (id, Dj_zt, Date_Time, C_id, C_Name, W_Name, YS_je, SS_je) values "
                     "('LS2024030602-6001', 1, '2024-03-06 11:00:00', '', '', '总仓', 120, 120)");
    enter(d->Edit_dj, "6001");
    EXPECT_EQ(lines("spid"), (QStringList{"N1", "A1"}));
    // another mode empties the lines
    QTest::keyClick(d.get(), Qt::Key_F1);
    EXPECT_TRUE(d->CDS_th.IsEmpty());
    EXPECT_EQ(d->focusWidget(), d->Edit_sp);
}

TEST_F(Returns, ConfirmingAppendsNegativeLinesAndOpensTheMember)
{
    tp::MessageRecorder rec;
    QTest::keyClick(d.get(), Qt::Key_F2);
    enter(d->Edit_dj, "5004");
    // the second line: quantity 2 through the line editor
    d->CDS_th.setRecNo(2);
    whenModal<TF_POS_th_xg>([](TF_POS_th_xg* x) {
        EXPECT_EQ(x->Label_lsj->text(), "20.00");
        x->Edit_sl->setValue(2);
        EXPECT_EQ(x->Edit_zje->text(), "40.00");
        QTest::keyClick(x, Qt::Key_F5);
    });
    QTest::keyClick(d.get(), Qt::Key_F4);
    EXPECT_EQ(money("zje", 1), "40.00");
    // and the first back to one
    d->CDS_th.setRecNo(1);
    whenModal<TF_POS_th_xg>([](TF_POS_th_xg* x) {
        x->Edit_sl->setValue(1);
        QTest::keyClick(x, Qt::Key_F5);
    });
    d->editLine();
    QTest::keyClick(d.get(), Qt::Key_F5);
    EXPECT_EQ(d->result(), QDialog::Accepted);
    EXPECT_EQ(t.form->memberId(), "M1");
    EXPECT_EQ(t.column("sl"), (QStringList{"-1", "-2"}));
    EXPECT_EQ(t.column("zje"), (QStringList{"-90", "-40"}));
    EXPECT_EQ(t.column("bz"), (QStringList{QStringLiteral("退货"), QStringLiteral("退货")}));
    EXPECT_EQ(t.column("DZL"), (QStringList{"0.9", "1"}));
    EXPECT_EQ(t.column("zhj"), (QStringList{"90", "20"}));
    EXPECT_EQ(t.column("kc_sp"), (QStringList{"0", "1"}));
    EXPECT_EQ(t.column("Part_SL"), (QStringList{"5", "0"}));
    EXPECT_TRUE(rec.errors().isEmpty()) << rec.errors().join("|").toStdString();
}

TEST_F(Returns, DeletingAsksAndNothingToConfirmAddsNothing)
{
    tp::MessageRecorder rec;
    enter(d->Edit_sp, "手机壳");
    rec.answerNo();
    QTest::keyClick(d.get(), Qt::Key_Delete);
    EXPECT_EQ(rec.last().request.text, QStringLiteral("是否要删除该商品?"));
    EXPECT_EQ(d->CDS_th.RecordCount(), 1);
    rec.answerYes();
    QTest::keyClick(d.get(), Qt::Key_Delete);
    EXPECT_TRUE(d->CDS_th.IsEmpty());
    QTest::keyClick(d.get(), Qt::Key_F5);
    EXPECT_EQ(d->result(), QDialog::Accepted);
    EXPECT_TRUE(t.form->CDS_Ls.IsEmpty());
    EXPECT_TRUE(t.form->memberId().isEmpty());
}
