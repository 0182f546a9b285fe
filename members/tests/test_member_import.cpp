// The member import from the member centre after the real start-up, on an .xlsx and an .xls sheet
// of the same rows: the headings mapped by caption, numeric cells read as the digits they show,
// dates and month-day birthdays, points that are no number or a fraction, a number on file, the
// stop at the first empty number, and the log as the window shows it, row by row.
#include "member_test_support.h"

#include "MemberCentre.h"
#include "MemberImport.h"

#include "client_shell/F_Excel_IN.h"
#include "fixtures/member_sheet_xls.h"

#include <QComboBox>
#include <QDate>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <xlsxwriter.h>

namespace {

using namespace membertest;

// The sheet of fixtures/make_member_sheet_xls.py: numbers, dates and texts as cells of those kinds.
const QList<QVariantList> kMemberSheet = {
    {"会员编号", "会员姓名", "联系电话", "会员积分", "会员生日", "加入日期", "证件号码", "卡内金额", "会员类型", "备注", "电话2", QVariant(), "性别"},
    {1001, "张一", 13800138000.0, 100, QDate(1990, 5, 12), QDate(2024, 3, 5), 110101900101123.0, 50.5, "普通会员", "老客户", "x", QVariant(), "男"},
    {" 1002 ", "张二", "13900000002", "abc", "2-29", "不是日期", "", "", "普通会员"},
    {"1003", "张三", "", 12.5, "", "", "", "", "普通会员"},
    {"0001", "重复的", "", "", "", "", "", "", "普通会员"},
    {"1004", "", "", "", "13-01", "2024-3-5", "", "", "普通会员"},
    {"  ", "空编号"},
    {"1005", "不导入", "", "", "", "", "", "", "普通会员"},
};

// Writes kMemberSheet as an .xlsx file, the type of each QVariant deciding the kind of cell, and
// returns the path for the import to open. Rows may be shorter than the heading row; their missing
// cells are not written.
QString writeXlsx(const QString& file)
{
    lxw_workbook* wb = workbook_new(QFile::encodeName(file).constData());
    lxw_worksheet* ws = workbook_add_worksheet(wb, nullptr);
    lxw_format* date = workbook_add_format(wb);
    // A workbook stores a date as a plain number, and only the number format marks the cell as a
    // date.
    format_set_num_format(date, "yyyy-mm-dd");
    for (int r = 0; r < kMemberSheet.size(); ++r)
        for (int c = 0; c < kMemberSheet[r].size(); ++c) {
            const QVariant& v = kMemberSheet[r][c];
            const auto row = lxw_row_t(r);
            const auto col = lxw_col_t(c);
            // Dates and texts are picked out first, because every other valid value, int or
            // double, is written as a number.
            if (v.metaType() == QMetaType::fromType<QDate>()) {
                const QDate d = v.toDate();
                lxw_datetime dt = {d.year(), d.month(), d.day(), 0, 0, 0};
                worksheet_write_datetime(ws, row, col, &dt, date);
            } else if (v.metaType() == QMetaType::fromType<QString>()) {
                // An empty text leaves the cell out altogether, while the number made of two
                // blanks is written as text. The import thus meets both an absent cell and a blank
                // one.
                if (!v.toString().isEmpty()) worksheet_write_string(ws, row, col, v.toString().toUtf8().constData(), nullptr);
            } else if (v.isValid()) {
                worksheet_write_number(ws, row, col, v.toDouble(), nullptr);
            }
        }
    // Closing is what writes the file and frees the workbook, so the path is of no use before this
    // call.
    workbook_close(wb);
    return file;
}

class MemberImport : public MemberFormTest {
protected:
    void seed() override
    {
        MemberFormTest::seed();
        // Number 0001 is also in the sheet, under another name, which makes that row the
        // duplicate.
        ts->exec("insert into Member (M_ID, M_Name, M_NameShort, M_Type, M_Money, M_Integral, M_Consume, M_Tel, M_State, Chain_ID, M_Pass) values "
                 "('0001', '老会员', 'lhy', '普通会员', 0, 0, 0, '', 0, '01', '')");
    }
    void TearDown() override
    {
        // The chooser is set on the class, not on one dialog, so it would outlive this test and
        // hand its file to a later one.
        TF_Excel_IN::setFileChooser({});
        MemberFormTest::TearDown();
    }

