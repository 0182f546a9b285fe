// The stocktaking form driven through its controls against a real server, on both engines: the
// snapshot, counting, the posting matrix with text left in the filter box, a movement between
// snapshot and posting, the saved sheet reopened and posted once.
#include "inventory_fixture.h"

#include "StocktakeSheet.h"
#include "TF_BsByCX.h"
#include "TF_KcPd.h"
#include "TF_OpenPD.h"
#include "TF_PdNew.h"

#include "client_shell/documents/DocumentPackets.h"
#include "client_shell/tests/grid_view_support.h"
#include "client_shell/tests/print_test_support.h"
#include "client_shell/F_Popedom.h"
#include "server_access/U_Public_Net.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QUuid>

namespace {

using shelltest::ModalScript;

// The operators for the handover: op (no retail prices 4.24), op-5 (rights "11110"), op-all (an
// empty inventory string) with admin's warehouses, and 新人 without a warehouse.
class Stocktaking : public invtest::Shop {
protected:
    // googletest builds a new fixture object for every test, so the folder is set again each time,
    // before the test body runs.
    Stocktaking() { programFolder = printtest::binFolder(); } // the print templates
    // Adds the clerks on top of the base shop's data, so the base has to be seeded first. 新人 gets
    // an empty warehouse list, which NewSheetWithoutWarehouse relies on.
    void seed() override
    {
        Shop::seed();
        const QStringList both{QStringLiteral("总仓"), QStringLiteral("分仓")};
        addClerk(QStringLiteral("02"), QStringLiteral("op"), {{QStringLiteral("U_Kc"), refusing({24})}}, both);
        addClerk(QStringLiteral("03"), QStringLiteral("op-5"), {{QStringLiteral("U_Kc"), QStringLiteral("11110")}}, both);
        addClerk(QStringLiteral("04"), QStringLiteral("op-all"), {{QStringLiteral("U_Kc"), QString()}}, both);
        addClerk(QStringLiteral("05"), QStringLiteral("新人"), {}, {});
    }
    // Gives a form with the handler 李四 already chosen, since saving a sheet is refused without
    // one. No sheet is open yet; newSheet makes one.
    std::unique_ptr<TF_KcPd> open()
    {
        auto f = std::make_unique<TF_KcPd>();
        f->show();
        f->AdvComboBox2->setCurrentText(QStringLiteral("李四"));
        return f;
    }
    // A new sheet of 总仓 through the dialog.
    void newSheet(TF_KcPd& f, bool serial, bool countIsBook)
    {
        // The script has to be set up before NewSheet is called, because the dialog is modal and
        // the call does not return until it is closed. A window of another type makes the step
        // answer false, so it isn't taken for the dialog.
        ModalScript script;
        script.then([=](QWidget* w) {
            auto* d = qobject_cast<TF_PdNew*>(w);
            if (!d) return false;
            d->AdvComboBox1->setCurrentText(QStringLiteral("总仓"));
            (serial ? d->RadioButton4 : d->RadioButton3)->setChecked(true);
            (countIsBook ? d->RadioButton2 : d->RadioButton1)->setChecked(true);
            ModalScript::click(d->Button2);
            return true;
        });
        f.NewSheet();
        // A step still left here means that the dialog did not appear or was not the expected one.
        EXPECT_EQ(script.remaining(), 0);
    }
    // Scans a code into the filter box, Enter, the count, Enter: as the operator counts.
    static void count(TF_KcPd& f, const QString& code, const QString& qty = QString())
    {
        f.AdvEdit1->setFocus();
        f.AdvEdit1->setText(code);
        QTest::keyClick(f.AdvEdit1, Qt::Key_Return);
        // Without a quantity the count box keeps what Enter in the filter box put there, the book
        // quantity, so the second Enter confirms that. This is also how a serial unit is counted.
        if (!qty.isEmpty()) f.AdvEdit2->setText(qty);
        QTest::keyClick(f.AdvEdit2, Qt::Key_Return);
    }
    bool post(TF_KcPd& f, bool uncountedAsZero)
    {
        (uncountedAsZero ? f.RadioButton4 : f.RadioButton3)->setChecked(true);
        // The answer is laid down before posting, as PostSheet asks its question while it runs.
        boxes.answerYes();
        return f.PostSheet();
    }
    // Outgoing rows carry a negative sl, so abs lets losses (9) and gains (10) both be compared as
    // positive numbers, and coalesce turns "no rows" into 0. The InvoiceNO condition keeps rows of
    // the same kinds from other sources out of the sum.
    double booked(int zt) { return num(QStringLiteral("select coalesce(sum(abs(sl)),0) from StockChange where zt=%1 and InvoiceNO='库存盘点'").arg(zt)); }
};

// Takes two snapshots on one form, first as the initial operator with a quantity sheet, then as op
// with a serial sheet, so that both the kind of goods and the price shown are seen to follow the
// current choice and the current operator.
TEST_P(Stocktaking, SnapshotTakesTheWarehousesGoodsByKindAndPrice)
{
    auto f = open();
    newSheet(*f, false, false);
    // the gain-only and loan-return-only goods are on the quantity sheet too; the other warehouse's are not
    EXPECT_EQ(invtest::column(*f->ClientDataSet1, "spid"), (QStringList{"P002", "P003", "P004"}));
    EXPECT_EQ(invtest::column(*f->ClientDataSet1, "kcsl"), (QStringList{"50", "5", "3"}));
    EXPECT_EQ(invtest::column(*f->ClientDataSet1, "dj"), (QStringList{"10", "2", "4"})); // cost price: 4.24 granted
    EXPECT_EQ(invtest::column(*f->ClientDataSet1, "jm"), (QStringList{"BHK", "TM", "SJX"}));
    EXPECT_EQ(f->Label2->text(), QStringLiteral("总仓"));
    EXPECT_TRUE(f->Label6->text().startsWith(QLatin1String("PD")));
    // The number is the prefix PD followed by 14 more characters.
    EXPECT_EQ(f->Label6->text().size(), 16);

    boxes.answerYes(); // "有商品正在盘点是否要生成新的盘点单吗？"
    // The form stays open across the handover, so the price right has to be read when the new
    // sheet is made and not when the form was created.
    handOverTo(QStringLiteral("op")); // 4.24 refused: retail prices
    newSheet(*f, true, true);
    EXPECT_EQ(invtest::column(*f->ClientDataSet1, "ch"), (QStringList{"SN1", "SN2", "SN3"}));
    EXPECT_EQ(invtest::column(*f->ClientDataSet1, "dj"), (QStringList{"1999", "1999", "1999"}));
    // preset to the book quantity, still uncounted
    EXPECT_EQ(invtest::column(*f->ClientDataSet1, "pdsl"), (QStringList{"1", "1", "1"}));
    // This is the state that makes the posting matrix interesting: a unit with pdsl 1 still counts
    // as uncounted until zt is set.
    EXPECT_EQ(invtest::column(*f->ClientDataSet1, "zt"), (QStringList{"False", "False", "False"}));
}

// With no warehouse to choose, confirming must only produce the message and leave the dialog open;
// cancelling afterwards must leave the form without a sheet.
TEST_P(Stocktaking, NewSheetWithoutWarehouseLeavesTheFormAlone)
{
    handOverTo(QStringLiteral("新人"));
    auto f = open();
    ModalScript script;
    script.then([](QWidget* w) {
        auto* d = qobject_cast<TF_PdNew*>(w);
        if (!d) return false;
        // Calls the handler of the confirming button, the one newSheet clicks, with nothing
        // chosen. The dialog is still there afterwards, so the next line has to close it with the
        // other button or NewSheet would not return.
        d->Button2Click();
        ModalScript::click(d->Button1);
        return true;
    });
    f->NewSheet();
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("请先选择盘点仓库！")});
    EXPECT_FALSE(f->sheetOpen());
}

