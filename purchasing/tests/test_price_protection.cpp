// The supplier price protection against a real server, on both engines: the qualifying units,
// quick serial entry, both settlement modes and a forged purchase price.
#include "TF_Ghsjb.h"
#include "TF_P_Purchase.h"
#include "purchasing_test_support.h"

#include "client_shell/widgets/DBGridEh.h"
#include "client_shell/tests/grid_view_support.h"
#include "server_access/DataSetModel.h"
#include "server_access/U_Public_Net.h"
#include "server_access/pCCU.h"

#include <QAbstractItemDelegate>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QRadioButton>

using namespace purchasetest;
using tp::Currency;

namespace {

// Checks the supplier price protection form, which claims the difference between the purchase
// price and a lower adjusted price for units already bought. SetUp prepares three units of
// different origin and loads supplier G001. Tests put units on the sheet by typed serial, through
// the picker or directly with mergeUnit; all three end in ClientDataSet1, from which the totals
// and Save work. Save writes to ghsjb and moves either the supplier's balance or a settlement
// account. The posting key stays with a sheet whose save failed and changes once the sheet is
// stored or emptied.
class PriceProtection : public ShopTest {
protected:
    void SetUp() override
    {
        ShopTest::SetUp();
        // G001 delivers N1 and N2; N2 is transferred to 分仓 at cost 1190; the customer K9 shares
        // the code G001 and has a loan returned (kind 16) of unit L1, which G001 never sold
        TF_P_Purchase r;
        r.CheckBox2->setChecked(false);
        r.SelectGhs("G001");
        r.selectWarehouse("总仓");
        r.selectHandler("李四");
        r.selectSettlement("挂账");
        addLines(r, {{"P001", "手机", "N1", 1200, 1}, {"P001", "手机", "N2", 1200, 1}});
        // The purchase has to succeed: the claims below look up the lots it creates in
        // StockChange.
        EXPECT_TRUE(save(r, false));
        // Empties the purchase lot of N2. From here a lookup with T_SL = 1 finds only its transfer
        // lot, inserted next with kind 8.
        ts->exec("update StockChange set T_SL = 0 where ch = 'N2' and zt = 2");
        // The transfer row has price 0 and cost 1190, so the price of N2 can come only from cb.
        // The loan return carries its own price of 1700.
        ts->exec("insert into StockChange (id, zt, ztsm, P_ID, dj, sl, T_SL, cb, ch, ys, W_Name, Date_Time, dzl) values "
                 "('DB1', 8, '调拨入库', 'P001', 0, 1, 1, 1190, 'N2', '', '分仓', '2026-02-01 00:00:00', 1), "
                 "('JH1', 16, '借货还回', 'P001', 1700, 1, 1, 1500, 'L1', '', '总仓', '2026-02-01 00:00:00', 1)");
        ts->exec("update StockChange set DW_ID = 'G001' where ch = 'L1'");
        // Built after the rows above are in place, so that whatever it loads already includes
        // them.
        form = std::make_unique<TF_Ghsjb>();
        form->show();
        form->LoadSupplier("G001");
        // findText gives -1 for an unknown name, which would leave no handler and make Save stop
        // with its message about one.
        form->AdvComboBox_jbr->setCurrentIndex(form->AdvComboBox_jbr->findText("李四"));
    }
    void TearDown() override
    {
        form.reset();
        ShopTest::TearDown();
    }
    // Walks the whole dataset and leaves the cursor at the end; a caller that then needs a current
    // line has to move it, as the quick entry test does with First().
    QStringList serials()
    {
        QStringList out;
        tp::ClientDataSet& d = *form->ClientDataSet1;
        for (d.First(); !d.Eof(); d.Next()) out << d.FieldByName("ch").AsString();
        return out;
    }
    std::unique_ptr<TF_Ghsjb> form;
};

} // namespace

