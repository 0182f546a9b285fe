// Transfers driven through their controls against a real server, on both engines: the waiting
// transfer's states through the transfer form, the approval form and the chooser; rights item 4.21;
// posting at once with approval off; the server's refusals; the transfer query.
#include "inventory_fixture.h"

#include "TF_KC_Change.h"
#include "TF_KC_ChangeCX.h"
#include "TF_Kc_ChangeSh.h"
#include "TF_Kc_ChangeShTs.h"
#include "TF_Kc_ChangeTs.h"
#include "TF_Kc_SelectDb.h"
#include "TransferSheet.h"

#include "client_shell/widgets/DBGridEh.h"
#include "client_shell/documents/DocumentPackets.h"
#include "client_shell/F_Main.h"
#include "client_shell/tests/grid_view_support.h"
#include "server_access/DataSetModel.h"
#include "server_access/U_Public_Net.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTest>
#include <QUuid>

namespace {

using shelltest::ModalScript;

// Transfers in a shop whose option has the receiving side approve them (Setup_Kcdb); op (02) and
// op-21 (03, refused 4.21) are there for the handover.
class Transfer : public invtest::Shop {
protected:
    // The approval option is written from the virtual approval(), so a derived suite changes the
    // shop by overriding that one function. The base has to be seeded first, as the option is an
    // update of a row that must exist.
    void seed() override
    {
        Shop::seed();
        ts->exec(QStringLiteral("update Sys_Setup set Setup_Kcdb = %1").arg(approval() ? 1 : 0));
        addClerk(QStringLiteral("02"), QStringLiteral("op"), {}, {QStringLiteral("总仓"), QStringLiteral("分仓")});
        addClerk(QStringLiteral("03"), QStringLiteral("op-21"), {{QStringLiteral("U_Kc"), refusing({21})}},
                 {QStringLiteral("总仓"), QStringLiteral("分仓")});
    }
    virtual bool approval() const { return true; }
    // Gives a transfer form ready for lines, with both warehouses and the handler chosen. The
    // warehouses may be the same, which RefusalsKeepTheSheet makes use of.
    std::unique_ptr<TF_KC_Change> sheet(const char* from = "总仓", const char* to = "分仓")
    {
        auto f = std::make_unique<TF_KC_Change>();
        f->show();
        f->AdvComboBox_ck1->setCurrentText(QString::fromUtf8(from));
        f->AdvComboBox_ck2->setCurrentText(QString::fromUtf8(to));
        f->AdvComboBox_jbr->setCurrentText(QStringLiteral("李四"));
        f->CheckBox2->setChecked(false);
        return f;
    }
    static void scan(TF_KC_Change& f, const QString& serial)
    {
        // Enter is what makes the form look the serial up; setting the text alone adds no line.
        f.AdvEdit_ch->setText(serial);
        QTest::keyClick(f.AdvEdit_ch, Qt::Key_Return);
    }
    // Saves through the prompt with the given choice.
    bool save(TF_KC_Change& f, bool temporary)
    {
        // The prompt is modal and opens inside Save, so its answer must be queued first. For shops
        // without approval call Save directly: no prompt appears there and the step would be left
        // over.
        ModalScript script;
        script.then([temporary](QWidget* w) {
            auto* p = qobject_cast<TF_Kc_ChangeTs*>(w);
            if (!p) return false;
            (temporary ? p->RadioButton1 : p->RadioButton2)->setChecked(true);
            ModalScript::click(p->BitBtn1);
            return true;
        });
        const bool ok = f.Save();
        EXPECT_EQ(script.remaining(), 0);
        return ok;
    }
    // Approves or rejects the transfer chosen on the approval form.
    bool decide(TF_Kc_ChangeSh& f, bool approve, const QString& reason = QString())
    {
        // Approval is what the prompt offers by default, so only a rejection touches the radio
        // buttons and the reason. The result is that of the form's Save, with an unused step
        // reported as a failure of its own.
        ModalScript script;
        script.then([=](QWidget* w) {
            auto* p = qobject_cast<TF_Kc_ChangeShTs*>(w);
            if (!p) return false;
            if (!approve) {
                p->RadioButton2->setChecked(true);
                p->AdvEdit1->setText(reason);
            }
            ModalScript::click(p->BitBtn1);
            return true;
        });
        const bool ok = f.Save();
        EXPECT_EQ(script.remaining(), 0);
        return ok;
    }
    // Waiting, rejected and approved transfers alike are stored under kind 78, so this finds the
    // number in whatever state it is. It suits tests with one transfer, since max would hide a
    // second.
    QString waiting() { return one("select max(id) from TempSheet where zt=78").toString(); }
    // 0 is waiting, 1 approved and 2 rejected. A number that does not exist also reads as 0, so
    // check the number itself as well where that matters. All lines of a sheet share the state,
    // and max just reduces them to one row.
    int state(const QString& id) { return one(QStringLiteral("select max(SaveZT) from TempSheet where id='%1'").arg(id)).toInt(); }
    QString unitWarehouse(const char* ch)
    {
        // A unit has a row for each movement; the one with a remaining quantity tells where it is
        // now.
        return one(QStringLiteral("select W_Name from StockChange where ch='%1' and T_SL>0").arg(QLatin1String(ch))).toString();
    }
};

// Transfers in a shop whose option posts them at once.
class DirectTransfer : public Transfer {
protected:
    // Turns off the option that seed writes. Only the tests written for this suite run in such a
    // shop.
    bool approval() const override { return false; }
};

// Follows one transfer through all its states: saved, rejected, reopened with a unit removed,
// saved again and approved. Its number must stay the same throughout, and goods must move only at
// the approval. The sender's and the receiver's forms stay open side by side, as they would at two
// desks.
TEST_P(Transfer, WaitingTransferThroughRejectionReopeningAndApproval)
{
    auto f = sheet();
    scan(*f, QStringLiteral("SN1"));
    scan(*f, QStringLiteral("SN2"));
    ASSERT_EQ(f->CDS_DB->RecordCount(), 2);
    EXPECT_DOUBLE_EQ(f->CDS_DB->FieldByName("zje").AsFloat(), 0); // added lines carry no amount
    ASSERT_TRUE(save(*f, true));
    const QString id = waiting();
    EXPECT_TRUE(id.startsWith(QLatin1String("DS")));
    EXPECT_EQ(state(id), 0);
    EXPECT_EQ(one("select max(W_Name1) from TempSheet where zt=78").toString(), QStringLiteral("分仓"));
    EXPECT_EQ(f->CDS_DB->RecordCount(), 0); // next sheet
    // Saving to wait books nothing, so the unit is still with the sender.
    EXPECT_EQ(unitWarehouse("SN1"), QStringLiteral("总仓"));

    // rejected with a reason on the receiving side
    auto sh = std::make_unique<TF_Kc_ChangeSh>();
    sh->show();
    // The list is filled when the form is shown; chooseTransfer then loads the lines of its
    // current row.
    ASSERT_EQ(invtest::column(*sh->CDS_TempSh, "id"), QStringList{id});
    sh->chooseTransfer();
    EXPECT_EQ(sh->Label_Ck1->text(), QStringLiteral("总仓"));
    EXPECT_EQ(invtest::column(*sh->CDS_DB, "ch"), (QStringList{"SN1", "SN2"}));
    sh->AdvComboBox_jbr->setCurrentText(QStringLiteral("李四"));
    // The quote in the reason must survive the way into the database and back, which is checked in
    // the table here and in the chooser below.
    ASSERT_TRUE(decide(*sh, false, QStringLiteral("少一台'")));
    EXPECT_EQ(state(id), 2);
    EXPECT_EQ(one("select max(InvoiceNO) from TempSheet where zt=78").toString(), QStringLiteral("少一台'"));
    EXPECT_TRUE(sh->CDS_TempSh->IsEmpty());

    // reopened by the sender under "未通过", one unit taken off, saved again: waiting under its number
    ModalScript chooser;
    chooser.then([](QWidget* w) {
        auto* c = qobject_cast<TF_Kc_SelectDb*>(w);
        if (!c) return false;
        // The data set may still be closed at this point, so its count is asked for only when it
        // is active.
        EXPECT_EQ(c->CDS_Dj->Active() ? c->CDS_Dj->RecordCount() : 0, 0); // empty until a query
        // Changing the state box runs the query by itself; there is no button to press before the
        // rows are read.
        c->AdvComboBox3->setCurrentIndex(3);
        EXPECT_EQ(invtest::column(*c->CDS_Dj, "shzt"), QStringList{QStringLiteral("未通过")});
        EXPECT_EQ(invtest::column(*c->CDS_Dj, "InvoiceNO"), QStringList{QStringLiteral("少一台'")});
        ModalScript::click(c->BitBtn2);
        return true;
    });
    f->OpenTemporary();
    // The form remembers the number, and this is what makes the next save write to the same
    // transfer and not to a new one.
    ASSERT_EQ(f->Temp_ID, id);
    ASSERT_EQ(f->CDS_DB->RecordCount(), 2);
    // The last line is SN2, so SN1 is the unit that gets transferred in the end.
    f->CDS_DB->Last();
    boxes.answerYes();
    f->DeleteLine();
    ASSERT_TRUE(save(*f, true));
    EXPECT_EQ(waiting(), id);
    // Saving again takes the transfer from rejected (2) back to waiting (0), so it can be
    // approved.
    EXPECT_EQ(state(id), 0);

    // approved with the approver's date and handler: kinds 7 and 8 at the sender's cost
    sh->Open_TempSh();
    sh->chooseTransfer();
    ASSERT_EQ(sh->CDS_DB->RecordCount(), 1);
    // A fixed date, so that the booked date can be told apart from the day on which the transfer
    // was saved.
    sh->DateTimePicker_djrq->setDate(QDate(2026, 3, 4));
    ASSERT_TRUE(decide(*sh, true));
    EXPECT_EQ(state(id), 1);
    EXPECT_EQ(unitWarehouse("SN1"), QStringLiteral("分仓"));
    // SN2 was taken off the sheet before the approval and must not have moved.
    EXPECT_EQ(unitWarehouse("SN2"), QStringLiteral("总仓"));
    EXPECT_DOUBLE_EQ(num("select cb from StockChange where zt=8 and ch='SN1'"), 1500);
    EXPECT_EQ(one("select substr(Date_Time,1,10) from StockChange where zt=7").toString(), QStringLiteral("2026-03-04"));
    EXPECT_EQ(one("select Personnel_Name from StockChange where zt=8").toString(), QStringLiteral("李四"));
    EXPECT_TRUE(sh->CDS_TempSh->IsEmpty());

    // afterwards: a second approval and a rejection change nothing
    tp::ClientDataSet lines, head;
    // The lines are built by hand and sent past the forms, because an approved transfer is no
    // longer offered there. SN2 still lies in the sending warehouse, so its stock gives no cause
    // for a refusal.
    tp::doc::declare(lines, tp::doc::lineFields());
    lines.Append();
    lines.FieldByName("P_ID").setAsString("P001");
    lines.FieldByName("ch").setAsString("SN2");
    lines.FieldByName("sl").setAsFloat(1);
    lines.FieldByName("dzl").setAsFloat(1);
    lines.Post();
    // The values go in by position, so they depend on the order of the fields. The old transfer
    // number comes with a fresh key: the server must refuse it for having been posted, not answer
    // it as a repeat.
    tp::doc::StockHeader h{QStringLiteral("2026-03-04 10:00"), QStringLiteral("总仓"), QStringLiteral("分仓"), QStringLiteral("李四"),
                           QString(), id, QString(), QUuid::createUuid().toString()};
    tp::doc::buildStockHeader(h, head, QStringLiteral("ckmc1"));
    QString msg, djid;
    EXPECT_NE(U_Public::_Server->Save_KcDb(U_Public::Client_Database, msg, djid, lines.Data(), head.Data()), 0);
    EXPECT_EQ(msg, QStringLiteral("单据[%1]已经过账，不能重复过账！").arg(id));
    // Set by hand, as the list is empty and nothing can be chosen. It puts the form in the
    // position of one that still shows a transfer decided elsewhere.
    sh->Temp_ID = id;
    EXPECT_FALSE(sh->ShNot(QStringLiteral("晚了")));
    EXPECT_EQ(boxes.last().request.text, QStringLiteral("单据已经变化，请重新查询！"));
    EXPECT_EQ(state(id), 1);
    EXPECT_EQ(sh->Temp_ID, id); // the sheet stays
    EXPECT_EQ(num("select count(*) from StockChange where zt=7"), 1);
}

// The prompt decides in its constructor which choices are open, so a new one is made for each
// operator. The last part shows that a confirmed choice outlives the prompt.
TEST_P(Transfer, OnlyTemporaryByRightExceptForOperator01)
{
    // op (02) holds 4.21 as '1'; admin is operator 01
    for (const auto& [user, forced] : {std::pair{"op", true}, std::pair{"admin", false}}) {
        handOverTo(QString::fromLatin1(user), user == std::string_view("admin") ? QString() : QStringLiteral("1"));
        TF_Kc_ChangeTs p;
        EXPECT_EQ(p.RadioButton1->isChecked(), forced) << user;
        EXPECT_EQ(p.RadioButton2->isEnabled(), !forced) << user;
    }
    handOverTo(QStringLiteral("op-21")); // only '1' forces
    {
        TF_Kc_ChangeTs p;
        // The prompts in the loop above were not confirmed, so no earlier choice is remembered
        // here and the default shows.
        EXPECT_TRUE(p.RadioButton2->isChecked()); // "直接保存" by default
        p.RadioButton1->setChecked(true);
        p.BitBtn1->click();
    }
    TF_Kc_ChangeTs again;
    EXPECT_TRUE(again.RadioButton1->isChecked()); // the last choice is preselected
}

// In a shop without approval Save posts straight away and leaves no waiting transfer. The line
// comes from a picked product with quantity 1, which is then changed to 12 in the grid.
TEST_P(DirectTransfer, WithoutApprovalSavePostsAtOnce)
{
    auto f = sheet();
    EXPECT_FALSE(f->Button_open->isVisibleTo(f.get()));
    tp::ClientDataSet pick;
    tp::doc::declare(pick, tp::doc::lineFields());
    pick.Append();
    pick.FieldByName("P_ID").setAsString("P002");
    pick.FieldByName("P_Name").setAsString(QStringLiteral("保护壳"));
    pick.FieldByName("dj").setAsFloat(10);
    pick.FieldByName("sl").setAsFloat(1);
    pick.Post();
    pick.First();
    // Takes the current row of pick, which is why the cursor was put on the first one.
    transfer::appendLine(*f->CDS_DB, pick);
    const QString key = f->postingKey();
    // a quantity typed in the grid: amount dj × quantity
    f->CDS_DB->First();
    QModelIndex cell = f->DBGridEh1->model()->index(0, f->DBGridEh1->dataModel()->columnOf(QStringLiteral("sl")));
    // Calls the column's delegate as the grid does when an edit ends, so the amount is worked out
    // by the form's own path. The line edit has the form as its parent and is deleted with it.
    f->DBGridEh1->itemDelegateForColumn(cell.column())->setModelData(new QLineEdit(QStringLiteral("12"), f.get()), f->DBGridEh1->model(), cell);
    EXPECT_DOUBLE_EQ(f->CDS_DB->FieldByName("zje").AsFloat(), 120);
    ASSERT_TRUE(f->Save());
    EXPECT_EQ(num("select count(*) from TempSheet"), 0);
    // 12 of the 50 have left, and both warehouses together still hold 50.
    EXPECT_DOUBLE_EQ(stock("P002"), 38);
    EXPECT_DOUBLE_EQ(stock("P002", "分仓"), 12);
    EXPECT_DOUBLE_EQ(num("select cb from StockChange where zt=8"), 10);
    // The key is stored with the posting, so a repeat with the same key can be recognised. The
    // form takes a new one for the next sheet.
    EXPECT_EQ(one("select count(*) from Sys_PostKey where Client_Key='" + key + "'").toInt(), 1);
    EXPECT_NE(f->postingKey(), key);
    // saved with no message box: the status line names the document
    EXPECT_EQ(main->statusBar()->currentMessage(), "库存调拔：单据已保存，单据号：" + one("select max(id) from StockChange where zt=8").toString());
}

// The 删除 cell of a row deletes that row, not the current one
TEST_P(Transfer, TheDeleteCellRemovesItsOwnRow)
{
    auto f = sheet();
    scan(*f, QStringLiteral("SN1"));
    scan(*f, QStringLiteral("SN2"));
    // Puts the cursor on SN2 while the click goes to row 0, SN1. Deleting the current row would
    // leave the wrong unit.
    f->CDS_DB->Last();
    const QModelIndex cell = f->DBGridEh1->model()->index(0, f->DBGridEh1->dataModel()->columnOf(QStringLiteral("sc")));
    boxes.answerYes();
    // visualRect gives viewport coordinates, so the click must be sent to the viewport and not to
    // the grid.
    QTest::mouseClick(f->DBGridEh1->viewport(), Qt::LeftButton, {}, f->DBGridEh1->visualRect(cell).center());
    // Handles what the click left in the event queue before the grid is read.
    QCoreApplication::processEvents();
    EXPECT_EQ(shelltest::shownCells(*f->DBGridEh1, {"ch"}), (QList<QStringList>{{"SN2"}}));
}

// Tries a refusal by the form, one by the serial box and one by the server in turn. After each the
// line must still be there, and nothing may have been booked.
TEST_P(DirectTransfer, RefusalsKeepTheSheet)
{
    auto f = sheet("总仓", "总仓");
    scan(*f, QStringLiteral("SN1"));
    EXPECT_FALSE(f->Save());
    EXPECT_EQ(boxes.last().request.text, QStringLiteral("发货仓库与收货仓库不能相同！"));
    // a unit of another warehouse is not found by the serial box, and refused by the server
    f->AdvComboBox_ck2->setCurrentText(QStringLiteral("分仓"));
    scan(*f, QStringLiteral("SN9"));
    EXPECT_EQ(boxes.last().request.text, QStringLiteral("串号不存在，请重新输入！"));
    // Writes the foreign serial into the existing line, getting round the serial box, so that the
    // server has to notice that the unit is not in the sending warehouse.
    f->CDS_DB->Edit();
    f->CDS_DB->FieldByName("ch").setAsString("SN9");
    f->CDS_DB->Post();
    EXPECT_FALSE(f->Save());
    EXPECT_TRUE(boxes.last().request.text.startsWith(QStringLiteral("服务器返回提示："))) << boxes.last().request.text.toStdString();
    EXPECT_EQ(f->CDS_DB->RecordCount(), 1);
    EXPECT_EQ(num("select count(*) from StockChange where zt in (7,8)"), 0);
}

// The document made through the form must be found, and DB9 must not be, although its receiving
// warehouse is open to the operator: the sending side decides. After that each warehouse box is
// tried alone on the lines page.
TEST_P(DirectTransfer, QueryListsDocumentsAndLinesByTheThreeBoxes)
{
    {
        // The form is closed before the query opens, so the query reads only what was stored.
        auto f = sheet();
        for (const char* ch : {"SN1", "SN2", "SN3"}) scan(*f, QString::fromLatin1(ch));
        f->AdvEdit_bz->setText(QStringLiteral("补货"));
        ASSERT_TRUE(f->Save());
    }
    // a transfer out of a warehouse the operator may not use
    ts->exec("insert into StockChange (id, zt, ztsm, P_ID, dj, sl, T_SL, cb, ch, W_Name, w_name_kcdb, Date_Time, dzl, Personnel_Name) values "
             "('DB9', 7, '调拔出库', 'P002', 10, -1, 0, 10, '', '外仓', '分仓', '" +
             QDate::currentDate().toString("yyyy-MM-dd") + " 09:00', 1, '李四'), "
             "('DB9', 8, '调拔入库', 'P002', 10, 1, 1, 10, '', '分仓', '分仓', '" +
             QDate::currentDate().toString("yyyy-MM-dd") + " 09:00', 1, '李四')");
    TF_KC_ChangeCX q;
    q.show();
    QStringList captions;
    // Only labels that would be seen are collected, since a hidden one with the other caption may
    // still exist in the form.
    for (QLabel* l : q.findChildren<QLabel*>())
        if (l->isVisibleTo(&q)) captions << l->text();
    EXPECT_TRUE(captions.contains("调出仓库：")) << captions.join('|').toStdString();
    EXPECT_FALSE(captions.contains("仓库名称："));
    ASSERT_NE(q.StatusBar1, nullptr);
    EXPECT_TRUE(q.StatusBar1->isVisible());
    EXPECT_EQ(q.StatusBar1->text(), "  F2-导出 F3-打印 F4-查看单据 Esc-退出");
    ASSERT_EQ(q.CDS_Dj->RecordCount(), 1);
    // Three serial units of one transfer are listed as a single document with a total of 3.
    EXPECT_DOUBLE_EQ(q.CDS_Dj->FieldByName("zsl").AsFloat(), 3);
    EXPECT_EQ(q.CDS_Dj->FieldByName("InvoiceNO").AsString(), QStringLiteral("补货"));
    EXPECT_EQ(q.CDS_MX->RecordCount(), 3);
    q.setCurrentTab(TF_KC_ChangeCX::TabLines);
    q.Query();
    EXPECT_EQ(invtest::column(*q.Cds_Mx1, "W_Name"), (QStringList{"总仓", "总仓", "总仓"}));
    EXPECT_EQ(invtest::column(*q.Cds_Mx1, "w_name_kcdb"), (QStringList{"分仓", "分仓", "分仓"}));
    q.AdvComboBox_ck2->setCurrentText(QStringLiteral("总仓"));
    EXPECT_EQ(q.Cds_Mx1->RecordCount(), 0);
    // Back to the first entry, so that the next result depends on the sending box alone.
    q.AdvComboBox_ck2->setCurrentIndex(0);
    q.AdvComboBox_ck->setCurrentText(QStringLiteral("分仓"));
    // 分仓 occurs as the receiver in these transfers but not as a sender, so the sending box must
    // find nothing.
    EXPECT_EQ(q.Cds_Mx1->RecordCount(), 0);
}

// The first Save is booked by the server but reported as failed. The sheet and its key have to
// stay as they are for the second Save to end in the same transfer.
TEST_P(DirectTransfer, APostingSentAgainAfterALostAnswerIsOneTransfer)
{
    const QString lost = QStringLiteral("本地提示：\r连接服务器失败！");
    // posted at once
    auto f = sheet();
    scan(*f, QStringLiteral("SN1"));
    const QString key = f->postingKey();
    {
        shelltest::LoseAnswers lose;
        EXPECT_FALSE(f->Save());
    }
    EXPECT_EQ(boxes.last().request.text, lost);
    EXPECT_EQ(f->CDS_DB->RecordCount(), 1) << "the sheet stays for the retry";
    EXPECT_EQ(f->postingKey(), key);
    ASSERT_TRUE(f->Save()) << boxes.texts().join('|').toStdString();
    // Counts document numbers and not rows, as a second transfer would show up as a second number.
    EXPECT_EQ(num("select count(distinct id) from StockChange where zt=8"), 1);
    EXPECT_EQ(unitWarehouse("SN1"), QStringLiteral("分仓"));
    EXPECT_TRUE(f->CDS_DB->IsEmpty());
    EXPECT_NE(f->postingKey(), key);
}

// The same promise for the approval form, which keeps a key of its own: the sender only saved the
// transfer, and it is the approval that posts.
TEST_P(Transfer, AnApprovalSentAgainAfterALostAnswerIsOneTransfer)
{
    const QString lost = QStringLiteral("本地提示：\r连接服务器失败！");
    // approved on the receiving side
    auto f = sheet();
    scan(*f, QStringLiteral("SN2"));
    ASSERT_TRUE(save(*f, true));
    auto sh = std::make_unique<TF_Kc_ChangeSh>();
    sh->show();
    sh->chooseTransfer();
    sh->AdvComboBox_jbr->setCurrentText(QStringLiteral("李四"));
    const QString approvalKey = sh->postingKey();
    {
        shelltest::LoseAnswers lose;
        EXPECT_FALSE(decide(*sh, true));
    }
    EXPECT_EQ(boxes.last().request.text, lost);
    // The chosen transfer stays on the form after the failure, so it can be decided again without
    // choosing it anew.
    EXPECT_EQ(invtest::column(*sh->CDS_DB, "ch"), QStringList{"SN2"});
    EXPECT_EQ(sh->postingKey(), approvalKey);
    ASSERT_TRUE(decide(*sh, true)) << boxes.texts().join('|').toStdString();
    EXPECT_EQ(num("select count(distinct id) from StockChange where zt=8"), 1);
    EXPECT_EQ(unitWarehouse("SN2"), QStringLiteral("分仓"));
    EXPECT_TRUE(sh->CDS_DB->IsEmpty());
}

// The opposite of a retry: when the operator clears the sheet after a lost answer and scans other
// goods, this is a new transfer. Under the old key the server would take it for the earlier
// posting and SN2 would stay where it is.
TEST_P(DirectTransfer, AnEmptiedSheetAfterALostAnswerIsANewTransfer)
{
    auto f = sheet();
    scan(*f, QStringLiteral("SN1"));
    {
        shelltest::LoseAnswers lose;
        EXPECT_FALSE(f->Save());
    }
    ASSERT_EQ(unitWarehouse("SN1"), QStringLiteral("分仓")) << "the lost transfer was posted";
    const QString key = f->postingKey();
    boxes.answerYes();
    // Removing the last line is what gives the form its new key.
    f->DeleteLine();
    ASSERT_TRUE(f->CDS_DB->IsEmpty());
    EXPECT_NE(f->postingKey(), key);
    scan(*f, QStringLiteral("SN2"));
    ASSERT_TRUE(f->Save()) << boxes.texts().join('|').toStdString();
    // The lost transfer of SN1 and the new one of SN2 both count.
    EXPECT_EQ(num("select count(distinct id) from StockChange where zt=8"), 2);
    EXPECT_EQ(unitWarehouse("SN2"), QStringLiteral("分仓")) << "the new goods are moved";
}

// DirectTransfer derives from Transfer but is a suite of its own for googletest, so both need to
// be instantiated to run on the engines.
INSTANTIATE_TEST_SUITE_P(Engines, Transfer, ::testing::ValuesIn(testkit::testEngines()));
INSTANTIATE_TEST_SUITE_P(Engines, DirectTransfer, ::testing::ValuesIn(testkit::testEngines()));

} // namespace