// One row of the posting table: the first three flags are the inputs, the rest what must be found
// afterwards. Loss and gain are both given as positive quantities, matching booked().
struct MatrixCase {
    bool serial, countIsBook, uncountedAsZero;
    int lines;            // history rows of the posting
    double loss, gain;    // quantities booked
    QList<double> after;  // stock: P002, P003, P004 (quantity) or P001 (serial)
};

// A suite of its own, so that it can share the fixture's helpers. Tests written for Stocktaking
// are not run again for this class.
class StocktakingMatrix : public Stocktaking {
protected:
    // Counts part of a fresh sheet, leaves a filter on it, posts and compares the history, the
    // bookings and the stock. An ASSERT that fails here returns from run only, so the loop in the
    // test goes on with the next case.
    void run(const MatrixCase& c)
    {
        auto f = open();
        newSheet(*f, c.serial, c.countIsBook);
        if (c.serial) {
            count(*f, QStringLiteral("SN1"));
            // Setting the text filters the sheet at once, without Enter. Posting then starts with
            // just one row visible and must still deal with the others.
            f->AdvEdit1->setText(QStringLiteral("SN1")); // left in the filter box
        } else {
            count(*f, QStringLiteral("P002"), QStringLiteral("45"));
            count(*f, QStringLiteral("P003"), QStringLiteral("7"));
            f->AdvEdit1->setText(QStringLiteral("P002"));
        }
        // Makes sure the filter is really on; without it the case would not show that hidden lines
        // are posted.
        ASSERT_EQ(f->ClientDataSet1->RecordCount(), 1);
        ASSERT_TRUE(post(*f, c.uncountedAsZero)) << boxes.texts().join(u'|').toStdString();
        EXPECT_EQ(boxes.last().request.text, QStringLiteral("修正库存完成！"));
        EXPECT_FALSE(f->sheetOpen());
        // Rows with PDZT 0 belong to saved sheets, so only posted history is counted here. Under
        // the "as zero" choice that is every line of the sheet, otherwise the counted ones.
        EXPECT_EQ(num("select count(*) from StockPD where PDZT<>0"), c.lines);
        EXPECT_DOUBLE_EQ(booked(9), c.loss);
        EXPECT_DOUBLE_EQ(booked(10), c.gain);
        if (c.serial) EXPECT_DOUBLE_EQ(stock("P001"), c.after.at(0));
        else
            EXPECT_EQ((QList<double>{stock("P002"), stock("P003"), stock("P004")}), c.after);
    }
};

