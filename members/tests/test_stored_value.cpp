// The stored-value form from the member frame after the real start-up: the usable members only,
// a top-up from the list, the top-up history by period with the branch rule, the receipt reprint
// with today's stored value, and the link that shows only the history.
#include "member_test_support.h"

#include "StoredValue.h"
#include "TopUp.h"

#include "client_shell/printing/RawPrint.h"

#include <QAction>
#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QTemporaryDir>

namespace {

using namespace membertest;

// Each test runs once per database engine from testEngines(), on rows seeded afresh with members,
// a second branch and an operator of that branch.
class StoredValue : public MemberFormTest {
protected:
    void seed() override
    {
        MemberFormTest::seed();
        // 0003 has M_State 1 and is the member the list must leave out. 0001 and 0002 differ in
        // type, so the type filter can tell them apart, and zs is what the search test types.
        ts->exec("insert into Member (M_ID, M_Name, M_NameShort, M_Type, M_Money, M_Integral, M_Consume, M_Tel, M_State) values "
                 "('0001', '张三', 'zs', '普通会员', 0, 0, 0, '139', 0), ('0002', '李四', 'ls', '金卡会员', 0, 0, 0, '', 0), "
                 "('0003', '王五', 'ww', '普通会员', 0, 0, 0, '', 1)");
        // clerk has an empty password, which is what the handover passes, and belongs to branch
        // 02.
        ts->exec("insert into Users (id, U_Name, U_Pass, U_Ht, U_Qt, Chain_ID, Chain_Name) values ('09', 'clerk', '', 1, 1, '02', '分店')");
        ts->exec("insert into Chain (Chain_ID, Chain_Name) values ('02', '分店')");
    }
    // A top-up booked at a branch on a day.
    void booked(const char* mid, const char* paid, const char* day, const char* chain)
    {
        // Writes the history row only; Member.M_Money stays as it was. The id is built from member
        // and day, so 0001 on 2026-03-01 gives CZ000120260301, and a second booking for the same
        // member and day would repeat it. The bonus is 0.
        ts->exec(QStringLiteral("insert into M_Money (id, M_ID, M_M_Money, M_Yh_Money, M_DataTime, Settlement, M_M_bz, U_Name, Chain_ID, dqje)"
                                " values ('CZ%1%2', '%1', %3, 0, '%4 10:00:00', '现金', '', 'admin', '%5', 0)")
                     .arg(QString::fromLatin1(mid), QString::fromLatin1(day).remove('-'), QString::fromLatin1(paid),
                          QString::fromLatin1(day), QString::fromLatin1(chain)));
    }
};
INSTANTIATE_TEST_SUITE_P(Engines, StoredValue, ::testing::ValuesIn(testkit::testEngines()));

TEST_P(StoredValue, ListsUsableMembersAndTopsUpTheChosenOne)
{
    clickFrame("AdvShapeButton5");
    auto* f = docked<TF_member_hycz>("F_member_hycz");
    ASSERT_TRUE(f);
    EXPECT_EQ(f->PageControl1->currentIndex(), 0);
    TStoredValueList* list = f->Members;
    EXPECT_EQ(shownRows(*list->DBGridEh1), 0); // empty until the first query
    QTest::mouseClick(list->BitBtn1, Qt::LeftButton);
    QList<QStringList> listed = shownCells(*list->DBGridEh1, {"M_ID", "M_Name"});
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, (QList<QStringList>{{"0001", "张三"}, {"0002", "李四"}}));
    EXPECT_EQ(shownFooters(*list->DBGridEh1, {"M_ID", "M_Name"}), (QStringList{"记录数：", "2"}));
    // Picking a type narrows the list at once, with no click on the query button.
    list->AdvComboBox1->setCurrentText(QStringLiteral("金卡会员"));
    EXPECT_EQ(shownCells(*list->DBGridEh1, {"M_ID"}), (QList<QStringList>{{"0002"}}));
    // The type goes back first: 0001 is a 普通会员, so a filter left on 金卡会员 could hide the row the
    // search should find.
    list->AdvComboBox1->setCurrentIndex(0);
    type(list->AdvEdit_cx, QStringLiteral("zs"));
    QTest::keyClick(list->AdvEdit_cx, Qt::Key_Return);
    EXPECT_EQ(shownCells(*list->DBGridEh1, {"M_ID"}), (QList<QStringList>{{"0001"}}));

    QStringList shown;
    ModalScript script;
    // Queued before the click because the modal dialog holds up the test until it closes. The
    // labels are read before the amount is entered, so they show the balance before the top-up.
    script.then([&](QWidget* w) {
        auto* d = qobject_cast<TF_M_Money*>(w);
        if (!d) return false;
        shown << d->Label_hyid->text() << d->Label_hymc->text() << d->Label_hylx->text() << d->Label_knje->text();
        d->AdvEdit2->setText(QStringLiteral("50"));
        d->AdvComboBox1->setCurrentText(QStringLiteral("现金"));
        ModalScript::click(d->Button1);
        return true;
    });
    // The confirmation appears while the dialog's button is being handled, so its answer must be
    // ready beforehand.
    boxes.answerYes();
    QTest::mouseClick(list->SpeedButton_cz, Qt::LeftButton);
    EXPECT_EQ(script.remaining(), 0);
    EXPECT_EQ(shown, (QStringList{"0001", "张三", "普通会员", "0.00"}));
    // 0 plus 50 shows in the row without another query, and the next line checks that the list
    // still stands on that member.
    EXPECT_EQ(list->DBGridEh1->cellText(0, "M_Money"), "50.00");
    EXPECT_EQ(list->dataSet(0)->RecNo(), 1);
    EXPECT_TRUE(boxes.errors().isEmpty());
}

