// The rights editor against a server in the test process: what the trees show of stored strings
// and what saving stores, the copy menu, hidden pages, handlers and the refusal of admin.
#include "master_test_support.h"

#include "F_Set_Use_qx.h"
#include "protocol/Rights.h"
#include "MasterCommon.h"
#include "client_shell/widgets/DecimalEdit.h"
#include "server_access/ClientDataSet.h"

#include <QComboBox>
#include <QMenu>
#include <QPushButton>
#include <QTreeWidget>

using namespace U_Public;

namespace {

class RightsEditor : public mdtest::ServerForm {
protected:
    // zhang and wang log in with the password "1".
    void seed() override
    {
        ServerForm::seed();
        ts->exec("insert into PersonnelBasic (Personnel_id, Personnel_Name, Personnel_Stop, Chain_Name) values "
                 "('001','张三',0,'总店'), ('002','李四',0,'分店'), ('003','王五',1,'总店')");
        const QString pass = tp::PasswordHash::make(QStringLiteral("1"), 1);
        ts->exec(QStringLiteral("insert into Users (id, U_Name, U_Pass, U_Ht, U_Qt, U_Mobile, Chain_ID, Chain_Name, U_Setup, U_POS, "
                                "Mobile_Xsgl, mryg, Mobile_Myyg, Ht_Myyg, yhje) values "
                                "('02','zhang','%1',1,0,0,'01','总店','1111111111111111111111','111111111','1111111111111','张三','张三','李四',20), "
                                "('03','wang','%1',1,1,1,'01','总店','0000000000000000000000','000000000','0000000000000','','','',0)")
                     .arg(pass));
    }
    // The operator list as the editor's opener holds it, on the named row.
    void loadUsers(const QString& onName)
    {
        ASSERT_TRUE(Select_SQL(QStringLiteral("select ") + md::UserColumns() + QStringLiteral(" from Users order by id"), users));
        ASSERT_TRUE(users.Locate(QStringLiteral("U_Name"), onName));
    }
    tp::ClientDataSet users;
};
INSTANTIATE_TEST_SUITE_P(Engines, RightsEditor, ::testing::ValuesIn(testkit::testEngines()));

QTreeWidgetItem* group(QTreeWidget* t, int i) { return t->topLevelItem(i); }

TEST_P(RightsEditor, ItemsShowAsTheRightsTestGrantsThemAndSaveSo)
{
    struct Case {
        const char* stored;
        const char* saved;
        Qt::CheckState group;
    };
    const Case cases[] = {
        {"1111111111111111111111", "1111111111111111111111", Qt::Checked},
        {"11111111110111111111", "1111111111011111111111", Qt::PartiallyChecked},     // short: the rest granted
        {"1111111111111111111111000", "1111111111111111111111", Qt::Checked},         // long: the rest dropped
        {"2111111111111111111110", "1111111111111111111110", Qt::PartiallyChecked},   // another character grants
        {"", "1111111111111111111111", Qt::Checked},                                   // empty grants everything
        {"0000000000000000000000", "0000000000000000000000", Qt::Unchecked},
    };
    tp::MessageRecorder rec;
    for (const Case& c : cases) {
        ts->exec(QString("update Users set U_Setup='%1' where id='02'").arg(c.stored));
        loadUsers("zhang");
        TF_Set_Use_qx d;
        d.UID = "02";
        d.setPageShown(1, false);
        d.setPageShown(2, false);
        d.LoadRights(users);
        EXPECT_EQ(group(d.RzCheckTree1, 0)->checkState(0), c.group) << c.stored;
        EXPECT_EQ(d.GroupString("U_Setup"), QString(c.saved)) << c.stored;
        d.Save();
        EXPECT_EQ(d.result(), QDialog::Accepted) << c.stored;
        EXPECT_EQ(text("select U_Setup from Users where id='02'"), QString(c.saved)) << c.stored;
    }
    EXPECT_EQ(rec.count(), 0) << rec.texts().join('|').toStdString();
    // every back-office string goes back at its group's full length
    for (const tp::Rights::Group& g : tp::Rights::groups(tp::Rights::Family::BackOffice))
        EXPECT_EQ(text(QString("select %1 from Users where id='02'").arg(QString(g.column))).size(), g.size()) << g.column.data();
}

TEST_P(RightsEditor, OpeningFillsPagesHandlersAndCopyMenuAndSavingHiddenPagesRefusesTheirItems)
{
    tp::MessageRecorder rec;
    loadUsers("zhang");
    shelltest::ModalScript script;
    QStringList menu;
    QString title;
    bool pages[3] = {};
    QString handlers[3];
    double discount = -1;
    script.then([&](QWidget* w) {
        auto* d = qobject_cast<TF_Set_Use_qx*>(w);
        if (!d) return false;
        title = d->windowTitle();
        for (int i = 0; i < 3; ++i) pages[i] = d->RzPageControl1->isTabVisible(i);
        handlers[0] = d->ComboBox1->currentText();
        handlers[1] = d->ComboBox2->currentText();
        handlers[2] = d->ComboBox3->currentText();
        discount = d->AdvEdit1->value();
        for (QAction* a : d->PopupMenu1->actions()) menu << a->text() + "=" + a->data().toString();
        // the employees of every branch, active ones only, after "无"
        EXPECT_EQ(d->ComboBox1->count(), 3);
        EXPECT_EQ(d->ComboBox1->itemText(0), QString("无"));
        EXPECT_EQ(d->ComboBox3->findText("王五"), -1);
        // wang's rights copied (all refused), then the back-office handler set to "无"
        d->PopupMenu1->actions().at(1)->trigger();
        EXPECT_EQ(d->GroupString("U_Setup"), QString(22, '0'));
        d->ComboBox3->setCurrentIndex(0);
        shelltest::ModalScript::click(d->BitBtn1);
        return true;
    });
    EXPECT_TRUE(TF_Set_Use_qx::Authorize(users));
    EXPECT_EQ(title, QString("[zhang]的权限"));
    EXPECT_TRUE(pages[0]);
    EXPECT_FALSE(pages[1]);
    EXPECT_FALSE(pages[2]);
    EXPECT_EQ(handlers[0], QString("张三"));
    EXPECT_EQ(handlers[1], QString("张三"));
    EXPECT_EQ(handlers[2], QString("李四"));
    EXPECT_DOUBLE_EQ(discount, 20);
    EXPECT_EQ(menu, (QStringList{"操作员：[admin]=01", "操作员：[wang]=03"}));

    const tp::DataPacket u = ts->query("select * from Users where id='02'");
    EXPECT_EQ(u.value(0, "U_Setup").toString(), QString(22, '0'));
    // the hidden terminal and mobile pages store every item of theirs refused (an empty string
    // would grant them all), and nothing else of theirs
    auto refusedAll = [](const char* column) { return tp::Rights::none(*tp::Rights::groupOf(QString::fromLatin1(column))); };
    EXPECT_EQ(u.value(0, "U_POS").toString(), refusedAll("U_POS"));
    EXPECT_FALSE(tp::Rights::granted(u.value(0, "U_POS").toString(), 1));
    EXPECT_EQ(u.value(0, "mryg").toString(), QString());
    EXPECT_DOUBLE_EQ(u.value(0, "yhje").value<tp::Currency>().toDouble(), 0);
    for (const char* m : {"Mobile_Xsgl", "Mobile_Jhgl", "Mobile_Kcgl", "Mobile_Jbxx"}) EXPECT_EQ(u.value(0, m).toString(), refusedAll(m)) << m;
    EXPECT_EQ(u.value(0, "Ht_Myyg").toString(), QString());
    EXPECT_EQ(u.value(0, "Mobile_Myyg").toString(), QString("张三"));
    EXPECT_TRUE(rec.errors().isEmpty());
}

TEST_P(RightsEditor, ShownPagesSaveTheirTreesHandlersAndDiscountAndOwnHandlerReachesTheSession)
{
    tp::MessageRecorder rec;
    // wang, granted the operators' settings (1.11) meanwhile, edits itself: the server asks for that right
    ts->exec("update Users set U_Setup = '" + QString(10, '0') + "1" + QString(11, '0') + "' where id = '03'");
    handOverTo("wang");
    loadUsers("wang");
    TF_Set_Use_qx d;
    d.UID = "03";
    d.LoadRights(users);
    EXPECT_EQ(group(d.RzCheckTree2, 0)->checkState(0), Qt::Unchecked);
    EXPECT_EQ(group(d.RzCheckTree3, 0)->checkState(0), Qt::Unchecked);
    // one terminal item and a whole mobile group granted through its node
    group(d.RzCheckTree2, 0)->child(2)->setCheckState(0, Qt::Checked);
    EXPECT_EQ(group(d.RzCheckTree2, 0)->checkState(0), Qt::PartiallyChecked);
    group(d.RzCheckTree3, 1)->setCheckState(0, Qt::Checked);
    d.ComboBox1->setCurrentIndex(d.ComboBox1->findText("李四"));
    d.ComboBox2->setCurrentIndex(0);
    d.ComboBox3->setCurrentIndex(d.ComboBox3->findText("张三"));
    d.AdvEdit1->setValue(15.5);
    d.Save();
    ASSERT_EQ(d.result(), QDialog::Accepted) << rec.texts().join('|').toStdString();
    const tp::DataPacket u = ts->query("select * from Users where id='03'");
    EXPECT_EQ(u.value(0, "U_POS").toString(), QString("001000000"));
    EXPECT_EQ(u.value(0, "Mobile_Jhgl").toString(), QString(8, '1'));
    EXPECT_EQ(u.value(0, "Mobile_Xsgl").toString(), QString(13, '0'));
    EXPECT_EQ(u.value(0, "mryg").toString(), QString("李四"));
    EXPECT_EQ(u.value(0, "Mobile_Myyg").toString(), QString()); // "无" stores empty
    EXPECT_EQ(u.value(0, "Ht_Myyg").toString(), QString("张三"));
    EXPECT_DOUBLE_EQ(u.value(0, "yhje").value<tp::Currency>().toDouble(), 15.5);
    EXPECT_EQ(Ht_Myyg, QString("张三"));
}

TEST_P(RightsEditor, AdminIsRefusedAndAServerRefusalKeepsTheDialogOpen)
{
    tp::MessageRecorder rec;
    loadUsers("admin");
    EXPECT_FALSE(TF_Set_Use_qx::Authorize(users));
    EXPECT_EQ(rec.texts(), QStringList{"admin为系统管理员，已有所有权限，不能授权了！"});
    rec.clear();

    // the operator vanished meanwhile: the server's message, the dialog stays
    loadUsers("zhang");
    TF_Set_Use_qx d;
    d.UID = "99";
    d.LoadRights(users);
    d.Save();
    EXPECT_NE(d.result(), QDialog::Accepted);
    ASSERT_EQ(rec.count(), 1);
    EXPECT_TRUE(rec.last().request.text.startsWith("服务器返回提示！操作员不存在")) << rec.last().request.text.toStdString();
    EXPECT_EQ(Ht_Myyg, QString());
}

} // namespace