TEST_P(PriceProtection, QualifyingUnitsAndQuickEntry)
{
    tp::MessageRecorder rec;
    const tp::DataPacket units = q(purchasing::qualifyingUnitsSql("P001", "G001"));
    QStringList found;
    for (int r = 0; r < units.rowCount(); ++r)
    {
        const QVariant dj = units.value(r, "dj");
        // The price may arrive as tp::Currency or as a plain number, so both are brought to double
        // before the comparison.
        const double v = dj.metaType() == QMetaType::fromType<Currency>() ? dj.value<Currency>().toDouble() : dj.toDouble();
        found << units.value(r, "ch").toString() + "@" + QString::number(v);
    }
    // The query's row order is not part of what is checked.
    found.sort();
    EXPECT_EQ(found, (QStringList{"N1@1200", "N2@1190"})) << "the transferred unit at its cost; never the customer's L1";

    form->AdvEdit_ch->setText("N1");
    QTest::keyClick(form->AdvEdit_ch, Qt::Key_Return);
    EXPECT_EQ(serials(), QStringList{"N1"});
    EXPECT_FALSE(form->partyRow()->SpeedButton_kh->isEnabled()) << "the supplier is fixed while the sheet has lines";
    // Each of the three is refused for its own reason: N1 is already on the sheet, the purchase
    // lot of N2 is used up, and L1 came from a customer. Clearing the recorder inside the loop
    // proves one message per attempt.
    for (const char* typed : {"N1", "N2", "L1"}) {
        rec.clear();
        form->AdvEdit_ch->setText(QString::fromLatin1(typed));
        QTest::keyClick(form->AdvEdit_ch, Qt::Key_Return);
        EXPECT_EQ(rec.texts().size(), 1) << typed;
    }
    EXPECT_EQ(serials(), QStringList{"N1"}) << "a repeat, a transferred unit and a loan return are not taken";
    // Needed because serials() left the cursor past the last line.
    form->ClientDataSet1->First();
    form->ClientDataSet1->Edit();
    form->ClientDataSet1->FieldByName("dj1").setAsFloat(1100);
    form->ClientDataSet1->Post();
    // The difference is worked out from the edited line, 1200 - 1100 = 100, and both totals below
    // follow it.
    EXPECT_EQ(form->ClientDataSet1->FieldByName("ce").AsCurrency().toDouble(), 100);
    EXPECT_EQ(form->AdvEdit_yfje->text(), "100.00");
    EXPECT_EQ(form->AdvEdit_sfje->text(), "100.00");
}

TEST_P(PriceProtection, BothModesMoveTheRightAccount)
{
    // Mode 2 claims N1 from its purchase lot and must lower the supplier's balance by 1200 - 1000
    // = 200. Mode 1 claims N2 from its transfer lot and must add 1190 - 1000 = 190 to the cash
    // account, leaving the balance alone. Using another unit in each round keeps the claims
    // independent.
    for (int mode : {2, 1}) {
        tp::MessageRecorder rec;
        // Read again in each round, because the first claim has already changed the balance.
        const double before = num("select Provide_Money from ProvideBasic where Provide_id = 'G001'");
        const double cash = num("select dqje from Settlement where Settlement = '现金'");
        // Save puts the default supplier back, so the second round has to load G001 again. The
        // handler is not chosen again and has to survive the first save.
        form->LoadSupplier("G001");
        form->ClientDataSet1->EmptyDataSet();
        // The lot is found by serial and T_SL = 1, and the kind passed last has to match it: 2 for
        // the purchase of N1, 8 for the transfer of N2.
        purchasing::mergeUnit(*form->ClientDataSet1, {"P001", "手机", "", mode == 2 ? "N1" : "N2", "", Currency::fromInt(mode == 2 ? 1200 : 1190),
                                                      Currency::fromInt(1000), qint64(num(QString("select Auto_ID from StockChange where ch = '%1' and T_SL = 1").arg(mode == 2 ? "N1" : "N2"))),
                                                      mode == 2 ? 2 : 8});
        // Mode 2 is the form's initial choice and needs no click; mode 1 also needs a settlement
        // account to receive the money.
        if (mode == 1) {
            form->RadioButton1->setChecked(true);
            form->AdvComboBox_fkfs->setCurrentIndex(form->AdvComboBox_fkfs->findText("现金"));
        }
        ASSERT_TRUE(form->Save()) << rec.texts().join('|').toStdString();
        EXPECT_EQ(form->dw_id, "G000") << "the default supplier comes back";
        if (mode == 2) {
            EXPECT_DOUBLE_EQ(num("select Provide_Money from ProvideBasic where Provide_id = 'G001'"), before - 200);
        } else {
            EXPECT_DOUBLE_EQ(num("select Provide_Money from ProvideBasic where Provide_id = 'G001'"), before);
            EXPECT_DOUBLE_EQ(num("select dqje from Settlement where Settlement = '现金'"), cash + 190);
        }
    }
    EXPECT_EQ(num("select count(distinct djid) from ghsjb"), 2);
    EXPECT_DOUBLE_EQ(num("select dj from ghsjb where ch = 'N2'"), 1190);
}