TEST_P(StocktakingMatrix, PostsTheWholeSheetByTheChoice)
{
    // Stock starts at 50, 5 and 3. With uncounted lines as zero, P002 loses 5, P003 gains 2 and
    // P004 loses its 3, hence loss 8, gain 2 and three lines. In the last serial case the count
    // box kept SN1 at its preset without marking it, so all three units are lost, while without
    // the preset SN1 is counted and only two go.
    const MatrixCase cases[] = {
        // quantity: P002 counted 45 (loss 5), P003 counted 7 (gain 2), P004 (3) never counted
        {false, false, false, 2, 5, 2, {45, 7, 3}},
        {false, false, true, 3, 8, 2, {45, 7, 0}},
        {false, true, false, 2, 5, 2, {45, 7, 3}},
        {false, true, true, 3, 8, 2, {45, 7, 0}}, // preset to book but uncounted: written off
        // serial: SN1 counted; with the count preset to 1 the count box changes nothing
        {true, false, false, 1, 0, 0, {3}},
        {true, false, true, 3, 2, 0, {1}},
        {true, true, false, 0, 0, 0, {3}},
        {true, true, true, 3, 3, 0, {0}}, // every unit not confirmed by its cell becomes a loss
    };
    for (const MatrixCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "serial " << c.serial << " book " << c.countIsBook << " zero " << c.uncountedAsZero);
        // The cases share one server, so the stock is put back before each of them; otherwise the
        // second would start from the 45 and 7 left by the first. Clearing the boxes makes the
        // last message belong to the current case.
        invtest::seedStock(*ts);
        boxes.clear();
        run(c);
    }
}