TEST_P(StoredValue, HistoryByPeriodKeepsABranchToItsOwnTopUps)
{
    // Two top-ups in March at different branches and an older one at branch 02, so period and
    // branch can each be seen to drop a row.
    booked("0001", "100", "2026-03-01", "01");
    booked("0002", "200", "2026-03-02", "02");
    booked("0001", "300", "2025-01-01", "02");
    clickFrame("AdvShapeButton5");
    auto* f = docked<TF_member_hycz>("F_member_hycz");
    ASSERT_TRUE(f);
    f->PageControl1->setCurrentIndex(1);
    TTopUpQuery* h = f->TopUps;
    EXPECT_EQ(h->DateTimePicker1->date(), QDate(QDate::currentDate().year(), QDate::currentDate().month(), 1));
    h->DateTimePicker1->setDate(QDate(2026, 3, 1));
    // The last day counts in full: the row booked at 10:00 on 2 March is expected.
    h->DateTimePicker2->setDate(QDate(2026, 3, 2));
    QTest::mouseClick(h->BitBtn1, Qt::LeftButton);
    // With a bonus of 0, zje equals the amount paid.
    QList<QStringList> march = shownCells(*h->DBGridEh2, {"M_ID", "M_Name", "M_M_Money", "zje"});
    std::sort(march.begin(), march.end());
    EXPECT_EQ(march, (QList<QStringList>{{"0001", "张三", "100.00", "100.00"}, {"0002", "李四", "200.00", "200.00"}}));
    EXPECT_EQ(shownFooters(*h->DBGridEh2, {"M_M_Money"}), QStringList{"300.00"});
    // "所有" of the quick date menu: since 2000
    for (QAction* a : h->PopupMenu1->actions())
        if (a->text() == u"所有") a->trigger();
    // The menu entry runs the query itself, which brings in the 2025 row.
    EXPECT_EQ(shownRows(*h->DBGridEh2), 3);

    // an operator of branch 02 sees the top-ups booked there
    handOverTo(QStringLiteral("clerk"), QString());
    ASSERT_EQ(U_Public::Chain_ID, "02");
    // The wide period still applies. The branch of the booking decides, not the member: 0001 keeps
    // its 300 from branch 02 and loses its 100 from branch 01.
    QTest::mouseClick(h->BitBtn1, Qt::LeftButton);
    QList<QStringList> rows = shownCells(*h->DBGridEh2, {"M_M_Money"});
    std::sort(rows.begin(), rows.end()); // no order is asked
    EXPECT_EQ(rows, (QList<QStringList>{{"200.00"}, {"300.00"}}));
}

TEST_P(StoredValue, ReprintShowsTodaysStoredValueAndTheLinkShowsOnlyTheHistory)
{
    booked("0001", "100", "2026-03-01", "01");
    // Differs from the 100 paid and the 0 in dqje, so the receipt shows which figure it took.
    ts->exec("update Member set M_Money=345.6 where M_ID='0001'");
    QTemporaryDir dir("/dev/shm/tp-reprint-XXXXXX");
    // A plain file path stands in for the printer, so the printed bytes can be read back.
    const QString device = dir.filePath("lp0");
    U_Public::SysSetupIni().WriteString("F_Print_Setup", "Print_Name", device);

    clickFrame("Label1"); // 会员储值统计
    auto* f = docked<TF_member_hycz>("F_member_hycz");
    ASSERT_TRUE(f);
    EXPECT_FALSE(f->PageControl1->isTabVisible(0));
    EXPECT_EQ(f->PageControl1->currentIndex(), 1);
    TTopUpQuery* h = f->TopUps;
    for (QAction* a : h->PopupMenu1->actions())
        if (a->text() == u"所有") a->trigger();
    // The reprint acts on a listed row, so exactly one must be there.
    ASSERT_EQ(shownRows(*h->DBGridEh2), 1);
    h->N_Reprint->trigger();
    QFile out(device);
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    const QByteArray got = out.readAll();
    // Compared in the printer's encoding. Amounts carry no padding zeros: 345.6 and 100.
    for (const char* line : {"充值时间：2026-03-01 10:00:00\n", "卡内余额：345.6元\n", "交费金额：100元\n", "操作员：admin\n"})
        EXPECT_TRUE(got.contains(tp::rawprint::toPrinterText(QString::fromUtf8(line)))) << line;

    // the tile on the open form keeps it as it is; the link hides the member page of an open form too
    f->PageControl1->setTabVisible(0, true);
    clickFrame("Label1");
    EXPECT_FALSE(f->PageControl1->isTabVisible(0));
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join("|").toStdString();
}

} // namespace