TEST_P(PriceProtection, AClaimSentAgainAfterALostAnswerIsStoredOnce)
{
    tp::MessageRecorder rec;
    const double before = num("select Provide_Money from ProvideBasic where Provide_id = 'G001'");
    purchasing::mergeUnit(*form->ClientDataSet1, {"P001", "手机", "", "N1", "", Currency::fromInt(1200), Currency::fromInt(1000),
                                                  qint64(num("select Auto_ID from StockChange where ch = 'N1' and T_SL = 1")), 2});
    // Kept to show that the retry carries the same key, by which a repeated claim can be told from
    // a new one.
    const QString key = form->postingKey();
    {
        // The block limits the lost answers to the first Save; the retry after it gets its reply.
        shelltest::LoseAnswers lose;
        EXPECT_FALSE(form->Save());
    }
    EXPECT_EQ(rec.texts(), QStringList{"本地提示：\r连接服务器失败！"});
    EXPECT_EQ(serials(), QStringList{"N1"}) << "the sheet stays for the retry";
    EXPECT_EQ(form->postingKey(), key);
    rec.clear();
    ASSERT_TRUE(form->Save()) << rec.texts().join('|').toStdString();
    EXPECT_EQ(num("select count(distinct djid) from ghsjb"), 1);
    // 200 is taken off once although the claim was sent twice.
    EXPECT_DOUBLE_EQ(num("select Provide_Money from ProvideBasic where Provide_id = 'G001'"), before - 200) << "moved once";
    EXPECT_TRUE(form->ClientDataSet1->IsEmpty());
    EXPECT_NE(form->postingKey(), key);
}

TEST_P(PriceProtection, AnEmptiedSheetAfterALostAnswerIsANewClaim)
{
    tp::MessageRecorder rec;
    // Adds a unit at an adjusted price of 1000. The lot number is looked up at the moment of the
    // call, by serial and remaining quantity.
    auto unit = [this](const char* ch, int cost, int kind) {
        purchasing::mergeUnit(*form->ClientDataSet1,
                              {"P001", "手机", "", ch, "", Currency::fromInt(cost), Currency::fromInt(1000),
                               qint64(num(QString("select Auto_ID from StockChange where ch = '%1' and T_SL = 1").arg(ch))), kind});
    };
    unit("N1", 1200, 2);
    {
        shelltest::LoseAnswers lose;
        EXPECT_FALSE(form->Save());
    }
    // Save returned false, yet the claim is in the table: only the answer was lost. This is the
    // state in which reusing the key would be wrong for other goods.
    ASSERT_EQ(num("select count(distinct djid) from ghsjb"), 1) << "the lost claim was stored";
    const QString key = form->postingKey();
    rec.answerYes();
    form->DeleteLine();
    ASSERT_TRUE(form->ClientDataSet1->IsEmpty());
    // Removing the last line must drop the key. With the old one, the claim for N2 would pass as a
    // repeat of the stored claim for N1, and the count of 2 below would not be reached.
    EXPECT_NE(form->postingKey(), key);
    unit("N2", 1190, 8);
    // Drops the text of the delete question, so that a failing save prints only its own messages.
    rec.clear();
    ASSERT_TRUE(form->Save()) << rec.texts().join('|').toStdString();
    EXPECT_EQ(num("select count(distinct djid) from ghsjb"), 2);
    EXPECT_DOUBLE_EQ(num("select dj from ghsjb where ch = 'N2'"), 1190) << "the new goods are claimed";
}