// Follows one product through the count box in the form, where the rules of the sheet meet the
// prefilled quantity, the two radio buttons and the page buttons. The steps build on one another,
// so their order matters.
TEST_P(Stocktaking, CountingRulesOfTheCountBoxAndTheGrid)
{
    auto f = open();
    newSheet(*f, false, false);
    count(*f, QStringLiteral("P002")); // Enter twice: the book quantity
    EXPECT_EQ(f->AdvEdit1->text(), QString()); // the filter is cleared
    EXPECT_EQ(f->ClientDataSet1->RecordCount(), 3);
    // Counting clears the filter and the cursor may stand anywhere, so the test goes back to P002,
    // the first row, before each reading.
    f->ClientDataSet1->First();
    EXPECT_DOUBLE_EQ(f->ClientDataSet1->FieldByName("pdsl").AsFloat(), 50);
    // P002 is counted by now, so 3 is added to 50. The gain of 3 at a price of 10 gives the ykje
    // of 30.
    count(*f, QStringLiteral("P002"), QStringLiteral("3")); // 累加数量
    f->ClientDataSet1->First();
    EXPECT_DOUBLE_EQ(f->ClientDataSet1->FieldByName("pdsl").AsFloat(), 53);
    EXPECT_DOUBLE_EQ(f->ClientDataSet1->FieldByName("ykje").AsFloat(), 30);
    // Stays chosen for the rest of the test: the 1000 typed further down therefore replaces the 4
    // and does not make 1004.
    f->RadioButton2->setChecked(true); // 覆盖数量
    count(*f, QStringLiteral("P002"), QStringLiteral("4"));
    f->ClientDataSet1->First();
    EXPECT_DOUBLE_EQ(f->ClientDataSet1->FieldByName("pdsl").AsFloat(), 4);

    // 1000 pre-filled shows as "1000.000" and is refused; typed short it is taken
    f->ClientDataSet1->Edit();
    // The book quantity is changed in the sheet itself because the seeded goods are all too few to
    // reach eight characters with three decimals.
    f->ClientDataSet1->FieldByName("kcsl").setAsFloat(1000);
    f->ClientDataSet1->Post();
    f->AdvEdit1->setText(QStringLiteral("P002"));
    QTest::keyClick(f->AdvEdit1, Qt::Key_Return);
    EXPECT_EQ(f->AdvEdit2->text(), QStringLiteral("1000.000"));
    QTest::keyClick(f->AdvEdit2, Qt::Key_Return);
    EXPECT_EQ(boxes.last().request.text, QStringLiteral("盘点数量太大，请重新输入！"));
    // The same value in four characters passes, since the limit looks at the length of the text
    // and not at the size of the number.
    f->AdvEdit2->setText(QStringLiteral("1000"));
    QTest::keyClick(f->AdvEdit2, Qt::Key_Return);
    f->ClientDataSet1->First();
    EXPECT_DOUBLE_EQ(f->ClientDataSet1->FieldByName("pdsl").AsFloat(), 1000);

    // the pages: P003 and P004 uncounted; the gain/loss page holds the counted line
    f->Button_next1->click();
    EXPECT_EQ(invtest::column(*f->ClientDataSet2, "spid"), (QStringList{"P003", "P004"}));
    f->Button_next2->click();
    // P002 is listed although its count of 1000 now equals the book quantity: being counted is
    // enough for this page, a difference isn't needed.
    EXPECT_EQ(invtest::column(*f->ClientDataSet3, "spid"), QStringList{"P002"});
    EXPECT_EQ(f->PageControl2->currentIndex(), 2);
}

// The sheet still holds the book quantity 50 when stock has fallen to 48. Posting must apply the
// difference to the stock of the moment; writing the counted 45 straight into it would swallow the
// two cases that left.
TEST_P(Stocktaking, MovementBetweenSnapshotAndPostingIsKept)
{
    auto f = open();
    newSheet(*f, false, false);
    count(*f, QStringLiteral("P002"), QStringLiteral("45"));
    // two cases leave meanwhile
    ts->exec("insert into StockChange (id, zt, ztsm, P_ID, dj, sl, T_SL, cb, ch, W_Name, Date_Time, dzl) values "
             "('BS9', 9, '商品报损', 'P002', 10, -2, 0, 10, '', '总仓', '2026-02-01 00:00:00', 1)");
    ASSERT_TRUE(post(*f, false));
    EXPECT_DOUBLE_EQ(stock("P002"), 43); // 48 + (45 − 50)
}

