// Receipts: the text receipt's bytes as the printer gets them (GBK widths, cuts, centring, wrap,
// mask, copies, drawer, cut), pictures as bit images, the template road's variables, the drawer,
// the reprint dialog, and the two settings dialogs.
#include "F_PrintStyle.h"
#include "F_bdxp.h"
#include "F_xp.h"
#include "U_PosPrint.h"
#include "U_PrintSet.h"
#include "pos_test_support.h"
#include "client_shell/FormNames.h"
#include "client_shell/FormRegistry.h"
#include "client_shell/printing/RawPrint.h"
#include "client_shell/printing/ReportPreview.h"
#include "client_shell/U_Public_Session.h"
#include "client_shell/U_Public_Setup.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>

using namespace pos;
using namespace pos::U_PrintSet;
using tp::rawprint::toPrinterText;

namespace {

// Expected texts pass through toPrinterText, so lengths here are in bytes: each Chinese character
// used in these tests takes two, and 手机店 counts as 6.
QByteArray gbk(const QString& s) { return toPrinterText(s); }

// A terminal off-line with one sale LS1 of a member, and a receipt printer that is a file.
struct ReceiptFixture : ::testing::Test {
    postest::ProgramFolder folder;
    // /dev/shm keeps the spool in memory on Linux. QTemporaryDir replaces the XXXXXX with unique
    // letters and removes the folder with the fixture, so one test's output never reaches the
    // next.
    QTemporaryDir spool{"/dev/shm/tp-pos-receipt-XXXXXX"};
    // Only the path is set up, not the file. It comes into being with the first bytes sent, which
    // lets tests use QFile::exists to prove that nothing was printed.
    QString device;

    void SetUp() override
    {
        // The local database has to be open before workingDb() is used for the inserts below.
        postest::openLocal();
        Net_zt = Offline;
        // The operator's name is also the U_Name of LS1 and LS2 but not of LS3; the reprint test
        // counts on that difference.
        U_Public::U_Name = QStringLiteral("张三");
        device = spool.filePath("lp0");
        const LocalDb& db = workingDb();
        db.exec("insert into PartBasic (P_ID, P_Name, P_Unit) values ('A1', '手机壳', '个'), ('S1', '手机', '台')");
        // The two lines make 100 × 0.95 = 95 and 1999 × 1 = 1999, together the 2094 stored as
        // SS_je of LS1. Change one and the expected receipt totals change too.
        db.exec("insert into StockChange (id, zt, P_ID, dj, sl, dzl, ch) values ('LS1', 4, 'A1', 100, 1, 0.95, ''), "
                "('LS1', 4, 'S1', 1999, 1, 1, '35800001')");
        // C_id M1 ties this sale to the Member row below, which is where the template test gets
        // the balance of 300.00 from.
        db.exec("insert into PJ_CK (id, Date_Time, C_id, C_Name, W_Name, Personnel_Name, U_Name, SS_je, YH_je, FK_Xj, jf) values "
                "('LS1', '2026-01-02 10:00:00', 'M1', '王五', '总仓', '李四', '张三', 2094, 0, 2094, 20)");
        // LS2 has no C_id: its customer is only a name, with the phone number kept in InvoiceNO.
        // The walk-in checks need exactly this combination.
        db.exec("insert into PJ_CK (id, Date_Time, C_Name, InvoiceNO, W_Name, Personnel_Name, U_Name, SS_je, FK_Xj) values "
                "('LS2', '2026-01-02 11:00:00', '赵六', '13912345678', '总仓', '李四', '张三', 20, 20)");
        db.exec("insert into PJ_CK (id, Date_Time, U_Name, SS_je) values ('LS3', '2026-01-02 11:30:00', '孙七', 5)");
        db.exec("insert into Member (M_ID, M_Name, M_Type, M_Integral, M_Money, M_Consume, M_Tel) values "
                "('M1', '王五', '金卡', 1000, 300, 900, '13800000001')");
        tp::IniFile ini = folder.sysSetup();
        const QString s = QStringLiteral("PrintStyle");
        // This is an index, not a width: GetPrintWidth(0) gives 32 bytes, the length of the
        // separator lines expected below.
        ini.WriteInteger(s, "Pos_PrintWidth", 0);
        // A path as printer name makes the output go to that file; a bare name such as "Receipt"
        // is treated as a printer queue.
        ini.WriteString(s, "AdvComboBox_Print", device);
        ini.WriteBool(s, "CheckBox_POS_Bt1", true);
        ini.WriteString(s, "TRMemo_Pos_Bt1", QStringLiteral("小票"));
        ini.WriteInteger(s, "TRComboBox_Pos_Font", 1);
        ini.WriteBool(s, "CheckBox_Pos_Dh", true);
        // Each column gets a tick, a width in bytes and a place in the row. The widths 12 + 6 + 8
        // = 26 stay below the 32-byte line, so rows are not wrapped, and the places 1, 2, 3 have
        // no gap or duplicate, which the style editor would refuse.
        for (auto [code, width, position] : {std::tuple{"spmc", 12, 1}, {"sl", 6, 2}, {"zje", 8, 3}}) {
            ini.WriteBool(s, QStringLiteral("CheckBox_Pos_") + code, true);
            ini.WriteInteger(s, QStringLiteral("TRIntEdit_Pos_") + code, width);
            ini.WriteInteger(s, QStringLiteral("TRIntEdit_Pos_ws_") + code, position);
        }
        for (const char* k : {"CheckBox_Pos_pzhj", "CheckBox_Pos_jehj", "CheckBox_Pos_hymc", "CheckBox_Pos_lxdh", "CheckBox_Pos_qx",
                              "CheckBox_Pos_qz"})
            ini.WriteBool(s, k, true);
        // Two blank feed lines come before the cut; the setting after it asks for two copies of
        // each receipt.
        ini.WriteString(s, "AdvEdit_Kh", "2");
        ini.WriteString(s, "AdvEdit_fs", "2");
        // Style 3 selects the text receipt. The value is read again at each print, so a test can
        // switch style between two calls.
        ini.WriteInteger("F_xp", "RadioButton1", 3);
    }
    // The printer source is global, and one test installs a lambda that captures the fixture.
    // Resetting it here keeps later tests from calling into a destroyed object.
    void TearDown() override { tp::rawprint::setPrinterSource({}); }