TEST_P(PriceProtection, AForgedPriceIsRefused)
{
    tp::MessageRecorder rec;
    // The lot and its kind are genuine and only the price is wrong, 5000 against the 1200 paid, so
    // the refusal must come from comparing it with the stored lot.
    purchasing::mergeUnit(*form->ClientDataSet1, {"P001", "手机", "", "N1", "", Currency::fromInt(5000), Currency::fromInt(1000),
                                                  qint64(num("select Auto_ID from StockChange where ch = 'N1' and zt = 2")), 2});
    EXPECT_FALSE(form->Save());
    ASSERT_EQ(rec.texts().size(), 1);
    EXPECT_TRUE(rec.texts().first().startsWith("服务器返回提示！")) << rec.texts().first().toStdString();
    EXPECT_EQ(num("select count(*) from ghsjb"), 0);
    EXPECT_EQ(serials(), QStringList{"N1"}) << "the sheet stays";
    // the kind sent must be the lot's own
    form->ClientDataSet1->EmptyDataSet();
    // Here price 1700 and kind 16 both agree with the lot, which leaves the origin of the unit as
    // the reason for the refusal.
    purchasing::mergeUnit(*form->ClientDataSet1, {"P001", "手机", "", "L1", "", Currency::fromInt(1700), Currency::fromInt(1000),
                                                  qint64(num("select Auto_ID from StockChange where ch = 'L1'")), 16});
    rec.clear();
    EXPECT_FALSE(form->Save()) << "a loan return of a customer sharing the supplier's code";
    EXPECT_EQ(num("select count(*) from ghsjb"), 0);
}

TEST_P(PriceProtection, TheSaveChecksInOrder)
{
    tp::MessageRecorder rec;
    // Starts with handler and settlement both missing, in the mode that needs a settlement, so
    // several checks would fail at once and the message shows which comes first.
    form->AdvComboBox_jbr->setCurrentIndex(-1);
    form->RadioButton1->setChecked(true);
    form->AdvComboBox_fkfs->setCurrentIndex(-1);
    // Each fix removes the obstacle reported in the step before, and next is the message Save must
    // then give. The steps build on one another and cannot be reordered.
    const struct {
        std::function<void()> fix;
        const char* next;
    } steps[] = {
        {[this] { form->LoadSupplier("NOBODY"); }, "请选择供货商！"},
        {[this] { form->LoadSupplier("G001"); }, "请选择经办人！"},
        {[this] { form->AdvComboBox_jbr->setCurrentIndex(form->AdvComboBox_jbr->findText("李四")); }, "请选择付款方式！"},
        {[this] { form->AdvComboBox_fkfs->setCurrentIndex(form->AdvComboBox_fkfs->findText("现金")); }, "请选择要价保的商品！"},
        {[this] {
             form->AdvEdit_ch->setText("N1");
             QTest::keyClick(form->AdvEdit_ch, Qt::Key_Return);
             form->ClientDataSet1->Edit();
             form->ClientDataSet1->FieldByName("dj1").setAsFloat(1100);
             form->ClientDataSet1->Post();
             // The claim is worth 1200 - 1100 = 100, so paying 150 is too much.
             form->AdvEdit_sfje->setValue(150);
         },
         "实付金额不能大于应付金额！"},
    };
    for (const auto& s : steps) {
        s.fix();
        rec.clear();
        EXPECT_FALSE(form->Save());
        EXPECT_EQ(rec.texts(), QStringList{QString::fromUtf8(s.next)});
    }
    // 80 is below the 100 due, so Save asks whether the remaining 20 may count as a discount. No
    // keeps the sheet unsaved; yes stores both amounts as they stand.
    form->AdvEdit_sfje->setValue(80);
    rec.clear();
    rec.answerNo();
    EXPECT_FALSE(form->Save());
    EXPECT_EQ(rec.texts(), QStringList{"应付金额大于实付金额，差额将做为优惠处理，是否继续保存?"});
    rec.answerYes();
    EXPECT_TRUE(form->Save());
    EXPECT_DOUBLE_EQ(num("select sfje from ghsjb"), 80);
    EXPECT_DOUBLE_EQ(num("select yfje from ghsjb"), 100);
}