    // What the operator saw: the mapping grid's second column, the log part-way and at the end.
    struct Seen {
        QStringList caption, mapping;
        QStringList logMidway;
        // The -1 stays if the window was never looked at, which the check for page 0 then reports.
        int pageMidway = -1;
        QStringList log;
        int page = -1;
    };

    // Opens the import with F7 from the member centre, chooses `file`, imports and closes with 完成.
    Seen importFrom(const QString& file, TF_Member*& centre)
    {
        clickFrame("AdvShapeButton4");
        centre = docked<TF_Member>("F_Member");
        Seen seen;
        // The caller gets the null form through the reference and asserts on it; the empty result
        // is not used then.
        if (!centre) return seen;
        // Stands in for the file dialog, which a test cannot operate. The path is copied into the
        // function, because the class keeps it beyond this call.
        TF_Excel_IN::setFileChooser([file](QWidget*) { return file; });
        ModalScript script;
        script.then([&](QWidget* w) {
            auto* d = qobject_cast<TF_M_InputMerber_New*>(w);
            if (!d) return false;
            seen.caption << d->windowTitle();
            // Choosing the file is what fills the mapping lists, so it has to come before they are
            // read.
            d->SpeedButton1->click();
            for (int r = 0; r < d->StringGrid1->rowCount(); ++r)
                seen.mapping << d->StringGrid1->item(r, 0)->text() + "=" +
                                    qobject_cast<QComboBox*>(d->StringGrid1->cellWidget(r, 1))->currentText();
            // once the first row is logged, a timer of the event loop looks at the window
            auto once = std::make_shared<bool>(false);
            // The memo changes with each logged line, and the shared flag lets only the first
            // success through. With the dialog as context object the connection ends together with
            // it.
            QObject::connect(d->Memo1, &QPlainTextEdit::textChanged, d, [d, once, &seen] {
                if (*once || !d->Memo1->toPlainText().contains("成功")) return;
                *once = true;
                // The timer fires only when the event loop gets a turn. If the import ran through
                // without letting events in, this would see the finished log, and the comparison
                // of the two lengths would fail.
                QTimer::singleShot(0, d, [d, &seen] {
                    seen.logMidway = d->Memo1->toPlainText().split('\n');
                    seen.pageMidway = d->PageControl1->currentIndex();
                });
            });
            ModalScript::click(d->Button1);
            return true;
        });
        script.then(
            [&](QWidget* w) {
                auto* d = qobject_cast<TF_M_InputMerber_New*>(w);
                // The same window is met again while the import is still going on; the step
                // declines until the result page, index 1, is showing.
                if (!d || d->PageControl1->currentIndex() != 1) return false;
                seen.page = d->PageControl1->currentIndex();
                seen.log = d->Memo1->toPlainText().split('\n');
                ModalScript::click(d->Button3);
                return true;
            },
            true);
        // The key press returns only after the dialog has closed, so the steps may write to the
        // local result by reference.
        QTest::keyClick(centre, Qt::Key_F7);
        EXPECT_EQ(script.remaining(), 0);
        return seen;
    }

