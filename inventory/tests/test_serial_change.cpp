// The serial-number change dialog and its history window against a real server, on both engines.
#include "TF_chbg.h"
#include "inventory_test_support.h"

#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace invtest;

namespace {

// Drives the change dialog through its edit boxes and then reads the database to see what it
// wrote. The fixture adds a sale and a return to the receipt of SN1001, so one serial number
// stands on three movement rows and a replacement has to reach all of them. A test types the old
// number, which loads the unit's labels, then the new one, and saves; StockChange shows the
// renamed rows and chbg the history. The last test fills chbg itself and works the history window.
class ChangeTest : public ShopTest {
public:
    void seed() override
    {
        ShopTest::seed();
        // SN1001 came in (QC1), was sold (CK1) and returned (XT1)
        ts->exec("insert into StockChange (id, zt, ztsm, P_ID, dj, sl, T_SL, cb, ch, ys, pz, W_Name, Date_Time, dzl) values "
                 "('CK1', 4, '商品销售', 'P001', 1800, 1, 0, 1500, 'SN1001', '黑', '', '总仓', '2026-01-05 00:00:00', 1), "
                 "('XT1', 5, '销售退货', 'P001', 1800, -1, 0, 1500, 'SN1001', '黑', '', '总仓', '2026-01-06 00:00:00', 1)");
    }
    void type(QLineEdit* e, const QString& text)
    {
        // setText() replaces the whole text without any key event; the Return that follows is what
        // makes the dialog act, such as loading the unit of the old number.
        e->setText(text);
        QTest::keyClick(e, Qt::Key_Return);
    }
    // The argument begins with the table name, so a bare "chbg" works as well as a table with a
    // condition.
    int count(const QString& where) { return int(num("select count(*) from " + where)); }
};

} // namespace

TEST_P(ChangeTest, ReplacesEveryRowOfTheOldNumberAndRecordsIt)
{
    tp::MessageRecorder rec;
    TF_chbg_add dlg;
    dlg.show();
    // The blanks around the number must be trimmed before the lookup, and ch1 is later expected
    // without them.
    type(dlg.AdvEdit_old, " SN1001 ");
    EXPECT_EQ(dlg.Label_spbh->text(), "P001");
    EXPECT_EQ(dlg.Label_spmc->text(), "手机");
    EXPECT_EQ(dlg.Label_ys->text(), "黑");
    EXPECT_EQ(dlg.Label_djbz->text(), "QC1;CK1;XT1;") << "every document that carried it";
    type(dlg.AdvEdit_new, "SN7777");
    dlg.AdvEdit_bz->setText(" 刻错了 ");
    // Return in the remark box saves: the dialog is accepted here although the test never calls
    // save().
    QTest::keyClick(dlg.AdvEdit_bz, Qt::Key_Return);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_TRUE(rec.texts().isEmpty()) << rec.texts().join('|').toStdString();
    EXPECT_EQ(count("StockChange where ch = 'SN1001'"), 0);
    // Receipt, sale and return make three rows; a replacement that stopped at the row in stock
    // would give 1.
    EXPECT_EQ(count("StockChange where ch = 'SN7777'"), 3);
    const tp::DataPacket h = q("select P_ID, ch1, ch2, ys, pz, u_name, bz, dj_bz, rq from chbg");
    ASSERT_EQ(h.rowCount(), 1);
    EXPECT_EQ(h.value(0, "ch1").toString(), "SN1001");
    EXPECT_EQ(h.value(0, "ch2").toString(), "SN7777");
    EXPECT_EQ(h.value(0, "ys").toString(), "黑");
    EXPECT_EQ(h.value(0, "u_name").toString(), "admin");
    EXPECT_EQ(h.value(0, "bz").toString(), "刻错了");
    EXPECT_EQ(h.value(0, "dj_bz").toString(), "QC1;CK1;XT1;");
    // Only the date part is compared, as the time of saving can't be known beforehand.
    EXPECT_EQ(h.value(0, "rq").toString().left(10), QDate::currentDate().toString("yyyy-MM-dd"));
}