// A unit that is uncounted on the sheet but already sold must neither be booked as a loss nor be
// shown as one in the history. SN1 and SN2 are counted, so SN3 is the only unit the "as zero"
// choice could write off.
TEST_P(Stocktaking, TheHistoryShowsNoLossForAUnitThatLeftBeforeThePosting)
{
    auto f = open();
    newSheet(*f, true, false);
    count(*f, QStringLiteral("SN1"));
    count(*f, QStringLiteral("SN2"));
    // SN3 is sold meanwhile: not counted, and no longer here to be written off
    ts->exec("update StockChange set T_SL = 0 where ch = 'SN3'");
    // Together the two statements stand for the sale: the first takes the remaining quantity off
    // the unit's rows, the second adds the outgoing row itself.
    ts->exec("insert into StockChange (id, zt, ztsm, P_ID, dj, sl, T_SL, cb, ch, W_Name, Date_Time, dzl) values "
             "('CK9', 4, '批发销售', 'P001', 1800, -1, 0, 1500, 'SN3', '总仓', '2026-02-01 00:00:00', 1)");
    ASSERT_TRUE(post(*f, true));
    EXPECT_DOUBLE_EQ(booked(9), 0) << "nothing written off";
    f->QueryHistory();
    // Reads the cells as the grid shows them, so the check covers what the operator sees and not
    // merely the stored rows.
    const QList<QStringList> rows = shelltest::shownCells(*f->DBGridEh2, {"P_ID", "Part_SL", "PD_SL", "YK_sl", "YK_je"});
    // SN3 keeps its line in the history, it just carries no difference.
    ASSERT_EQ(rows.size(), 3);
    for (const QStringList& r : rows) {
        SCOPED_TRACE(r.join('|').toStdString());
        EXPECT_EQ(r.value(0), "P001");
        EXPECT_EQ(r.value(3).toDouble(), 0) << "no gain or loss shown where none was booked";
        EXPECT_EQ(r.value(4).toDouble(), 0);
    }
}

// One posting with both losses and gains becomes two documents. They are looked up in the query
// form, one is opened and then printed, so the test also ties the stored document to its printed
// variables.
TEST_P(Stocktaking, PostedDocumentsAreListedAndPrinted)
{
    auto f = open();
    newSheet(*f, false, false);
    count(*f, QStringLiteral("P002"), QStringLiteral("45"));
    count(*f, QStringLiteral("P003"), QStringLiteral("7"));
    ASSERT_TRUE(post(*f, true)); // P004 uncounted: written off
    // Drops the messages of the posting, so that the check at the end speaks for the query form
    // and the printing alone.
    boxes.clear();

    TF_BsByCX w;
    w.show();
    tp::ClientDataSet& d = *w.CDS_Dj;
    ASSERT_EQ(d.RecordCount(), 2);
    // Collected by kind, so the order in which the two documents are listed does not matter. The
    // loss of 8 is 5 of P002 and 3 of P004, the gain 2 of P003.
    QMap<QString, double> quantities;
    for (d.First(); !d.Eof(); d.Next()) {
        EXPECT_EQ(d.FieldByName("InvoiceNO").AsString(), QStringLiteral("库存盘点"));
        EXPECT_EQ(d.FieldByName("Personnel_Name").AsString(), QStringLiteral("李四"));
        EXPECT_EQ(d.FieldByName("W_Name").AsString(), QStringLiteral("总仓"));
        quantities.insert(d.FieldByName("ztsm").AsString(), d.FieldByName("zsl").AsFloat());
    }
    EXPECT_EQ(quantities, (QMap<QString, double>{{QStringLiteral("盘点报损"), 8}, {QStringLiteral("盘点报溢"), 2}}));
    // Moves the cursor to the loss document; the loop body is empty because the condition does the
    // searching. showLines then loads the lines of the row it stopped on.
    for (d.First(); !d.Eof() && d.FieldByName("zt").AsInteger() != 9; d.Next()) {}
    w.showLines();
    ASSERT_EQ(w.detailNumber(0)->text(), d.FieldByName("id").AsString());
    EXPECT_EQ(invtest::column(*w.CDS_MX, "P_ID"), (QStringList{"P002", "P004"}));
    // The lines show their losses as positive quantities, and the gained P003 is not among them.
    EXPECT_EQ(invtest::column(*w.CDS_MX, "sl"), (QStringList{"5", "3"}));

    // Has to exist before the key is pressed, as it collects the jobs sent while it lives.
    printtest::JobRecorder jobs;
    QTest::keyClick(&w, Qt::Key_F4);
    ASSERT_EQ(jobs.jobs.size(), 1);
    EXPECT_EQ(jobs.var("报损仓库"), QStringLiteral("总仓"));
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(u'|').toStdString();
}

