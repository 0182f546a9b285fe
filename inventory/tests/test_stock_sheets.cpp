// The loss and gain reports driven through their controls against a real server, on both engines.
#include "StockSheet.h"
#include "inventory_test_support.h"

#include "client_shell/widgets/DBGridEh.h"
#include "client_shell/F_SelectSP.h"
#include "client_shell/U_Print.h"
#include "client_shell/U_Public_Setup.h"
#include "client_shell/tests/print_test_support.h"
#include "protocol/IniFile.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QTime>

using namespace invtest;

namespace {

// Drives the loss sheet TF_Bsd and the gain sheet TF_Byd by their boxes and function keys and
// compares the result with the database. A test builds a sheet with make(), fills it through
// header() and add() or scan(), presses a key, then reads the recorded messages, the form and the
// stock tables. The helpers share the one sheet in form, so make() has to come before them. fkc is
// read by seed() during start-up, so a change to it counts only after another SetUp().
class SheetTest : public ShopTest {
public:
    // Set in the constructor because GoogleTest runs it before SetUp(), so the folder is known
    // before anything is started.
    SheetTest() { programFolder = printtest::binFolder(); } // the print templates
    void seed() override
    {
        // The base seed goes first: the update below changes existing rows only, and would do
        // nothing on an empty Sys_Setup.
        ShopTest::seed();
        ts->exec(QStringLiteral("update Sys_Setup set Fkc = %1").arg(fkc ? 1 : 0));
    }
    // Sys_Setup.Fkc ("库存为零时允许出库") of the shop the next start-up sees.
    bool fkc = false;
    void TearDown() override
    {
        // The sheet is destroyed while the shop it works against is still up; the base teardown
        // comes after it.
        form.reset();
        ShopTest::TearDown();
    }
    template <class F>
    void make()
    {
        // The new form is constructed before the assignment destroys the previous one, so for a
        // moment two sheets exist when a test calls make() twice.
        form = std::make_unique<F>();
        // A ticked box makes F5 print the posted document, so it is cleared here and a test that
        // wants the printout ticks it itself.
        form->CheckBox2->setChecked(false);
        form->show();
    }
    // Fills the two header choices that saving insists on. The handler is the same throughout; the
    // warehouse can be changed by the caller.
    void header(const QString& w = QStringLiteral("总仓"))
    {
        form->selectWarehouse(w);
        form->selectHandler(QStringLiteral("李四"));
    }
    // One line as a picker hands it.
    void add(const QString& pid, const QString& ch, double dj, double sl)
    {
        tp::ClientDataSet row;
        // The field definitions must be complete before CreateDataSet() builds the row set from
        // them. Fields that are not assigned below reach the sheet without a value.
        for (const char* f : {"p_id", "p_name", "T_P_Unit", "bz", "ys", "ch", "pz", "p_gn"}) row.addFieldDef(QString::fromLatin1(f), tp::FieldType::String, 50);
        for (const char* f : {"dj", "sl", "dzl"}) row.addFieldDef(QString::fromLatin1(f), tp::FieldType::Float);
        row.addFieldDef(QStringLiteral("Kc_SP"), tp::FieldType::Integer);
        row.CreateDataSet();
        row.Append();
        row.FieldByName("p_id").setAsString(pid);
        // Only two products are known here: P001 gets the phone's name and any other id the case's
        // name, so a third product needs its own branch.
        row.FieldByName("p_name").setAsString(pid == "P001" ? "手机" : "保护壳");
        row.FieldByName("ch").setAsString(ch);
        row.FieldByName("dj").setAsFloat(dj);
        row.FieldByName("sl").setAsFloat(sl);
        row.FieldByName("dzl").setAsFloat(1);
        row.Post();
        form->Update_CDS(row);
    }
    void scan(const QString& text)
    {
        // Setting the text alone looks nothing up; the Return key sent next is what starts the
        // search for the unit.
        form->AdvEdit_ch->setText(text);
        QTest::keyClick(form->AdvEdit_ch, Qt::Key_Return);
    }
    QStringList column(const char* field)
    {
        QStringList out;
        // This is the sheet's own dataset, not a copy, so the walk moves its cursor and leaves it
        // past the last line.
        tp::ClientDataSet& l = form->lines();
        for (l.First(); !l.Eof(); l.Next()) out << l.FieldByName(QString::fromLatin1(field)).AsString();
        return out;
    }
    double stock(const char* pid, const char* w = "总仓")
    {
        return num(QStringLiteral("select Part_SL from Stock where P_ID = '%1' and W_Name = '%2'").arg(pid, w));
    }
    double cost(const char* pid, const char* w = "总仓")
    {
        // Part_CB is the average cost per unit in that warehouse, not the value of the whole
        // stock.
        return num(QStringLiteral("select Part_CB from Stock where P_ID = '%1' and W_Name = '%2'").arg(pid, w));
    }
    // Held through the common base so that the helpers serve both sheets. It is empty until make()
    // or a test assigns it.
    std::unique_ptr<TStockSheet> form;
};

} // namespace