TEST_P(ChangeTest, TheChecksAndTheirMessages)
{
    tp::MessageRecorder rec;
    TF_chbg_add dlg;
    dlg.show();
    // Each case breaks one rule: no old number, no new number, an unknown old number, a new number
    // in use. A%1 is itself a serial number of the shop.
    const struct {
        const char* old;
        const char* now;
        const char* message;
    } cases[] = {
        {"", "SN7777", "要换后的串号不能为空，请重新输入！"},
        {"SN1001", "", "更换后的串号不能为空，请重新输入！"},
        {"NOPE", "SN7777", "要更换的串号不存在，请重新输入！"},
        {"SN1001", "SN2001", "更换后的串号已经存在，请重新输入！"}, // any movement row carries it
        {"SN1001", "A%1", "更换后的串号已经存在，请重新输入！"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        // Emptied for each case, so the comparison below proves exactly one message per refusal.
        rec.clear();
        dlg.AdvEdit_old->setText(QString::fromUtf8(c.old));
        dlg.AdvEdit_new->setText(QString::fromUtf8(c.now));
        // No Return was sent to the box, so save() has to look up the old number by itself.
        EXPECT_FALSE(dlg.save());
        EXPECT_EQ(rec.texts(), QStringList{QString::fromUtf8(c.message)});
        EXPECT_TRUE(dlg.isVisible());
    }
    // loaded on Enter, then changed in the box: saving loads the new text first
    type(dlg.AdvEdit_old, "SN1001");
    // Set without Return, so the labels still describe SN1001 when save() starts; they must be
    // empty after the failed lookup.
    dlg.AdvEdit_old->setText("GONE");
    dlg.AdvEdit_new->setText("SN7777");
    rec.clear();
    EXPECT_FALSE(dlg.save());
    EXPECT_EQ(rec.texts(), QStringList{"要更换的串号不存在，请重新输入！"});
    EXPECT_TRUE(dlg.Label_spbh->text().isEmpty());
    rec.clear();
    // Return in an empty box has its own message, different from the one save() gives for the same
    // empty box.
    type(dlg.AdvEdit_old, "");
    EXPECT_EQ(rec.texts(), QStringList{"请输入要更换的串号！"});
    EXPECT_EQ(count("chbg"), 0);
    EXPECT_EQ(count("StockChange where ch = 'SN7777'"), 0);
}

TEST_P(ChangeTest, AFailedReplacementLeavesNoHistoryRow)
{
    // The trigger makes the update of the serial number fail inside the database, after the
    // dialog's own checks have passed. SQLite raises from the trigger body, while PostgreSQL needs
    // a function for it.
    if (GetParam() == "sqlite") {
        ts->execDirect("create trigger keep_ch before update of ch on StockChange begin select raise(abort, '串号被锁定'); end");
    } else {
        ts->execDirect("create function keep_ch() returns trigger language plpgsql as $$ begin raise exception '串号被锁定'; end $$");
        ts->execDirect("create trigger keep_ch before update on StockChange for each row execute function keep_ch()");
    }
    tp::MessageRecorder rec;
    TF_chbg_add dlg;
    dlg.show();
    type(dlg.AdvEdit_old, "SN1001");
    type(dlg.AdvEdit_new, "SN7777");
    EXPECT_FALSE(dlg.save());
    ASSERT_EQ(rec.count(), 1);
    EXPECT_TRUE(rec.texts()[0].contains("串号被锁定")) << rec.texts()[0].toStdString();
    // Whatever the order of the two writes, the failed update must take the history row with it.
    EXPECT_EQ(count("chbg"), 0) << "the history names no change that did not happen";
    EXPECT_EQ(count("StockChange where ch = 'SN1001'"), 3);
    EXPECT_TRUE(dlg.isVisible());
}

TEST_P(ChangeTest, HistoryListsAndDeletesWithoutUndoing)
{
    ts->exec("insert into chbg (rq, P_ID, ch1, ch2, ys, pz, u_name, bz, dj_bz) values "
             "('" + QDate::currentDate().toString("yyyy-MM-dd") + " 09:00:00', 'P001', 'OLD1', 'SN1001', '黑', '', 'admin', '', 'QC1;'), "
             "('2020-01-01 09:00:00', 'P001', 'OLD0', 'SN10012', '白', '', 'admin', '', 'QC1;')");
    TF_chbg w;
    w.show();
    // Of the two rows only today's is listed; the one from 2020 needs the earlier start date set
    // below.
    ASSERT_EQ(w.CDS_chbg->RecordCount(), 1) << "the period starts on the first of the month";
    EXPECT_EQ(w.CDS_chbg->FieldByName("P_Unit").AsString(), "台");
    w.DateTimePicker1->setDate(QDate(2019, 1, 1));
    w.AdvEdit_cx->setText("OLD0");
    QTest::keyClick(w.AdvEdit_cx, Qt::Key_Return);
    ASSERT_EQ(w.CDS_chbg->RecordCount(), 1);
    EXPECT_EQ(w.CDS_chbg->FieldByName("ch2").AsString(), "SN10012");
    tp::MessageRecorder rec;
    // The same click is answered first with no, which must keep both rows, then with yes, which
    // removes the selected one.
    rec.answerNo();
    QTest::mouseClick(w.SpeedButton_del, Qt::LeftButton);
    EXPECT_EQ(rec.texts(), QStringList{"是否要删除该信息?"});
    EXPECT_EQ(count("chbg"), 2);
    rec.answerYes();
    QTest::mouseClick(w.SpeedButton_del, Qt::LeftButton);
    EXPECT_EQ(count("chbg"), 1);
    EXPECT_TRUE(w.CDS_chbg->IsEmpty());
    // Deleting the history row of OLD0 must not turn SN10012 back into OLD0.
    EXPECT_EQ(count("StockChange where ch = 'SN10012'"), 1) << "the movements keep the new number";
}

INSTANTIATE_TEST_SUITE_P(Engines, ChangeTest, ::testing::ValuesIn(testkit::testEngines()));
