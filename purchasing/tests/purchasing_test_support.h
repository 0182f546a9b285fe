#pragma once
// Shared by the purchasing form tests: a small shop on a server in the test process (per engine),
// the client started on it with admin logging in, the save prompt answered by script, and read-backs.
//
// The shop: warehouses 总仓 and 分仓 (admin's); handler 李四; settlement methods 现金 (cash) and 挂账
// (credit on both sides); suppliers G000 (default), G001 (owed 500), G002 (prepaid 300); goods
// P001 (serial phone) and P002 (case by quantity); in 总仓 the unit SN1001 and 50 cases, opening
// stock.
#include "client_shell/widgets/DBGridEh.h"
#include "client_shell/widgets/DecimalEdit.h"
#include "server_access/DataSetModel.h"
#include "client_shell/documents/DocumentFrame.h"
#include "client_shell/F_Hint.h"
#include "client_shell/tests/startup_fixture.h"
#include "server_access/ClientDataSet.h"
#include "server_access/MsgService.h"
#include "support/TestServer.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <memory>

namespace purchasetest {

inline void seedShop(testkit::TestServer& ts)
{
    ts.exec("insert into WareBasic (W_Name) values ('总仓'), ('分仓')");
    ts.exec("insert into U_Ware (U_Name, w_name) values ('admin', '总仓'), ('admin', '分仓')");
    ts.exec("insert into PersonnelBasic (Personnel_id, Personnel_Name, Personnel_Stop) values ('Y1', '李四', 0)");
    ts.exec("update Settlement set jhqk = 0, xsqk = 0");
    ts.exec("insert into Settlement (Settlement, S_Money, jhqk, xsqk) values ('挂账', 0, 1, 1)");
    ts.exec("insert into ProvideBasic (Provide_id, Provide_Name, P_Type, Provide_Tel, Provide_Linkman, Provide_Address, Provide_Money, "
            "Provide_Qcje, mr, Provide_Stop) values "
            "('G000', '默认供货商', '00000001', '', '', '', 0, 0, 1, 0), "
            "('G001', '华为代理', '00000001', '13900000001', '赵经理', '东莞', 0, 0, 0, 0), "
            "('G002', '预付供货商', '00000001', '13900000002', '', '', 0, 0, 0, 0)");
    // G001 is owed 500 and G002 holds a prepayment of 300, as earlier documents leave them
    ts.exec("insert into PJ_RK (id, Dj_zt, Date_Time, Provide_id, Provide_Name, YF_je, SF_je, YH_je, yfk_je) values "
            "('QC0', 3, '2026-01-01 00:00:00', 'G001', '华为代理', 500, 0, 0, 0), "
            "('FK0', 3, '2026-01-01 00:00:00', 'G002', '预付供货商', 0, 300, 0, 0)");
    ts.exec("insert into PartBasic (P_ID, P_Name, P_Unit, P_RetailPrice, P_TradePrice1, P_TradePrice2, P_TradePrice3, "
            "P_PurchasePrice1, P_PurchasePrice2, P_PurchasePrice3, Lately_PurchasePrice, Kc_SP) values "
            "('P001', '手机', '台', 1999, 1800, 1700, 1600, 1500, 1450, 1400, 1480, 0), "
            "('P002', '保护壳', '个', 39, 30, 30, 30, 10, 9, 8, 10, 0)");
    ts.exec("insert into StockChange (id, zt, ztsm, P_ID, dj, sl, T_SL, cb, ch, ys, pz, W_Name, Date_Time, dzl) values "
            "('QC1', 1, '期初建账', 'P001', 1500, 1, 1, 1500, 'SN1001', '黑', '', '总仓', '2026-01-01 00:00:00', 1), "
            "('QC1', 1, '期初建账', 'P002', 10, 50, 50, 10, '', '', '', '总仓', '2026-01-01 00:00:00', 1)");
}

// A server per engine with the shop, the client started on it as the program starts with admin
// logging in. A case adds to the shop in seed(), before the start-up.
class ShopTest : public shelltest::StartupFixture {
protected:
    void seed() override
    {
        seedShop(*ts);
        // the buyer 张三 may change neither prices (2.2, 2.4) nor dates (2.26), keeps receipts
        // temporary (2.8) and deletes nothing (2.17); 王五 may receive orders but not add receipts
        // (2.1); 新人 holds every right and no warehouse
        addOperator(QStringLiteral("02"), QStringLiteral("张三"), {{QStringLiteral("U_Purchase"), refusing({2, 4, 8, 17, 26})}});
        addOperator(QStringLiteral("03"), QStringLiteral("王五"), {{QStringLiteral("U_Purchase"), refusing({1})}});
        addOperator(QStringLiteral("04"), QStringLiteral("新人"));
        ts->exec("insert into U_Ware (U_Name, w_name) values ('张三', '总仓'), ('张三', '分仓'), ('王五', '总仓'), ('王五', '分仓')");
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

// Answers the save prompt: temporary or posting; records what it offered on the way.
struct PromptSeen {
    bool offered = false;
    bool postingEnabled = true;
    QStringList captions, amounts;
};
inline void answerPrompt(shelltest::ModalScript& script, bool temporary, PromptSeen* seen = nullptr)
{
    script.then([temporary, seen](QWidget* w) {
        auto* h = qobject_cast<TF_Hint*>(w);
        if (!h) return false;
        if (seen) {
            seen->offered = true;
            seen->postingEnabled = h->RadioButton2->isEnabled();
            seen->captions = {h->Label1->text(), h->Label2->text(), h->Label3->text(), h->Label4->text()};
            seen->amounts = {h->AdvEdit1->text(), h->AdvEdit2->text(), h->AdvEdit3->text(), h->AdvEdit4->text(), h->AdvEdit5->text()};
        }
        QRadioButton* choice = temporary ? h->RadioButton1 : h->RadioButton2;
        if (choice->isEnabled()) choice->setChecked(true);
        shelltest::ModalScript::click(h->BitBtn1);
        return true;
    });
}

// F5 on a form with the prompt answered; false when the prompt never came.
inline bool save(TDocumentForm& f, bool temporary, PromptSeen* seen = nullptr)
{
    shelltest::ModalScript script;
    answerPrompt(script, temporary, seen);
    QTest::keyClick(&f, Qt::Key_F5);
    return script.remaining() == 0;
}

// One picked line as the goods pickers hand it over (line layout, zje as given).
struct Pick {
    const char* pid;
    const char* name;
    const char* ch;
    double dj, sl;
};
inline void addLines(TDocumentForm& f, std::initializer_list<Pick> picks)
{
    tp::ClientDataSet rows;
    tp::doc::declare(rows, tp::doc::lineFields());
    for (const Pick& p : picks) {
        rows.Append();
        rows.FieldByName("P_ID").setAsString(QString::fromUtf8(p.pid));
        rows.FieldByName("P_Name").setAsString(QString::fromUtf8(p.name));
        rows.FieldByName("ch").setAsString(QString::fromUtf8(p.ch));
        rows.FieldByName("dj").setAsFloat(p.dj);
        rows.FieldByName("sl").setAsFloat(p.sl);
        rows.FieldByName("dzl").setAsFloat(1);
        rows.FieldByName("zje").setAsFloat(p.dj * p.sl);
        rows.Post();
    }
    for (rows.First(); !rows.Eof(); rows.Next()) f.Update_CDS(rows);
}

inline QStringList column(TDocumentForm& f, const char* field)
{
    QStringList out;
    tp::ClientDataSet& l = f.lines();
    for (l.First(); !l.Eof(); l.Next()) out << l.FieldByName(QString::fromLatin1(field)).AsString();
    return out;
}

// Types into an amount box as the operator does.
inline void type(QLineEdit* e, const QString& text)
{
    e->setFocus();
    e->selectAll();
    QTest::keyClicks(e, text);
}

// Whether the grid lets the first line's cell of `field` be typed in.
inline bool editable(TDocumentForm& f, const char* field)
{
    tp::DataSetModel* m = f.DBGridEh1->dataModel();
    return m->flags(m->index(0, m->columnOf(QString::fromLatin1(field)))).testFlag(Qt::ItemIsEditable);
}

inline void scan(TDocumentForm& f, const QString& serial)
{
    f.AdvEdit_ch->setText(serial);
    QTest::keyClick(f.AdvEdit_ch, Qt::Key_Return);
}

} // namespace purchasetest