    // Both file formats go through these same expectations, so a difference between the two
    // readers shows up as a failure of one test.
    void expectImported(const QString& file)
    {
        TF_Member* centre = nullptr;
        const Seen seen = importFrom(file, centre);
        ASSERT_TRUE(centre);
        EXPECT_EQ(seen.caption, QStringList{"导入会员信息"});
        // the captions that equal a heading are mapped; 性别 comes after the empty heading
        EXPECT_EQ(seen.mapping, (QStringList{"会员编号=会员编号", "会员姓名=会员姓名", "会员类型=会员类型", "会员积分=会员积分", "卡内金额=卡内金额",
                                             "累计消费=", "加入日期=加入日期", "性别=", "会员生日=会员生日", "到期日期=", "联系电话=联系电话",
                                             "证件号码=证件号码", "联系地址=", "备注=备注"}));
        EXPECT_EQ(seen.page, 1);
        const QString duplicate = seen.log.value(4);
        EXPECT_TRUE(duplicate.startsWith("导入会员：重复的失败，失败原因：") && duplicate.size() > 16) << duplicate.toStdString();
        EXPECT_FALSE(duplicate.contains("服务器返回提示")) << duplicate.toStdString();
        // Three rows succeed (1001, 1002, 1004) and two fail (1003, 0001). The blank number then
        // ends the run, so neither that row nor 1005 is counted. The success line without a name
        // is 1004, whose name cell is empty.
        EXPECT_EQ(seen.log, (QStringList{"开始导入数据", "导入会员：张一成功", "导入会员：张二成功",
                                         "导入会员：张三失败，失败原因：'12.5' 不是有效的整数值", duplicate, "导入会员：成功",
                                         "导入会员完成；导入成功3个，导入失败2个"}));
        // the log is shown while the rows are imported
        EXPECT_EQ(seen.pageMidway, 0);
        EXPECT_EQ(seen.logMidway.value(0), "开始导入数据");
        EXPECT_EQ(seen.logMidway.value(1), "导入会员：张一成功");
        EXPECT_LT(seen.logMidway.size(), seen.log.size());
        // Failed rows are reported in the log alone and do not stop the import with a message box.
        EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join('|').toStdString();

        // the centre lists the new members after the import
        QTest::mouseClick(centre->Button_cx, Qt::LeftButton);
        QStringList ids;
        for (const QStringList& r : shownCells(*centre->DBGridEh1, {"M_ID"})) ids << r.first();
        std::sort(ids.begin(), ids.end());
        EXPECT_EQ(ids, (QStringList{"0001", "1001", "1002", "1004"}));

        // Ordered by number, so that rows 0, 1 and 2 below are 1001, 1002 and 1004.
        const tp::DataPacket m = q("select M_ID, M_Name, M_Tel, M_Credentials, M_Integral, M_Birthday, BirState, Add_RQ, M_Bz, "
                                   "M_Type, M_Sex, End_Data, u_name, Chain_ID from Member where M_ID in ('1001', '1002', '1004') order by M_ID");
        ASSERT_EQ(m.rowCount(), 3);
        QList<QStringList> rows;
        for (int r = 0; r < m.rowCount(); ++r) {
            QStringList row;
            for (int c = 0; c < m.fieldCount(); ++c) row << m.cell(r, c).toString();
            rows << row;
        }
        // phones and ID numbers as digits; a date or month-day birthday as solar "MM-dd"; no date, none
        EXPECT_EQ(rows[0], (QStringList{"1001", "张一", "13800138000", "110101900101123", "100", "05-12", "0", "2024-03-05",
                                        "导入会员；老客户", "普通会员", "", "", "admin", "01"}));
        // The blanks around " 1002 " are dropped, "abc" counts as 0 points where 12.5 fails its
        // row, "2-29" becomes "02-29", and a text that is no date leaves the joining date empty.
        EXPECT_EQ(rows[1], (QStringList{"1002", "张二", "13900000002", "", "0", "02-29", "0", "", "导入会员；", "普通会员", "", "",
                                        "admin", "01"}));
        // There is no month 13, so "13-01" gives no birthday, yet the row is still imported.
        // "2024-3-5" is accepted as text and stored with leading zeros.
        EXPECT_EQ(rows[2], (QStringList{"1004", "", "", "", "0", "", "0", "2024-03-05", "导入会员；", "普通会员", "", "", "admin", "01"}));
        EXPECT_EQ(num("select M_Money from Member where M_ID='1001'"), 50.5);
        // The refused duplicate must not have overwritten the member already on file.
        EXPECT_EQ(text("select M_Name from Member where M_ID='0001'"), "老会员");
        EXPECT_EQ(text("select count(*) from Member where M_ID in ('1003', '1005')"), "0");
    }