TEST_P(PriceProtection, ThePickerMergesBySerialAndTheHistoryFindsTheClaim)
{
    tp::MessageRecorder rec;
    // the one goods of the supplier opens its unit dialog at once; chosen twice, each unit keeps one line
    for (double price : {1000.0, 1100.0}) {
        QStringList offered;
        shelltest::ModalScript script;
        // The unit dialog opens on top of the goods list, so its step is queued first and the list
        // is confirmed by the second step.
        script.then([&](QWidget* w) {
            auto* d = qobject_cast<TF_Ghsjb_je*>(w);
            if (!d) return false;
            tp::ClientDataSet& u = *d->ClientDataSet1;
            // The offer is read before applyPrice changes dj1. It must be the same in both rounds,
            // although the sheet already holds these units at 1000 in the second.
            for (u.First(); !u.Eof(); u.Next())
                offered << u.FieldByName("ch").AsString() + "@" + u.FieldByName("dj").AsString() + "/" + u.FieldByName("dj1").AsString() +
                               (u.FieldByName("xz").AsBoolean() ? "+" : "-");
            offered.sort();
            d->AdvEdit_dj->setValue(price);
            d->applyPrice();
            d->AdvEdit_bz->setText("降价");
            shelltest::ModalScript::click(d->Button_save);
            return true;
        });
        script.then([&](QWidget* w) {
            auto* p = qobject_cast<TF_Ghsjb_spxx*>(w);
            if (!p) return false;
            shelltest::ModalScript::click(p->Button_save);
            return true;
        });
        form->AddGoods();
        EXPECT_EQ(script.remaining(), 0);
        EXPECT_EQ(offered, (QStringList{"N1@1200/1200+", "N2@1190/1190+"})) << "ticked, adjusted price = purchase price";
    }
    ASSERT_EQ(serials().size(), 2);
    QStringList lines;
    tp::ClientDataSet& d = *form->ClientDataSet1;
    for (d.First(); !d.Eof(); d.Next())
        lines << d.FieldByName("ch").AsString() + ":" + d.FieldByName("dj1").AsString() + "/" + d.FieldByName("ce").AsString() + "/" +
                     d.FieldByName("bz").AsString();
    lines.sort();
    // The second round wins: 1200 - 1100 = 100 for N1 and 1190 - 1100 = 90 for N2, together 190.
    EXPECT_EQ(lines, (QStringList{"N1:1100/100/降价", "N2:1100/90/降价"})) << "the second choice replaced the adjusted prices";
    EXPECT_EQ(form->AdvEdit_yfje->text(), "190.00");

    // "存入预付款": the settlement box is disabled, its text still sent
    form->AdvComboBox_fkfs->setCurrentIndex(form->AdvComboBox_fkfs->findText("现金"));
    EXPECT_FALSE(form->AdvComboBox_fkfs->isEnabled());
    ASSERT_TRUE(form->Save()) << rec.texts().join('|').toStdString();
    EXPECT_EQ(num("select max(zfzt) from ghsjb"), 2);
    EXPECT_EQ(one("select max(fkfs) from ghsjb").toString(), "现金");

    TGhsjbHistory* h = form->History;
    // An empty field does not restrict the search, and the text matches goods names as well as
    // serials. The last two rows name goods and a supplier without a claim and must find nothing.
    const struct {
        const char* supplier;
        const char* text;
        int claims;
    } searches[] = {{"", "", 1}, {"华为代理", "手机", 1}, {"", "N2", 1}, {"", "保护壳", 0}, {"预付供货商", "", 0}};
    for (const auto& c : searches) {
        h->PartyEdit->setText(QString::fromUtf8(c.supplier));
        h->AdvEdit_cx->setText(QString::fromUtf8(c.text));
        h->Query();
        EXPECT_EQ(h->CDS_Jb->RecordCount(), c.claims) << c.supplier << "/" << c.text;
    }
    // The last search found nothing, so the filters are cleared to bring the claim and its two
    // lines back.
    h->PartyEdit->clear();
    h->AdvEdit_cx->clear();
    h->Query();
    EXPECT_EQ(h->CDS_Jb->FieldByName("zfbz").AsString(), "存入预付款");
    ASSERT_EQ(h->CDS_Jb_mx->RecordCount(), 2);
    double ce = 0;
    for (h->CDS_Jb_mx->First(); !h->CDS_Jb_mx->Eof(); h->CDS_Jb_mx->Next()) ce += h->CDS_Jb_mx->FieldByName("ce").AsFloat();
    EXPECT_NEAR(ce, 190, 1e-9);
    // With both ends on tomorrow, a claim saved today lies before the period.
    h->DateTimePicker1->setDate(QDate::currentDate().addDays(1));
    h->DateTimePicker2->setDate(QDate::currentDate().addDays(1));
    h->Query();
    EXPECT_TRUE(h->CDS_Jb->IsEmpty()) << "outside the period";
}

