#pragma once
// Shared by the repair form tests: a shop on a server in the test process (per engine), the client
// started as the program starts (the shared start-up fixture, operator wx logging in) with the
// repair forms registered as the program's main does, and read-backs of the orders.
//
// The shop: branches 01 总店 and 02 东门店; operators wx (01, every repair right), wx2 (01, without
// 8.12, "查询所有分店数据") and the handlers 李四 and 王五 of 总店.
#include "client_shell/F_Main.h"
#include "client_shell/F_Send_SMS.h"
#include "client_shell/tests/grid_view_support.h"
#include "client_shell/tests/startup_fixture.h"
#include "protocol/Currency.h"
#include "repair/Module.h"
#include "server_access/MsgService.h"
#include "support/TestServer.h"

#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

namespace repairtest {

inline QString today() { return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")); }

class Shop : public shelltest::StartupFixture {
protected:
    void seed() override
    {
        addOperator(QStringLiteral("11"), QStringLiteral("wx"));
        addOperator(QStringLiteral("12"), QStringLiteral("wx2"), {{QStringLiteral("U_Wx"), refusing({12})}});
        ts->exec("insert into PersonnelBasic (Personnel_id, Personnel_Name, Personnel_Stop, Chain_Name) values "
                 "('Y1', '李四', 0, '总店'), ('Y2', '王五', 0, '总店')");
    }
    void registerForms() override { registerRepairForms(); }
    QPair<QString, QString> startUser() const override { return {QStringLiteral("wx"), QStringLiteral("1")}; }

    // The repair SMS as stored ("短信模板"), read by the start-up.
    void repairSms(bool on, const QString& text)
    {
        ts->exec(QStringLiteral("update SMS_SYS set khwx = %1, khwx_nr = '%2'").arg(on ? 1 : 0).arg(QString(text).replace("'", "''")));
    }

    // An order as the intake leaves it, then moved on by hand to its state.
    void order(const QString& id, int route, int state, const QString& djrq = today(), const QString& chain = "01",
               const QString& khmc = QStringLiteral("张三"), const QString& phone = QStringLiteral("13800000001"))
    {
        ts->exec(QStringLiteral("insert into Wxjl (Wxjl_ID, Wxjl_Khmc, Wxjl_Lxr, Wxjl_Lxdh, Wxjl_Lxdz, Wxjl_Ch, Wxjl_Ys, Wxjl_Xsrq, "
                                "Wxjl_Bxzt, Wxjl_Spmc, Wxjl_Pz, Wxjl_Spbz, Wxjl_djrq, Wxjl_Wxzt, Wxjl_jbr, Wxjl_Gzsm, Wxjl_Wxbz, "
                                "U_Name, Chain_ID, Wxjl_jrrq, Wxjl_Khwxzt) values ('%1', '%2', '张先生', '%3', '东大街1号', "
                                "'SN%1', '黑', '2026-01-05', 0, 'A100', '8G', '', '%4', %5, '李四', '不开机', '', 'wx', '%6', "
                                "'%4 09:00:00', %7)")
                     .arg(id, QString(khmc).replace("'", "''"), phone, djrq)
                     .arg(route)
                     .arg(chain)
                     .arg(state));
    }
    int stateOf(const QString& id) { return one("select Wxjl_Khwxzt from Wxjl where Wxjl_ID = '" + id + "'").toInt(); }
    QString col(const QString& id, const char* c)
    {
        const QVariant v = one(QStringLiteral("select %1 from Wxjl where Wxjl_ID = '%2'").arg(QLatin1String(c), id));
        if (v.metaType() == QMetaType::fromType<tp::Currency>()) return v.value<tp::Currency>().toString2();
        return v.toString();
    }
};

// Sends the SMS dialog once it opens (within five seconds), noting its phone.
inline void sendSmsWhenAsked(QString* phone, int tries = 250)
{
    QTimer::singleShot(20, [phone, tries] {
        auto* dlg = qobject_cast<TF_Send_SMS*>(QApplication::activeModalWidget());
        if (!dlg) {
            if (tries > 0) sendSmsWhenAsked(phone, tries - 1);
            return;
        }
        *phone = dlg->AdvEdit1->text();
        dlg->RzBitBtn2->click();
    });
}

// The texts of one column of a grid, as shown.
inline QStringList shownColumn(const DBGridEh& grid, const QString& field)
{
    QStringList out;
    for (const QStringList& r : shelltest::shownCells(grid, {field})) out << r.first();
    return out;
}

// The entries of a drop-down, as shown.
inline QStringList shownItems(const QComboBox& box)
{
    QStringList out;
    for (int i = 0; i < box.count(); ++i) out << box.itemText(i);
    return out;
}

// Chooses an entry of a drop-down as the user does (the choice's signal follows).
inline void choose(QComboBox& box, const QString& text)
{
    const int i = box.findText(text);
    ASSERT_GE(i, 0) << text.toStdString();
    box.setCurrentIndex(i);
    emit box.activated(i);
}

} // namespace repairtest