// Each case posts one sheet through F5 and checks the ledger afterwards, or the refusal and that
// nothing was written.
TEST_P(SheetTest, PostingTable)
{
    struct Case {
        const char* name;
        bool loss;
        bool fkc;
        // Puts the lines on a sheet whose header is already filled; it runs before the posting key
        // is read and F5 is pressed.
        std::function<void(SheetTest&)> lines;
        const char* refusal; // nullptr: posted
        // Checks the ledger of a posted sheet. Refused cases leave it empty, which is harmless
        // because the loop moves on before calling it.
        std::function<void(SheetTest&)> after;
    };
    const Case cases[] = {
        {"loss of an in-stock unit", true, false, [](SheetTest& t) { t.add("P001", "SN1001", 1500, 1); }, nullptr,
         [](SheetTest& t) {
             // The unit's receipt row (zt 1) is used up, so its T_SL drops to 0, while the issue
             // is written as a separate zt 9 row with a negative quantity.
             EXPECT_EQ(t.num("select T_SL from StockChange where ch = 'SN1001' and zt = 1"), 0);
             EXPECT_EQ(t.num("select sl from StockChange where ch = 'SN1001' and zt = 9"), -1);
             EXPECT_EQ(t.stock("P001"), 3);
             EXPECT_EQ(t.cost("P001"), 1500) << "an issue leaves the average";
         }},
        {"loss by quantity", true, false, [](SheetTest& t) { t.add("P002", "", 12, 5); }, nullptr,
         [](SheetTest& t) {
             // The seeded stock is 50, so a loss of 5 leaves 45.
             EXPECT_EQ(t.stock("P002"), 45);
             // The line was entered at 12, yet the row is booked at 10: the cost comes from the
             // stock average, not from the price on the sheet.
             EXPECT_EQ(t.num("select cb from StockChange where zt = 9"), 10) << "the row's cost is the average before";
         }},
        {"loss of a unit of the other warehouse", true, false, [](SheetTest& t) { t.add("P001", "SN2001", 1500, 1); }, "", {}},
        {"loss beyond stock, Fkc off", true, false, [](SheetTest& t) { t.add("P002", "", 10, 60); }, "库存数量小于出库数量", {}},
        {"loss beyond stock, Fkc on", true, true, [](SheetTest& t) { t.add("P002", "", 10, 60); }, nullptr,
         [](SheetTest& t) { EXPECT_EQ(t.stock("P002"), -10); }},
        {"gain of a new unit", false, false, [](SheetTest& t) { t.add("P001", "SN9", 2100, 1); }, nullptr,
         [](SheetTest& t) {
             EXPECT_EQ(t.num("select T_SL from StockChange where ch = 'SN9' and zt = 10"), 1);
             EXPECT_EQ(t.stock("P001"), 5);
             EXPECT_EQ(t.cost("P001"), 1620) << "(4 × 1500 + 2100) / 5";
         }},
        {"gain by quantity", false, false, [](SheetTest& t) { t.add("P002", "", 16, 10); }, nullptr,
         [](SheetTest& t) {
             EXPECT_EQ(t.stock("P002"), 60);
             // The gain is averaged in at its own price: (50 × 10 + 10 × 16) / 60 = 660 / 60 = 11.
             EXPECT_EQ(t.cost("P002"), 11);
         }},
        {"gain of a unit already in stock", false, false, [](SheetTest& t) { t.add("P001", "SN1001", 1500, 1); }, "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // GoogleTest has already run SetUp() once, so the shop is torn down first and rebuilt for
        // this case. fkc has to be set between the two calls, as seed() writes it to the database.
        // The last case stays up for the framework's own TearDown().
        TearDown();
        fkc = c.fkc;
        SetUp();
        if (c.loss) make<TF_Bsd>();
        else make<TF_Byd>();
        header();
        form->AdvEdit_bz->setText("月末");
        c.lines(*this);
        // Read before F5, since a successful posting gives the sheet a new key and the old one
        // could no longer be looked up.
        const QString key = form->postingKey();
        // Recording starts after the sheet is filled, so the messages counted below are those of
        // the posting.
        tp::MessageRecorder rec;
        // The seed already has rows in StockChange, so a refusal is proved by an unchanged count
        // rather than by zero.
        const int before = num("select count(*) from StockChange");
        QTest::keyClick(form.get(), Qt::Key_F5);
        const int kind = c.loss ? 9 : 10;
        if (c.refusal) {
            // An ASSERT, because the next lines index the first message. It ends the whole test,
            // so the remaining cases are not run.
            ASSERT_EQ(rec.count(), 1);
            EXPECT_TRUE(rec.texts()[0].startsWith("服务器返回提示：")) << rec.texts()[0].toStdString();
            EXPECT_TRUE(rec.texts()[0].contains(QString::fromUtf8(c.refusal)));
            EXPECT_EQ(num("select count(*) from StockChange"), before);
            EXPECT_EQ(form->lines().RecordCount(), 1) << "a refused sheet stays as it was";
            continue;
        }
        EXPECT_TRUE(rec.texts().isEmpty()) << rec.texts().join('|').toStdString();
        const tp::DataPacket rows = q(QStringLiteral("select id, W_Name, Personnel_Name, InvoiceNO, U_Name from StockChange where zt = %1").arg(kind));
        // The shop is new for each case, so the only row of this kind is the one just posted.
        ASSERT_EQ(rows.rowCount(), 1);
        const QString id = rows.value(0, "id").toString();
        EXPECT_TRUE(id.startsWith(c.loss ? "BS" : "BY")) << id.toStdString();
        EXPECT_EQ(rows.value(0, "W_Name").toString(), "总仓");
        EXPECT_EQ(rows.value(0, "Personnel_Name").toString(), "李四");
        EXPECT_EQ(rows.value(0, "InvoiceNO").toString(), "月末") << "the remark travels as the document's remark";
        // Sys_PostKey ties the key the sheet held before F5 to the document number the posting
        // received.
        EXPECT_EQ(one("select djid from Sys_PostKey where Client_Key = '" + key + "'").toString(), id);
        EXPECT_TRUE(form->lines().IsEmpty());
        EXPECT_NE(form->postingKey(), key);
        c.after(*this);
    }
}

// The same unit is put on the sheet twice, once as a picker line and once by scanning. Scanning
// accepts it because the unit is still in stock until the sheet is posted; the repeat is reported
// only on F5, and the sheet keeps both lines for correction.
TEST_P(SheetTest, ADuplicateSerialIsStoppedBeforeTheServer)
{
    make<TF_Bsd>();
    header();
    add("P001", "SN1001", 1500, 1);
    scan("SN1001");
    ASSERT_EQ(column("ch"), (QStringList{"SN1001", "SN1001"})) << "both stay on the sheet";
    tp::MessageRecorder rec;
    QTest::keyClick(form.get(), Qt::Key_F5);
    ASSERT_EQ(rec.count(), 1);
    EXPECT_TRUE(rec.texts()[0].contains("下列串号重复输入：SN1001")) << rec.texts()[0].toStdString();
    EXPECT_EQ(num("select count(*) from StockChange where zt = 9"), 0);
    EXPECT_EQ(form->lines().RecordCount(), 2);
}

TEST_P(SheetTest, TheHeaderCarriesTheChosenDateAndTheClockTime)
{
    make<TF_Byd>();
    header();
    form->DateTimePicker_djrq->setDate(QDate(2026, 3, 9));
    add("P002", "", 10, 1);
    // Taken before the key press, so the posting can only be later than this, by as much as the
    // save takes.
    const QTime before = QTime::currentTime();
    QTest::keyClick(form.get(), Qt::Key_F5);
    const QString rq = one("select Date_Time from StockChange where zt = 10").toString();
    ASSERT_TRUE(rq.startsWith("2026-03-09 ")) << rq.toStdString();
    // The stored value looks like "2026-03-09 14:07", where the hour and minute are the five
    // characters from index 11.
    const QTime t = QTime::fromString(rq.mid(11, 5), "HH:mm");
    ASSERT_TRUE(t.isValid()) << rq.toStdString();
    // Both times are cut to the minute. A save that starts at 14:07:59 and is stamped 14:08
    // differs by 60 seconds, so 60 must still pass.
    EXPECT_LE(std::abs(t.secsTo(QTime(before.hour(), before.minute()))), 60) << rq.toStdString();
    EXPECT_EQ(form->DateTimePicker_djrq->date(), QDate::currentDate()) << "the next sheet is dated today";
}

TEST_P(SheetTest, SaveChecksInTheirOrder)
{
    tp::MessageRecorder rec;
    make<TF_Byd>();
    QTest::keyClick(form.get(), Qt::Key_F5);
    EXPECT_EQ(rec.texts(), QStringList{"请选择商品信息！"});
    add("P002", "", 10, 1);
    // A sheet with lines may have its warehouse box locked, as the loss sheet does, so the box is
    // opened before the choice is changed.
    form->AdvComboBox_ck->setEnabled(true);
    form->selectWarehouse("");
    form->selectHandler("");
    rec.clear();
    QTest::keyClick(form.get(), Qt::Key_F5);
    EXPECT_EQ(rec.texts(), QStringList{"请选择报溢仓库！"});
    // Only the warehouse is filled in between the two attempts. The handler was therefore missing
    // the first time too, and the single message then shows that saving stops at the first check
    // that fails.
    form->selectWarehouse("总仓");
    rec.clear();
    QTest::keyClick(form.get(), Qt::Key_F5);
    EXPECT_EQ(rec.texts(), QStringList{"请选择经办人！"}) << "no customer, settlement or prompt in between";
    EXPECT_EQ(num("select count(*) from StockChange where zt = 10"), 0);
}

TEST_P(SheetTest, SerialBoxTakesTheUnitAtItsOwnPrice)
{
    make<TF_Bsd>();
    tp::MessageRecorder rec;
    // Scanned before header() on purpose: without a warehouse the search is refused and no line is
    // added.
    scan("SN1001");
    EXPECT_EQ(rec.texts(), QStringList{"请先选择仓库！"});
    EXPECT_TRUE(form->lines().IsEmpty());
    header();
    // The serials overlap so that an exact match, a partial match and typed wildcards give
    // different results. A_1 is the sharpest case: as a LIKE pattern its underscore would match
    // the % of the stocked A%1, so a miss proves it is taken literally.
    const struct {
        const char* typed;
        const char* taken; // nullptr: not found
        const char* dj;
    } cases[] = {
        {"SN1001", "SN1001", "1500"}, // also contained in SN10012
        {"N100", "SN1001", "1500"},   // two units contain it: the oldest lot
        {"10012", "SN10012", "1600"}, // the unit's own movement price
        {"A%1", "A%1", "1500"},       // % typed is a character
        {"A_1", nullptr, nullptr},    // _ typed is a character: no unit A_1
        {"SN2001", nullptr, nullptr}, // in stock, but in the other warehouse
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        rec.clear();
        // Lines from the previous case would otherwise remain, and the one-element lists below
        // would not match.
        form->emptyLines();
        scan(QString::fromUtf8(c.typed));
        // The box is cleared on a hit and on a miss alike, ready for the next scan.
        EXPECT_TRUE(form->AdvEdit_ch->text().isEmpty());
        if (!c.taken) {
            EXPECT_EQ(rec.texts(), QStringList{"串号不存在，请重新输入！"});
            EXPECT_TRUE(form->lines().IsEmpty());
            continue;
        }
        EXPECT_TRUE(rec.texts().isEmpty());
        EXPECT_EQ(column("ch"), QStringList{c.taken});
        EXPECT_EQ(column("dj"), QStringList{c.dj});
        // A scanned unit counts as one piece, so the line's amount equals its price, for example 1
        // × 1500 = 1500.
        EXPECT_EQ(column("zje"), QStringList{c.dj});
        EXPECT_EQ(column("T_P_Unit"), QStringList{"台"});
    }
}

// The loss sheet locks its warehouse with the first scanned line and frees it when the only line
// is deleted. The second half checks what the gain sheet leaves out.
TEST_P(SheetTest, WarehouseLockAndTheGainsMissingSerialBox)
{
    make<TF_Bsd>();
    header();
    EXPECT_TRUE(form->AdvComboBox_ck->isEnabled());
    scan("SN1001");
    EXPECT_FALSE(form->AdvComboBox_ck->isEnabled()) << "every loss line comes from the searched warehouse";
    tp::MessageRecorder rec;
    // DeleteLine() asks for confirmation, so the answer has to be prepared before the call.
    rec.answerYes();
    form->DeleteLine();
    EXPECT_EQ(rec.texts(), QStringList{"是否要删除该商品信息?"});
    EXPECT_TRUE(form->AdvComboBox_ck->isEnabled());

    make<TF_Byd>();
    EXPECT_FALSE(form->AdvEdit_ch->isVisible());
    EXPECT_FALSE(form->AdvComboBox_fkfs->isVisible());
    // a stock sheet has no party and no amounts: neither row is on the form
    for (const char* box : {"AdvEdit_khmc", "AdvEdit_qk", "AdvEdit_ys", "AdvEdit_ss"}) {
        // Looked up by object name, so a box that was never created and one that is merely hidden
        // both pass.
        const QWidget* w = form->findChild<QWidget*>(QString::fromLatin1(box));
        EXPECT_TRUE(!w || !w->isVisible()) << box;
    }
    // Focus is put on the form itself first, so that the check after F2 shows whether the key
    // moved it to the hidden serial box.
    form->setFocus();
    QTest::keyClick(form.get(), Qt::Key_F2);
    EXPECT_FALSE(form->AdvEdit_ch->hasFocus());
    const tp::DataSetModel* m = form->DBGridEh1->dataModel();
    EXPECT_LT(m->columnOf("dzl"), 0) << "no discount column";
    EXPECT_LT(m->columnOf("ys"), m->columnOf("ch")) << "the gain shows the colour first";
}

TEST_P(SheetTest, AddingGoodsAsksTheLossForItsWarehouseOnly)
{
    make<TF_Bsd>();
    tp::MessageRecorder rec;
    QTest::keyClick(form.get(), Qt::Key_F8);
    EXPECT_EQ(rec.texts(), QStringList{"请选择报损仓库！"});

    make<TF_Byd>();
    rec.clear();
    QString opened;
    shelltest::ModalScript script;
    // The script must be in place before F8, because the picker is modal and the key press does
    // not return until it closes. Returning false for another window keeps the step waiting for
    // the picker.
    script.then([&opened](QWidget* w) {
        if (!qobject_cast<TF_SelectSP*>(w)) return false;
        opened = w->windowTitle();
        // Queued, so the dialog is closed from its own event loop after this step has returned.
        QMetaObject::invokeMethod(w, "reject", Qt::QueuedConnection);
        return true;
    });
    QTest::keyClick(form.get(), Qt::Key_F8);
    EXPECT_EQ(script.remaining(), 0) << "the gain's picker opens without a warehouse";
    EXPECT_TRUE(rec.texts().isEmpty()) << rec.texts().join('|').toStdString();
}

TEST_P(SheetTest, PrintAfterPostingByNumberAndTheOpenSheet)
{
    printtest::JobRecorder jobs;
    make<TF_Bsd>();
    header();
    form->CheckBox2->setChecked(true);
    form->AdvEdit_bz->setText("摔坏");
    scan("SN1001");
    add("P002", "", 12, 2);
    // Prints the sheet as it stands, before anything is posted; this is the first of the two
    // recorded jobs.
    form->PrintOpen();
    ASSERT_EQ(jobs.jobs.size(), 1);
    EXPECT_EQ(jobs.var("报损仓库"), "总仓");
    EXPECT_EQ(jobs.var("单号"), "");
    EXPECT_EQ(jobs.var("经办人"), "李四");
    EXPECT_EQ(jobs.var("操作员"), "admin");

    tp::MessageRecorder rec;
    QTest::keyClick(form.get(), Qt::Key_F5);
    EXPECT_TRUE(rec.texts().isEmpty()) << rec.texts().join('|').toStdString();
    ASSERT_EQ(jobs.jobs.size(), 2) << "a ticked print choice prints the posted document";
    // The number is read back from the ledger, so the printout is compared with what was really
    // stored.
    const QString id = one("select id from StockChange where zt = 9").toString();
    EXPECT_EQ(jobs.var("单号"), id);
    EXPECT_EQ(jobs.var("报损仓库"), "总仓");
    EXPECT_EQ(jobs.var("经办人"), "李四");
    EXPECT_EQ(form->AdvComboBox_ck->currentText(), "总仓") << "the next sheet keeps the warehouse";
    EXPECT_TRUE(form->AdvEdit_bz->text().isEmpty());
}

TEST_P(SheetTest, ThePrintChoiceIsRemembered)
{
    for (bool chosen : {false, true}) {
        // make() is avoided here because it unticks the very box whose remembered state is being
        // tested.
        form = std::make_unique<TF_Byd>();
        form->show();
        if (form->CheckBox2->isChecked() != chosen) QTest::mouseClick(form->CheckBox2, Qt::LeftButton);
        // Replacing the gain sheet by a loss sheet destroys it, so the gain sheet built afterwards
        // must take its tick from what was stored. The loss sheet's box is not touched in this
        // test and stays ticked while the gain's is off.
        form = std::make_unique<TF_Bsd>();
        EXPECT_EQ(form->CheckBox2->isChecked(), true) << "each form keeps its own choice";
        form = std::make_unique<TF_Byd>();
        EXPECT_EQ(form->CheckBox2->isChecked(), chosen);
    }
}

TEST_P(SheetTest, TheSheetsRememberNoSettlementMethodTheyHaveNot)
{
    for (const char* section : {"F_Bsd", "F_Byd"}) {
        SCOPED_TRACE(section);
        // The two make_unique results have different types, so one branch is converted to the base
        // pointer to give the conditional a common type.
        form = QString(section) == "F_Bsd" ? std::unique_ptr<TStockSheet>(std::make_unique<TF_Bsd>()) : std::make_unique<TF_Byd>();
        form->show();
        EXPECT_FALSE(form->AdvComboBox_fkfs->isVisible());
        form->selectWarehouse(QStringLiteral("总仓"));
        // The sheet is closed before the settings are opened, so that whatever it stores on
        // closing is already there to be read.
        form.reset();
        const tp::IniFile ini = U_Public::SysSetupIni();
        EXPECT_FALSE(ini.ValueExists(section, "AdvComboBox_fkfs"));
        EXPECT_TRUE(ini.ValueExists(section, "AdvComboBox_ck")) << "what the sheet has is remembered";
    }
}

// Runs each test of the suite once for every engine testEngines() returns, so the SQL in the
// checks has to be valid on all of them.
INSTANTIATE_TEST_SUITE_P(Engines, SheetTest, ::testing::ValuesIn(testkit::testEngines()));
