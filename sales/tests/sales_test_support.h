#pragma once
// Shared by the sales form tests: a small shop on a server in the test process (per engine), the
// client started on it with admin logging in, the save prompt answered by script, and read-backs.
//
// The shop: warehouses 总仓 and 分仓 (admin's); handler 李四; settlement methods 现金 (cash) and 挂账
// (credit); customers K000 (default), K001 (in debt 4000, limit 5000, trade price 1), K002
// (prepaid 300); goods P001 (serial phone, retail 1999, trade 1800/1700/1600) and P002 (case by
// quantity, retail 39); in 总仓 the units SN1001, SN10012, A%1 and AB1, 50 cases; in 分仓 SN2001.
// The clerk 张三 (password 1, both warehouses) may not save sales, returns or orders.
#include "client_shell/widgets/DecimalEdit.h"
#include "client_shell/documents/DocumentFrame.h"
#include "client_shell/F_Hint.h"
#include "client_shell/F_Popedom.h"
#include "client_shell/tests/startup_fixture.h"
#include "server_access/MsgService.h"
#include "server_access/ClientDataSet.h"
#include "support/TestServer.h"

#include <QComboBox>
#include <QLabel>
#include <QDateEdit>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <memory>

namespace salestest {

inline void seedShop(testkit::TestServer& ts)
{
    ts.exec("insert into WareBasic (W_Name) values ('总仓'), ('分仓')");
    ts.exec("insert into U_Ware (U_Name, w_name) values ('admin', '总仓'), ('admin', '分仓')");
    ts.exec("insert into PersonnelBasic (Personnel_id, Personnel_Name, Personnel_Stop) values ('Y1', '李四', 0)");
    ts.exec("update Settlement set jhqk = 0, xsqk = 0");
    ts.exec("insert into Settlement (Settlement, S_Money, jhqk, xsqk) values ('挂账', 0, 1, 1)");
    ts.exec("insert into Customer_Type (Father_Num, Child_Num, NoteName) values ('0', '00000001', '所有客户')");
    ts.exec("insert into CustomerBasic (C_ID, C_Name, C_Type, C_Tel, C_Linkman, C_Address, C_Money, Customer_Qcje, xszk, mr, mrsj, "
            "C_Xyed, C_Stop) values "
            "('K000', '零售客户', '00000001', '', '', '', 0, 0, 1, 1, 0, 0, 0), "
            "('K001', '华强通讯', '00000001', '13800000001', '王经理', '深圳', 4000, 4000, 0.95, 0, 1, 5000, 0), "
            "('K002', '预付客户', '00000001', '13800000002', '', '', 0, 0, 1, 0, 0, 0, 0)");
    // K002's prepayment of 300, as a payment document leaves it
    ts.exec("insert into PJ_CK (id, Dj_zt, Date_Time, C_id, C_Name, YS_je, SS_je, YH_je, yfk_je, SS) values "
            "('SK0', 3, '2026-01-01 00:00:00', 'K002', '预付客户', 0, 300, 0, 0, 300)");
    ts.exec("insert into PartBasic (P_ID, P_Name, P_Unit, P_RetailPrice, P_TradePrice1, P_TradePrice2, P_TradePrice3, Kc_SP) values "
            "('P001', '手机', '台', 1999, 1800, 1700, 1600, 0), ('P002', '保护壳', '个', 39, 30, 30, 30, 0)");
    ts.exec("insert into StockChange (id, zt, ztsm, P_ID, dj, sl, T_SL, cb, ch, ys, pz, W_Name, Date_Time, dzl) values "
            "('QC1', 1, '期初建账', 'P001', 1500, 1, 1, 1500, 'SN1001', '黑', '', '总仓', '2026-01-01 00:00:00', 1), "
            "('QC1', 1, '期初建账', 'P001', 1500, 1, 1, 1500, 'SN10012', '白', '', '总仓', '2026-01-01 00:00:00', 1), "
            "('QC1', 1, '期初建账', 'P001', 1500, 1, 1, 1500, 'A%1', '白', '', '总仓', '2026-01-01 00:00:00', 1), "
            "('QC1', 1, '期初建账', 'P001', 1500, 1, 1, 1500, 'AB1', '白', '', '总仓', '2026-01-01 00:00:00', 1), "
            "('QC1', 1, '期初建账', 'P001', 1500, 1, 1, 1500, 'SN2001', '黑', '', '分仓', '2026-01-01 00:00:00', 1), "
            "('QC1', 1, '期初建账', 'P002', 10, 50, 50, 10, '', '', '', '总仓', '2026-01-01 00:00:00', 1)");
}

// A server per engine with the shop, the client started on it as the program starts with admin
// logging in. A case adds to the shop in seed(), before the start-up.
class ShopTest : public shelltest::StartupFixture {
protected:
    void seed() override
    {
        seedShop(*ts);
        // the clerk 张三, who keeps sheets temporary: no saving of sales (3.9), returns (3.11) or orders (3.15)
        addOperator(QStringLiteral("02"), QStringLiteral("张三"), {{QStringLiteral("U_Sale"), refusing({9, 11, 15})}});
        ts->exec("insert into U_Ware (U_Name, w_name) values ('张三', '总仓'), ('张三', '分仓')");
    }