TEST_P(PriceProtection, TheSupplierRowAndTheTypedAdjustedPriceAreWhatTheClaimShows)
{
    tp::doc::PartyRow& row = *form->partyRow();
    EXPECT_EQ(row.AdvEdit_khmc->text(), one("select Provide_Name from ProvideBasic where Provide_id = 'G001'").toString());
    EXPECT_EQ(row.Label_khmc->text(), "供货商名称：");
    // The spaces around the serial must not keep the unit from being found.
    form->AdvEdit_ch->setText(" N1 ");
    QTest::keyClick(form->AdvEdit_ch, Qt::Key_Return);
    ASSERT_EQ(shelltest::shownRows(*form->DBGridEh1), 1);
    // the operator types the adjusted price and a remark into the grid's two typed cells
    DBGridEh& g = *form->DBGridEh1;
    const struct {
        const char* field;
        const char* typed;
    } cells[] = {{"dj1", "1150.5"}, {"bz", "厂家降价"}};
    // Writes through the column's delegate, the way a grid editor hands over its text, so editing
    // rules and recalculation are exercised without opening an editor.
    for (const auto& c : cells) {
        const QModelIndex i = g.model()->index(0, g.dataModel()->columnOf(c.field));
        EXPECT_TRUE(g.model()->flags(i) & Qt::ItemIsEditable) << c.field;
        QLineEdit box(QString::fromUtf8(c.typed));
        g.itemDelegateForColumn(i.column())->setModelData(&box, g.model(), i);
    }
    for (const char* fixed : {"spid", "ch", "dj", "ce"})
        EXPECT_FALSE(g.model()->flags(g.model()->index(0, g.dataModel()->columnOf(fixed))) & Qt::ItemIsEditable) << fixed;
    // 1200 - 1150.50 = 49.50, shown with two decimals in the cell, the footer and both totals.
    EXPECT_EQ(shelltest::shownCells(g, {"ch", "dj", "dj1", "ce", "bz"}),
              (QList<QStringList>{{"N1", "1200.00", "1150.50", "49.50", "厂家降价"}}));
    EXPECT_EQ(shelltest::shownFooters(g, {"spid", "spmc", "ce"}), (QStringList{"记录数：", "1", "49.50"}));
    EXPECT_EQ(form->AdvEdit_yfje->text(), "49.50");
    EXPECT_EQ(form->AdvEdit_sfje->text(), "49.50");
    // the delete asks, then the emptied sheet lets the supplier be chosen again
    tp::MessageRecorder rec;
    rec.answerYes();
    QTest::keyClick(form.get(), Qt::Key_F10);
    EXPECT_EQ(rec.texts(), QStringList{"是否要删除该商品信息?"});
    EXPECT_EQ(shelltest::shownRows(g), 0);
    EXPECT_TRUE(row.SpeedButton_kh->isEnabled());
}

INSTANTIATE_TEST_SUITE_P(Engines, PriceProtection, ::testing::ValuesIn(testkit::testEngines()));