// Saving stores the sheet without booking, reopening restores number, handler and counts, and
// posting retires it. The second half goes straight to the server with a copy of the same sheet,
// because the form no longer offers it.
TEST_P(Stocktaking, SavedSheetReopensAndPostsOnce)
{
    auto f = open();
    newSheet(*f, false, false);
    count(*f, QStringLiteral("P002"), QStringLiteral("45"));
    // Read before saving, since SaveSheet closes the sheet on the form.
    const QString number = f->Label6->text();
    ASSERT_TRUE(f->SaveSheet());
    EXPECT_FALSE(f->sheetOpen());
    // All three lines are stored, the two uncounted ones included; otherwise the reopened sheet
    // could not be counted further.
    EXPECT_EQ(num("select count(*) from StockPD where PDZT=0"), 3);

    ModalScript script;
    script.then([](QWidget* w) {
        auto* d = qobject_cast<TF_OpenPD*>(w);
        // The step fails unless exactly one sheet is on offer, so the click can't pick up a
        // different one.
        if (!d || d->CDS_Pd->RecordCount() != 1) return false;
        ModalScript::click(d->SpeedButton2);
        return true;
    });
    f->OpenSheet();
    ASSERT_EQ(f->Label6->text(), number);
    EXPECT_EQ(f->AdvComboBox2->currentText(), QStringLiteral("李四"));
    EXPECT_EQ(invtest::column(*f->ClientDataSet1, "zt"), (QStringList{"True", "False", "False"}));
    // Uncounted lines have a count of 0 and so show their whole book quantity as missing, -5 and
    // -3. These are not booked by the posting below, which takes counted lines only.
    EXPECT_EQ(invtest::column(*f->ClientDataSet1, "yksl"), (QStringList{"-5", "-5", "-3"}));
    ASSERT_TRUE(post(*f, false));
    EXPECT_DOUBLE_EQ(stock("P002"), 45);
    EXPECT_EQ(num("select count(*) from StockPD where PDZT=0"), 0); // retired with the posting

    // a copy of the sheet posted again, or saved back, is refused and books nothing
    tp::ClientDataSet sheet, lines, head, saved;
    tp::doc::declare(sheet, stocktake::sheetFields());
    sheet.Append();
    sheet.FieldByName("spid").setAsString("P002");
    sheet.FieldByName("kcsl").setAsFloat(50);
    stocktake::setCount(sheet, 45);
    stocktake::buildPostingLines(sheet, stocktake::PostChoice::CountedOnly, lines);
    tp::doc::StockHeader h;
    h.rq = QStringLiteral("2026-02-01");
    h.warehouse = QStringLiteral("总仓");
    // Names the sheet that has been posted already; this is the number the server must refuse.
    h.oldId = number;
    // A fresh key makes this a new posting and not a repeat of the first, so the refusal can only
    // come from the sheet number.
    h.clientKey = QUuid::createUuid().toString();
    tp::doc::buildStockHeader(h, head);
    QString msg, djid;
    EXPECT_NE(U_Public::_Server->Save_KcPd(U_Public::Client_Database, msg, djid, lines.Data(), head.Data()), 0);
    EXPECT_EQ(msg, QStringLiteral("单据[%1]已经过账，不能重复过账！").arg(number));
    stocktake::buildSavedHeader({QStringLiteral("总仓"), QStringLiteral("李四"), number}, saved);
    // Saving back must fail too, as it would bring the retired sheet back to life and let it be
    // posted again.
    EXPECT_NE(U_Public::_Server->Update_Kcpd_Temp(U_Public::Client_Database, msg, sheet.Data(), saved.Data()), 0);
    EXPECT_DOUBLE_EQ(stock("P002"), 45);
    EXPECT_EQ(num("select count(*) from StockPD where PDZT=0"), 0);
}

