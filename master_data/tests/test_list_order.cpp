// Pick lists in the same order on both engines after postings have rewritten their rows: the
// settlement box, the goods grid, the category tree and the warehouse list keep their keys' order
// (PostgreSQL hands back a rewritten row after the others where no order is asked).
#include "F_Part.h"
#include "F_Set_Parameter.h"
#include "F_Set_Use.h"
#include "master_test_support.h"

#include "client_shell/tests/grid_view_support.h"
#include "client_shell/tests/posting_packets.h"
#include "client_shell/widgets/DBGridEh.h"
#include "client_shell/DockForm.h"
#include "client_shell/FormNames.h"
#include "client_shell/FormRegistry.h"

#include <QComboBox>
#include <QDialog>
#include <QListWidget>
#include <QTimer>
#include <QTreeWidget>

namespace {

class ListOrder : public mdtest::ServerForm {
protected:
    void seed() override
    {
        ServerForm::seed();
        ts->exec("insert into WareBasic (W_Name) values ('仓库A'), ('仓库B'), ('仓库C')");
        ts->exec("insert into U_Ware (U_Name, w_name) values ('admin', '仓库A'), ('admin', '仓库B'), ('admin', '仓库C')");
        ts->exec("insert into Settlement (Settlement) values ('银行')");
        ts->exec("insert into ProvideBasic (Provide_id, Provide_Name, Provide_NameShort, P_Type, Provide_Money, mr, Provide_Stop) values "
                 "('G001', '供货商一', 'GHS1', '00000001', 0, 0, 0)");
        ts->exec("insert into PartBasic (P_ID, P_Name, P_NameShort, P_Unit, P_Type, P_Specifications, Kc_SP, P_StopUse, P_RetailPrice) values "
                 "('A01', '手机一', 'SJ1', '台', '', '00000003', 0, 0, 100), ('A02', '手机二', 'SJ2', '台', '', '00000003', 0, 0, 100), "
                 "('A03', '手机三', 'SJ3', '台', '', '00000003', 0, 0, 100)");
        // receipts paid from each account but the last and of each goods but the last: the
        // postings rewrite the accounts' balances and the goods' latest prices
        const QStringList accounts = settlements();
        for (int i = 0; i + 1 < accounts.size(); ++i) receipt(i < 2 ? "A01" : "A02", accounts[i]);
        // a category renamed to itself and a warehouse the same: their rows rewritten
        ts->exec("update Part_Class set NoteName = NoteName where Child_Num = '00000002'");
        ts->exec("update WareBasic set W_Name = W_Name where W_Name = '仓库A'");
    }
    QStringList settlements()
    {
        QStringList out;
        const tp::DataPacket p = ts->query("select Settlement from Settlement");
        for (int r = 0; r < p.rowCount(); ++r) out << p.cell(r, 0).toString();
        std::sort(out.begin(), out.end(), [](const QString& a, const QString& b) { return a.toUtf8() < b.toUtf8(); });
        // the shop's cash first, where a box that starts on the first method stands
        std::stable_partition(out.begin(), out.end(), [](const QString& a) { return a == QStringLiteral("现金"); });
        return out;
    }
    void receipt(const char* goods, const QString& account)
    {
        tp::doc::DocHeader h;
        h.partyId = QStringLiteral("G001");
        h.partyName = QStringLiteral("供货商一");
        h.date = QDate::currentDate();
        h.warehouse = QStringLiteral("仓库A");
        h.settlement = account;
        h.due = h.paid = tp::Currency::fromDouble(50);
        h.clientKey = shelltest::postingKey();
        QString msg, djid;
        ASSERT_EQ(shelltest::postDocument(*ts, tp::doc::DocKind::Purchase, h, {{goods, "", 50, 1}}, poster(), msg, djid), 0)
            << msg.toStdString();
    }
    static QStringList items(const QComboBox* box)
    {
        QStringList out;
        for (int i = 0; i < box->count(); ++i) out << box->itemText(i);
        return out;
    }
};

} // namespace

TEST_P(ListOrder, ListsKeepTheirKeysOrderAfterPostings)
{
    // combo box: the settlement methods by name, as the store compares texts; the form opened as
    // its menu opens it
    {
        QStringList shown;
        ASSERT_TRUE(FormRegistry::open(tp::forms::TF_Set_Parameter, [&](QWidget* w) {
            shown = items(qobject_cast<TF_Set_Parameter*>(w)->ComboBox2);
            QTimer::singleShot(0, w, [w] { qobject_cast<QDialog*>(w)->reject(); });
        }));
        EXPECT_EQ(shown, settlements());
    }
    // grid: the goods by code, in the docked list
    {
        main->show();
        ASSERT_TRUE(FormRegistry::open(tp::forms::TF_Part));
        settle();
        auto* f = qobject_cast<TF_Part*>(U_Public::FindFormWidget(QStringLiteral("F_Part")));
        ASSERT_NE(f, nullptr);
        f->Query(); // the list opens empty
        EXPECT_EQ(shelltest::shownCells(*f->DBGridEh1, {"P_ID"}), (QList<QStringList>{{"A01"}, {"A02"}, {"A03"}}));
        // tree: the categories as made, the renamed one in its place
        QTreeWidgetItem* root = f->RzTreeView1->topLevelItem(0);
        ASSERT_TRUE(root);
        QStringList children;
        for (int i = 0; i < root->childCount(); ++i) children << root->child(i)->text(0);
        EXPECT_EQ(children, (QStringList{"手机", "配件"}));
    }
    // list: the warehouses as made, in the operator dialog its list makes
    {
        TF_Set_UseAdd d;
        QStringList wares;
        for (int i = 0; i < d.CheckListBox1->count(); ++i) wares << d.CheckListBox1->item(i)->text();
        EXPECT_EQ(wares, (QStringList{"仓库A", "仓库B", "仓库C"}));
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, ListOrder, ::testing::ValuesIn(testkit::testEngines()));