    tp::DataPacket q(const QString& sql) { return ts->query(sql); }
    QVariant one(const QString& sql)
    {
        const tp::DataPacket p = ts->query(sql);
        return p.rowCount() ? p.cell(0, 0) : QVariant();
    }
    double num(const QString& sql)
    {
        const QVariant v = one(sql);
        return v.metaType() == QMetaType::fromType<tp::Currency>() ? v.value<tp::Currency>().toDouble() : v.toDouble();
    }

};

// Answers the save prompt: temporary or posting; checks what it offered on the way.
struct PromptSeen {
    bool offered = false;
    bool postingEnabled = true;
    QStringList amounts;
};
inline void answerPrompt(shelltest::ModalScript& script, bool temporary, PromptSeen* seen = nullptr)
{
    script.then([temporary, seen](QWidget* w) {
        auto* h = qobject_cast<TF_Hint*>(w);
        if (!h) return false;
        if (seen) {
            seen->offered = true;
            seen->postingEnabled = h->RadioButton2->isEnabled();
            seen->amounts = {h->AdvEdit1->text(), h->AdvEdit2->text(), h->AdvEdit3->text(), h->AdvEdit4->text(), h->AdvEdit5->text()};
        }
        QRadioButton* choice = temporary ? h->RadioButton1 : h->RadioButton2;
        if (choice->isEnabled()) choice->setChecked(true);
        shelltest::ModalScript::click(h->BitBtn1);
        return true;
    });
}

// Types a serial number into the form's serial box and presses Enter.
inline void scan(TDocumentForm& f, const QString& serial)
{
    f.AdvEdit_ch->setText(serial);
    QTest::keyClick(f.AdvEdit_ch, Qt::Key_Return);
}

// A column of the form's lines.
inline QStringList column(TDocumentForm& f, const char* field)
{
    QStringList out;
    tp::ClientDataSet& l = f.lines();
    for (l.First(); !l.Eof(); l.Next()) out << l.FieldByName(QString::fromLatin1(field)).AsString();
    return out;
}

// Clicks a button and closes the no-permission notice it raises.
inline void refusedByRights(QAbstractButton* b)
{
    shelltest::ModalScript script;
    script.then([](QWidget* w) {
        auto* p = qobject_cast<TF_Popedom*>(w);
        if (p) shelltest::ModalScript::click(p->Button1);
        return p != nullptr;
    });
    QTest::mouseClick(b, Qt::LeftButton);
    EXPECT_EQ(script.remaining(), 0);
}

// Types into an amount box as the operator does.
inline void type(QLineEdit* e, const QString& text)
{
    e->setFocus();
    e->selectAll();
    QTest::keyClicks(e, text);
}

} // namespace salestest