    // Each test has its own folder, which is removed with the fixture, so the generated sheets
    // leave nothing behind.
    QTemporaryDir dir;
};
INSTANTIATE_TEST_SUITE_P(Engines, MemberImport, ::testing::ValuesIn(testkit::testEngines()));

TEST_P(MemberImport, ImportsAnXlsxSheet)
{
    expectImported(writeXlsx(dir.filePath("members.xlsx")));
}

TEST_P(MemberImport, ImportsAnXlsSheet)
{
    QFile f(dir.filePath("members.xls"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The fixture is binary, so it is written byte for byte with the size of the whole array; a
    // text conversion would spoil it.
    f.write(reinterpret_cast<const char*>(kMemberSheetXls), sizeof kMemberSheetXls);
    // Closed before the import opens the same path, so that all bytes have reached the file.
    f.close();
    expectImported(f.fileName());
}

TEST_P(MemberImport, EveryMappingRowIsInView)
{
    clickFrame("AdvShapeButton4");
    auto* centre = docked<TF_Member>("F_Member");
    ASSERT_TRUE(centre);
    QStringList cut;
    int rows = 0;
    ModalScript script;
    script.then([&](QWidget* w) {
        auto* d = qobject_cast<TF_M_InputMerber_New*>(w);
        if (!d || !d->isVisible()) return false;
        // Lets pending layout and resize events run first, because the rectangles measured below
        // depend on them.
        QCoreApplication::processEvents();
        rows = d->StringGrid1->rowCount();
        const QRect view = d->StringGrid1->viewport()->rect();
        // A row counts as in view only if its whole mapping cell lies inside the viewport; the
        // captions of cut rows are collected to name them in the failure.
        for (int r = 0; r < rows; ++r)
            if (!view.contains(d->StringGrid1->visualRect(d->StringGrid1->model()->index(r, 1)))) cut << d->StringGrid1->item(r, 0)->text();
        EXPECT_TRUE(d->screen()->availableGeometry().contains(d->frameGeometry())) << "inside the screen";
        ModalScript::click(d->Button2);
        return true;
    });
    QTest::keyClick(centre, Qt::Key_F7);
    EXPECT_EQ(script.remaining(), 0);
    // Guards the check after it: a grid without rows would leave the list of cut rows empty as
    // well.
    EXPECT_EQ(rows, 14);
    EXPECT_TRUE(cut.isEmpty()) << cut.join(' ').toStdString();
}

TEST_P(MemberImport, RefusesASheetWithoutANumberColumn)
{
    clickFrame("AdvShapeButton4");
    auto* centre = docked<TF_Member>("F_Member");
    ASSERT_TRUE(centre);
    const QString file = dir.filePath("no_number.xlsx");
    {
        lxw_workbook* wb = workbook_new(QFile::encodeName(file).constData());
        lxw_worksheet* ws = workbook_add_worksheet(wb, nullptr);
        // The heading 编号 is not equal to 会员编号, so the number field finds no column. The row below
        // it has a usable number, so an import that went ahead would add a member.
        worksheet_write_string(ws, 0, 0, "编号", nullptr);
        worksheet_write_string(ws, 1, 0, "2001", nullptr);
        workbook_close(wb);
    }
    TF_Excel_IN::setFileChooser([file](QWidget*) { return file; });
    int page = -1;
    ModalScript script;
    script.then([&](QWidget* w) {
        auto* d = qobject_cast<TF_M_InputMerber_New*>(w);
        if (!d) return false;
        d->SpeedButton1->click();
        ModalScript::click(d->Button1);
        return true;
    });
    script.then(
        [&](QWidget* w) {
            auto* d = qobject_cast<TF_M_InputMerber_New*>(w);
            // The dialog stays open after the refusal, so this step waits until the message has
            // been recorded before it reads the page and leaves.
            if (!d || boxes.texts().isEmpty()) return false;
            page = d->PageControl1->currentIndex();
            ModalScript::click(d->Button2);
            return true;
        },
        true);
    QTest::keyClick(centre, Qt::Key_F7);
    EXPECT_EQ(script.remaining(), 0);
    EXPECT_EQ(boxes.texts(), QStringList{"请选会员编号对应字段！"});
    EXPECT_EQ(boxes.last().request.caption, "系统信息");
    // Still on the mapping page, where the operator can choose the column.
    EXPECT_EQ(page, 0);
    // Just the seeded member: the refusal comes before any row is sent.
    EXPECT_EQ(text("select count(*) from Member"), "1");
}

} // namespace