    // A file that cannot be opened gives the same empty result as an empty file, so tests for
    // "nothing printed" check the file's existence instead.
    QByteArray printed() const
    {
        QFile f(device);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

} // namespace

TEST(TextHelpers, WidthsCountGbkBytesAndNeverSplitACharacter)
{
    struct Fit { QString text; int n; QByteArray want; };
    // The width counts bytes, not characters. 商品 is four bytes, so width 3 keeps 商 alone and
    // yields two bytes: the odd byte left over is not filled with a space. Shorter text is padded
    // on the right, as "abc" to five bytes.
    const Fit fits[] = {
        {QStringLiteral("商品"), 3, gbk(QStringLiteral("商"))},          // cutting at 3 would split 品
        {QStringLiteral("商品"), 4, gbk(QStringLiteral("商品"))},
        {QStringLiteral("abc"), 5, "abc  "},
        {QString(), 60, QByteArray(39, ' ')},                            // padding stops at 39
        {QStringLiteral("abcdef"), 4, "abcd"},
    };
    for (const Fit& f : fits) EXPECT_EQ(LeftStrEx(gbk(f.text), f.n), f.want) << f.text.toStdString() << " " << f.n;

    // Text that fits the line comes back unchanged, without a newline at its end.
    const QByteArray line30(30, 'x');
    EXPECT_EQ(StrHH(line30, 32), line30);
    QByteArray line40;
    for (int i = 0; i < 40; ++i) line40 += char('a' + i % 26);
    // 40 bytes on a 32-byte line split into 32 and 8 with one newline between them; no byte is
    // lost or repeated.
    EXPECT_EQ(StrHH(line40, 32), line40.left(32) + '\n' + line40.mid(32));
    // byte 32 starts a Chinese character: the first line keeps 31 bytes, the second starts at byte 32
    const QByteArray mixed = QByteArray(31, 'a') + gbk(QStringLiteral("中文字"));
    EXPECT_EQ(StrHH(mixed, 32), QByteArray(31, 'a') + '\n' + gbk(QStringLiteral("中文字")));

    const QByteArray title = gbk(QStringLiteral("手机店")); // 6 bytes
    // At size 2 the title is centred on half the columns: (32 / 2 - 6) / 2 = 5 spaces. At size 0
    // the full line counts: (32 - 6) / 2 = 13.
    EXPECT_EQ(FormatStrClient(title, 32, 2), QByteArray(5, ' ') + title);
    EXPECT_EQ(FormatStrClient(title, 32, 0), QByteArray(13, ' ') + title);
    // Text longer than the line gets no padding and is not cut here.
    EXPECT_EQ(FormatStrClient(QByteArray(40, 'x'), 32, 0), QByteArray(40, 'x'));

    // The first three and last three characters stay and the middle becomes stars: 11 digits give
    // 3 + 5 + 3.
    EXPECT_EQ(GetHylxdh("13800138000"), "138*****000");
    // With fewer than six characters the two kept parts overlap: 123 and 345 are joined, so the 3
    // shows twice and there are no stars.
    EXPECT_EQ(GetHylxdh("12345"), "123345");
    EXPECT_EQ(GetHylxdh("   "), "");
    // The stars stop at 13, so 30 digits shrink to 3 + 13 + 3 = 19 characters instead of keeping
    // their length.
    EXPECT_EQ(GetHylxdh(QString(30, u'9')), QString(3, u'9') + QString(13, u'*') + QString(3, u'9'));
}

TEST(TextHelpers, SizeAndCutCommandsByPrinterType)
{
    struct Row { int type, size; QByteArray font, cut; };
    // The size command differs by printer type: types 0 and 1 take ESC ! and types 3 and 4 take GS
    // !, whose bits for height and width differ. A type outside the known ones, such as 9, yields
    // empty commands, so nothing is sent for it.
    const Row rows[] = {
        {0, 1, "\x1B\x21\x10", "\x1B\x69"},
        {0, 3, "\x1B\x21\x30", "\x1B\x69"},
        {1, 2, "\x1B\x21\x20", "\x1D\x56\x31"},
        {3, 1, QByteArray("\x1D\x21\x01", 3), "\x1B\x69"},
        {4, 2, "\x1D\x21\x10", "\x1B\x69"},
        {4, 3, QByteArray("\x1D\x21\x00", 3), "\x1B\x69"}, // double both prints at normal size on these
        {9, 1, "", ""},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(GetPosFont(r.type, r.size), r.font) << r.type << "/" << r.size;
        EXPECT_EQ(Print_qz(r.type), r.cut) << r.type;
    }
    // Size 0 is the way back to normal print. The length is given because the command ends in a
    // zero byte, which a plain C string would drop.
    EXPECT_EQ(GetPosFont(0, 0), QByteArray("\x1B\x21\x00", 3));
    // The setting holds the position in this list; position 5 has no width and gives 0.
    const int widths[] = {32, 40, 46, 50, 58, 0};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(GetPrintWidth(i), widths[i]);
}

TEST_F(ReceiptFixture, TextReceiptGoesOutByteForByte)
{
    tp::MessageRecorder msgs;
    // The change of 6.00 is handed in by the caller; the other amounts come from the stored sale.
    PrintXP("LS1", tp::Currency::fromInt(6));
    // Stopping here shows the message text; otherwise a failed print would appear only as a long
    // mismatch of bytes.
    ASSERT_EQ(msgs.count(), 0) << msgs.texts().join('|').toStdString();

    const QByteArray sep(32, '-');
    // The title is 4 bytes, so (32 - 4) / 2 = 14 spaces centre it. In the rows 手机壳 is 6 bytes and
    // gets 6 spaces to fill its 12-byte column, and the last column keeps its trailing spaces,
    // which count in the comparison.
    QList<QByteArray> lines{
        QByteArray(14, ' ') + gbk("小票"),
        sep,
        gbk("单据号：LS1"),
        sep,
        gbk("商品名称    数量  总金额  "),
        sep,
        gbk("手机壳      1     95      "),
        gbk("手机        1     1999    "),
        sep,
        gbk("品种合计：2"),
        gbk("金额合计：2094.00元"),
        sep,
        gbk("现金支付：2094.00元"), // the zero tenders print nothing
        gbk("找零金额：6.00元"),
        sep,
        gbk("会员名称：王五"),
        gbk("联系电话：138*****001"),
        sep,
    };
    // The larger size covers only the title and its newline; normal size is restored before the
    // first separator. The explicit lengths keep the zero byte in the second command.
    QByteArray copy = QByteArray("\x1B\x21\x10", 3) + lines[0] + '\n' + QByteArray("\x1B\x21\x00", 3);
    // Starts at 1 because the title went in above, between its size commands.
    for (int i = 1; i < lines.size(); ++i) copy += lines[i] + '\n';
    copy += "\n\n";         // feed
    copy += "\x1B\x69";     // cut, per copy
    // The pulse stands before the first copy and outside both. Its third byte is zero, hence the
    // explicit length 5.
    const QByteArray want = QByteArray("\x1B\x70\x00\x3C\x3F", 5) + copy + copy; // the drawer opens once
    EXPECT_EQ(printed(), want);
}

TEST_F(ReceiptFixture, WalkInSaleHasNoMemberBlockAndTheChangeLineAlwaysPrints)
{
    tp::MessageRecorder msgs;
    // One copy is enough here and overrides the two set up by the fixture.
    folder.sysSetup().WriteInteger("PrintStyle", "AdvEdit_fs", 1);
    PrintXP("LS2", tp::Currency());
    const QByteArray out = printed();
    // Zero tenders are left out, but zero change is still printed. Of the three newlines one ends
    // the separator and two are the feed; finding them right after the change block also proves
    // that no member block stands between.
    EXPECT_TRUE(out.contains(gbk("找零金额：0.00元\n") + QByteArray(32, '-') + "\n\n\n\x1B\x69"));
    // LS2 does carry a customer name and a phone number, so a name on the sale is not enough to
    // bring out the member block.
    EXPECT_FALSE(out.contains(gbk("会员名称")));
}

TEST_F(ReceiptFixture, FailuresAreReportedAndNothingBlankIsPrinted)
{
    tp::MessageRecorder msgs;
    PrintXP("LS404", tp::Currency());
    ASSERT_EQ(msgs.count(), 1);
    EXPECT_EQ(msgs.last().request.text, QStringLiteral("没有找到销售单：LS404"));
    // Not even the drawer pulse was sent: the sale is looked up before anything goes to the
    // printer.
    EXPECT_FALSE(QFile::exists(device));

    // The folder "gone" does not exist, so the device file cannot be created and the write itself
    // fails.
    folder.sysSetup().WriteString("PrintStyle", "AdvComboBox_Print", spool.filePath("gone/lp0"));
    PrintXP("LS1", tp::Currency());
    EXPECT_EQ(msgs.last().request.text, QStringLiteral("打印失败:打印机驱动出错"));

    // a queue name with no printer on the machine
    tp::rawprint::setPrinterSource([] { return QStringList(); });
    folder.sysSetup().WriteString("PrintStyle", "AdvComboBox_Print", "Receipt");
    // Cleared so that the count of 1 below belongs to OpenQX alone.
    msgs.clear();
    OpenQX();
    ASSERT_EQ(msgs.count(), 1);
    EXPECT_EQ(msgs.last().request.text, QStringLiteral("打印失败:没有安装打印机"));
}

TEST_F(ReceiptFixture, StylesOtherThanTheThreePrintNothingAndTheDrawerPulses)
{
    tp::MessageRecorder msgs;
    // The values just below and above the range 1 to 3, and a negative one. Each is ignored
    // without a message.
    for (int style : {0, 4, -1}) {
        folder.sysSetup().WriteInteger("F_xp", "RadioButton1", style);
        PrintXP("LS1", tp::Currency());
    }
    EXPECT_FALSE(QFile::exists(device));
    // The style is still -1 here, so opening the drawer does not depend on the receipt style.
    OpenQX();
    EXPECT_EQ(printed(), QByteArray("\x1B\x70\x00\x3C\x3F", 5));
    EXPECT_EQ(msgs.count(), 0);
}

TEST_F(ReceiptFixture, TemplateRoadFillsTheVariablesMemberOrWalkIn)
{
    tp::MessageRecorder msgs;
    // the shipped templates, as the installation puts them beside the program
    QDir().mkpath(folder.dir.filePath("report"));
    for (const char* t : {"POSXP.tpr", "POSDJ.tpr"})
        QFile::copy(QCoreApplication::applicationDirPath() + "/../bin/report/" + t, folder.dir.filePath("report/") + t);
    QList<tp::report::Job> jobs;
    // The sink takes each report job in place of real output. It holds a reference to the local
    // list, so it is removed again before that list goes out of scope.
    tp::report::setSink([&](const tp::report::Job& j) { jobs.append(j); });
    tp::Currency zl = tp::Currency::fromInt(6);
    ASSERT_TRUE(PrintXP_dj("LS1", zl, 1));
    zl = tp::Currency();
    ASSERT_TRUE(PrintXP_dj("LS2", zl, 2));
    tp::report::setSink({});
    // Both jobs must have arrived before they are indexed; the recorded messages tell why if one
    // did not, for example when a template could not be copied.
    ASSERT_EQ(jobs.size(), 2) << msgs.texts().join('|').toStdString();
    // The last argument of PrintXP_dj picks the template: 1 takes POSXP.tpr and 2 takes POSDJ.tpr.
    EXPECT_TRUE(jobs[0].templatePath.endsWith("POSXP.tpr"));
    EXPECT_TRUE(jobs[1].templatePath.endsWith("POSDJ.tpr"));
    const auto& v = jobs[0].data.variables;
    EXPECT_EQ(v.value("单号"), "LS1");
    // This comes from the amount passed in, while 卡内余额 is read from the member's M_Money.
    EXPECT_EQ(v.value("找零金额"), "6.00");
    EXPECT_EQ(v.value("实收金额"), "2094.00");
    EXPECT_EQ(v.value("会员姓名"), QStringLiteral("王五"));
    EXPECT_EQ(v.value("本次积分"), "20");
    EXPECT_EQ(v.value("卡内余额"), "300.00");
    EXPECT_EQ(jobs[0].data.sources.value("lines").rows.size(), 2);
    EXPECT_EQ(jobs[0].data.sources.value("member").rows.size(), 1);
    const auto& w = jobs[1].data.variables;
    EXPECT_EQ(w.value("会员姓名"), QStringLiteral("赵六"));
    // The template gets the phone number from InvoiceNO in full, unlike the text receipt, which
    // masks the member's number.
    EXPECT_EQ(w.value("联系电话"), "13912345678");
    EXPECT_EQ(w.value("找零金额"), "0.00");
    // For a walk-in customer the member number is left out of the variables altogether, not set to
    // an empty text.
    EXPECT_FALSE(w.contains("会员编号"));
}

TEST(PictureToBitImage, BandsDotsAndASizeBeyondTheOldBuffer)
{
    QTemporaryDir dir;
    // 25 rows are one more than a 24-dot band holds, so a second band is needed for a single row.
    QImage img(8, 25, QImage::Format_RGB32);
    img.fill(Qt::white);
    for (int x = 0; x < 8; ++x) {
        img.setPixel(x, 0, qRgb(126, 126, 126)); // luminance 126: a dot
        img.setPixel(x, 1, qRgb(127, 127, 127)); // 127: none
    }
    // Row 24 is the top row of the second band, so this pixel must appear as the highest bit of
    // that band's first byte.
    img.setPixel(0, 24, qRgb(0, 0, 0));
    const QString file = dir.filePath("logo.bmp");
    // BMP keeps pixel values exactly; the test of 126 against 127 would mean nothing after lossy
    // compression.
    ASSERT_TRUE(img.save(file, "BMP"));
    TPosPrintBmp bmp(file);
    QByteArray seq;
    ASSERT_TRUE(bmp.GetDocument(seq));
    // ESC @ resets the printer, a line feed follows, and ESC 3 sets the line spacing to 24 dots so
    // that the bands join without gaps.
    QByteArray want("\x1B\x40\x0A\x1B\x33\x18", 6);
    // ESC * with mode 33 starts a 24-dot band; its last two bytes are the width in columns, low
    // byte first: 8 is 08 00.
    want += QByteArray("\x1B\x2A\x21\x08\x00", 5);
    // Each column is three bytes, top dot in the highest bit. Row 0 gives 0x80; had the value 127
    // in row 1 counted as a dot, the byte would be 0xC0.
    for (int x = 0; x < 8; ++x) want += QByteArray("\x80\x00\x00", 3);
    want += '\x0A';
    want += QByteArray("\x1B\x2A\x21\x08\x00", 5);
    want += QByteArray("\x80\x00\x00", 3);
    for (int x = 1; x < 8; ++x) want += QByteArray(3, '\0');
    // Line spacing goes back to 30 before the closing line feed. The last band has no line feed of
    // its own, so two bands have one between them.
    want += QByteArray("\x1B\x33\x1E\x0A", 4);
    EXPECT_EQ(seq, want);
    EXPECT_EQ(bmp.length(), want.size());

    // 1000 x 300 gives 13 bands of 3005 bytes: far beyond 32,768, and all of it is kept
    QImage wide(1000, 300, QImage::Format_RGB32);
    wide.fill(Qt::black);
    const QString wideFile = dir.filePath("wide.JPG"); // read as JPEG, whatever the case of the extension
    ASSERT_TRUE(wide.save(wideFile, "JPG"));
    TPosPrintBmp big(wideFile);
    ASSERT_TRUE(big.GetDocument(seq));
    // 6 bytes of start, 13 bands of 5 + 1000 × 3 bytes, 12 line feeds between bands and 4 bytes of
    // end make 39,087. The exact size also shows that nothing from the first picture stayed in
    // seq.
    EXPECT_EQ(seq.size(), 6 + 13 * 3005 + 12 + 4);
    EXPECT_EQ(quint8(seq[6 + 5 + 1500]), 0xFF);
    // The width 1000 is 0x03E8, sent low byte first as E8 03.
    EXPECT_EQ(seq.mid(6, 5), QByteArray("\x1B\x2A\x21\xE8\x03", 5));

    TPosPrintBmp missing(dir.filePath("none.bmp"));
    EXPECT_FALSE(missing.GetDocument(seq));
}

TEST_F(ReceiptFixture, ReprintListsTheOperatorsSalesAndPrintsWithNoChange)
{
    tp::MessageRecorder msgs;
    folder.sysSetup().WriteInteger("PrintStyle", "AdvEdit_fs", 1);
    TF_bdxp d({QStringLiteral("(无)"), QStringLiteral("李四")});
    // The list begins with an entry for all staff, although the first name handed in was (无).
    EXPECT_EQ(d.ComboBox_jbr->itemText(0), QStringLiteral("所有员工"));
    d.quickPeriod(QStringLiteral("所有"));
    EXPECT_EQ(d.CDS_Dj.RecordCount(), 2); // LS3 is another operator's
    // The quote must be taken as text to search for: the result is simply empty and the query does
    // not fail.
    d.Edit_djh->setText("S2'");
    d.OpenDj();
    EXPECT_EQ(d.CDS_Dj.RecordCount(), 0);
    // Part of a number is enough: S1 finds LS1, and the detail list then holds that sale's two
    // lines.
    d.Edit_djh->setText("S1");
    d.OpenDj();
    ASSERT_EQ(d.CDS_Dj.RecordCount(), 1);
    EXPECT_EQ(d.CDS_Mx.RecordCount(), 2);
    d.printCurrent();
    // The change given at the till is not stored with the sale, so a reprint shows 0.00.
    EXPECT_TRUE(printed().contains(gbk("找零金额：0.00元")));
    EXPECT_EQ(d.result(), QDialog::Accepted);
}

TEST_F(ReceiptFixture, StyleEditorChecksPositionsKeepsMemosAndMeasuresPictures)
{
    tp::MessageRecorder msgs;
    // The fixture's device is offered as an installed printer so that the editor can list and
    // select it.
    tp::rawprint::setPrinterSource([this] { return QStringList{device}; });
    {
        TF_PrintStyle e;
        EXPECT_EQ(e.AdvComboBox_Print->currentText(), device);
        // three ticked columns on 1, 2, 2
        qobject_cast<QSpinBox*>(e.control("TRIntEdit_Pos_ws_zje"))->setValue(2);
        e.save();
        EXPECT_EQ(msgs.last().request.text, QStringLiteral("项目明细中的位数不正确，第[3]位不存在！"));
        qobject_cast<QSpinBox*>(e.control("TRIntEdit_Pos_ws_zje"))->setValue(3);
        // A test page needs a preview first, so this call must be refused even though the settings
        // are valid again.
        e.printTest();
        EXPECT_EQ(msgs.last().request.text, QStringLiteral("请先预览小票内容，再打印测试页！"));

        qobject_cast<QCheckBox*>(e.control("CheckBox_Pos_Jz"))->setChecked(true);
        qobject_cast<QPlainTextEdit*>(e.control("TRMemo_Pos_Jz"))->setPlainText(QStringLiteral("谢谢惠顾\n欢迎再来"));
        e.save();
        EXPECT_EQ(msgs.last().request.text, QStringLiteral("保存完成！"));
        // An ini value is a single line, so the memo's line breaks are stored as the character
        // 0x01.
        EXPECT_EQ(folder.sysSetup().ReadString("PrintStyle", "TRMemo_Pos_Jz"), QStringLiteral("谢谢惠顾\x01欢迎再来"));

        QTemporaryDir dir;
        // 500 × 500 = 250,000 is exactly the limit and is accepted; 501 × 500 = 250,500 is just
        // beyond it.
        QImage ok(500, 500, QImage::Format_RGB32), big(501, 500, QImage::Format_RGB32);
        ok.fill(Qt::white);
        big.fill(Qt::white);
        ASSERT_TRUE(ok.save(dir.filePath("ok.bmp")));
        ASSERT_TRUE(big.save(dir.filePath("big.bmp")));
        e.choosePicture(1, dir.filePath("ok.bmp"));
        EXPECT_EQ(e.AdvEdit_kttp->text(), dir.filePath("ok.bmp"));
        e.choosePicture(2, dir.filePath("big.bmp"));
        EXPECT_EQ(msgs.last().request.text, QStringLiteral("图片长*宽(单位像素)的乘积不能大于250000(500像素*500像素)！"));
        // A refused picture leaves its box as it was, here empty.
        EXPECT_TRUE(e.AdvEdit_ewm->text().isEmpty());

        e.preview();
        const QStringList shown = e.Memo_Preview->toPlainText().split('\n');
        // The preview centres the title with the same 14 spaces as the printed receipt.
        EXPECT_EQ(shown.value(0), QString(14, ' ') + QStringLiteral("小票"));
        EXPECT_TRUE(shown.contains(QStringLiteral("谢谢惠顾")));
        EXPECT_FALSE(shown.contains(QStringLiteral("折扣优惠：1.50元"))); // not ticked
        EXPECT_TRUE(shown.contains(QStringLiteral("品种合计：2")));
        msgs.clear();
        e.printTest();
        EXPECT_EQ(msgs.count(), 0) << msgs.texts().join('|').toStdString();
        EXPECT_TRUE(printed().contains(gbk("欢迎再来\n")));
    }
    // The first editor is gone by now, so this one shows only what was saved; the 0x01 has to turn
    // back into a line break.
    TF_PrintStyle again;
    EXPECT_EQ(qobject_cast<QPlainTextEdit*>(again.control("TRMemo_Pos_Jz"))->toPlainText(), QStringLiteral("谢谢惠顾\n欢迎再来"));
    EXPECT_FALSE(again.AdvEdit_ewm->isEnabled());
}

TEST_F(ReceiptFixture, SettingsDialogStoresTheStyleAtOnceAndGuardsItsLinks)
{
    tp::MessageRecorder msgs;
    // Only the fifth place is 0; with these rights designing a template is refused below.
    Posqx = QStringLiteral("111101111");
    U_Public::U_Name = QStringLiteral("张三");
    {
        TF_xp d;
        EXPECT_TRUE(d.RadioButton[3]->isChecked());
        // A real click is used because the choice is stored on clicking, without any save step.
        d.RadioButton[0]->click();
        EXPECT_EQ(folder.sysSetup().ReadInteger("F_xp", "RadioButton1", -1), 0);
        d.RadioButton[3]->click();
        EXPECT_EQ(folder.sysSetup().ReadInteger("F_xp", "RadioButton1", -1), 3);
        d.designTemplate(1);
        EXPECT_EQ(msgs.last().request.text, QStringLiteral("您没有权限操作该功能！"));
        d.openPaySetup();
        EXPECT_EQ(msgs.last().request.text, QStringLiteral("只能“admin”用户才有权限设置该功能！"));
        d.CheckBox_Jbrjz->setChecked(true);
        d.saveCheckout();
        // Saving has to change both the running program's flag and the stored setting.
        EXPECT_TRUE(Jbrjz);
        EXPECT_TRUE(folder.sysSetup().ReadBool("F_xp", "CheckBox_Jbrjz", false));
        d.RadioButton_hb->setChecked(true);
        d.RadioButton_ck->setChecked(true);
        d.saveWindow();
        // The default of -1 tells a key that was never written from a stored 0.
        EXPECT_EQ(folder.sysSetup().ReadInteger("POS", "ys", -1), 1);
        EXPECT_EQ(folder.sysSetup().ReadInteger("POS", "ms", -1), 0);
    }
    // the operator "admin" passes to the payment settings, whatever its rights
    U_Public::U_Name = QStringLiteral("admin");
    bool opened = false;
    FormRegistry::Register(tp::forms::TF_PaySetup, "支付设置", [&](const FormRegistry::Prepare&) { opened = true; });
    TF_xp d;
    d.openPaySetup();
    EXPECT_TRUE(opened);
    FormRegistry::Unregister(tp::forms::TF_PaySetup);
    // These globals outlive the test and would change the rights and checkout rules of later ones.
    Jbrjz = false;
    Posqx.clear();
}

// The style editor opened from the receipt settings fits the screen's height, its buttons inside the window.
TEST_F(ReceiptFixture, StyleEditorFitsTheScreenWithItsButtons)
{
    tp::MessageRecorder msgs;
    TF_xp settings;
    QRect window, screen;
    QStringList outside;
    // Must be arranged before the click, which does not return while the editor is open. The
    // measurements are copied out because the editor is not there to be asked afterwards.
    postest::whenModal<TF_PrintStyle>([&](TF_PrintStyle* e) {
        window = e->frameGeometry();
        screen = e->screen()->availableGeometry();
        for (QPushButton* b : e->findChildren<QPushButton*>()) {
            const QStringList wanted{QStringLiteral("预览"), QStringLiteral("打印测试页"), QStringLiteral("保存"), QStringLiteral("退出")};
            if (!wanted.contains(b->text())) continue;
            // A button's own position is relative to its parent widget; mapping it to the editor
            // makes it comparable with the window's area.
            const QRect r(b->mapTo(e, QPoint(0, 0)), b->size());
            if (!b->isVisible() || !e->rect().contains(r)) outside << b->text();
        }
        e->reject();
    });
    settings.Button_style->click();
    // Fails if the editor never opened; without this the empty rectangles and empty list would
    // satisfy the checks below.
    ASSERT_TRUE(window.isValid());
    EXPECT_LE(window.height(), screen.height());
    EXPECT_EQ(outside, QStringList());
}