// The server books the posting but the answer is lost, so the form can't know. The key sent with
// the posting is what lets the second attempt be recognised as the same one.
TEST_P(Stocktaking, APostingSentAgainAfterALostAnswerBooksOnce)
{
    auto f = open();
    newSheet(*f, false, false);
    count(*f, QStringLiteral("P002"), QStringLiteral("45"));
    // Kept from before the first attempt, to compare it after the failure and after the success.
    const QString key = f->postingKey();
    {
        // Answers are lost only until the end of this block; the retry after it gets through.
        shelltest::LoseAnswers lose;
        EXPECT_FALSE(post(*f, false));
    }
    EXPECT_EQ(boxes.last().request.text, QStringLiteral("本地提示：\r连接服务器失败！"));
    EXPECT_TRUE(f->sheetOpen()) << "the sheet stays for the retry";
    // A new key at this point would turn the retry into a second posting.
    EXPECT_EQ(f->postingKey(), key);
    boxes.clear();
    ASSERT_TRUE(post(*f, false)) << boxes.texts().join('|').toStdString();
    EXPECT_EQ(boxes.last().request.text, QStringLiteral("修正库存完成！"));
    // Booking the loss of 5 twice would leave 40.
    EXPECT_DOUBLE_EQ(stock("P002"), 45);
    EXPECT_EQ(num("select count(distinct id) from StockChange where InvoiceNO='库存盘点'"), 1);
    EXPECT_FALSE(f->sheetOpen());
    // The next sheet needs its own key, or its posting would be taken for a repeat of this one.
    EXPECT_NE(f->postingKey(), key);
}

// Shows the order of the checks in PostSheet: the right comes first, even with no sheet open, then
// the warehouse. Saving has its own check for the handler.
TEST_P(Stocktaking, PostingChecksAndRight)
{
    auto f = open();
    // The form was opened by another operator, so the right has to be looked up when posting is
    // asked for.
    handOverTo(QStringLiteral("op-5"));
    {
        ModalScript script;
        script.then([](QWidget* w) {
            auto* p = qobject_cast<TF_Popedom*>(w);
            if (p) ModalScript::click(p->Button1);
            return p != nullptr;
        });
        EXPECT_FALSE(f->PostSheet()); // the no-permission notice, nothing asked
        EXPECT_EQ(script.remaining(), 0);
    }
    // The refusal is a form of its own and not a message box, so nothing may be recorded here.
    EXPECT_EQ(boxes.count(), 0);
    // An empty rights string does not refuse: this operator gets past the right and is stopped by
    // the missing sheet.
    handOverTo(QStringLiteral("op-all"));
    EXPECT_FALSE(f->PostSheet());
    EXPECT_EQ(boxes.last().request.text, QStringLiteral("盘点仓库不能为空，请先新建盘点单！"));
    newSheet(*f, false, false);
    // Undoes the choice made in open(), so that the handler is the only thing lacking.
    f->AdvComboBox2->setCurrentIndex(-1);
    EXPECT_FALSE(f->SaveSheet());
    EXPECT_EQ(boxes.last().request.text, QStringLiteral("请选择经办人！"));
}

// A parameterised suite runs only where it is instantiated, and the derived suite does not inherit
// this, so each needs its own line. Every test is then run once per engine.
INSTANTIATE_TEST_SUITE_P(Engines, Stocktaking, ::testing::ValuesIn(testkit::testEngines()));
INSTANTIATE_TEST_SUITE_P(Engines, StocktakingMatrix, ::testing::ValuesIn(testkit::testEngines()));

} // namespace
