#pragma once
// Shared by the report tests: a small shop on a server in the test process (per engine), seeded
// before the client starts as the program does with admin logging in; documents posted through the
// server's posting methods and dated where a case needs them, and read-backs of what the grids show.
//
// The shop: warehouses 总仓 and 分仓 (admin's) and 外仓; handler 李四; categories 手机
// (00000002) with the child 国产机 (00000004), and 配件 (00000003); suppliers G001 华为代理,
// G002 退货商 and G003 华为配件; goods P001 手机 (serial, 手机), P002 保护壳 (配件), P003 国产手机
// (国产机); customer K001 客户一.
#include "client_shell/widgets/DBGridEh.h"
#include "client_shell/documents/DocumentPackets.h"
#include "client_shell/DockForm.h"
#include "client_shell/F_Main.h"
#include "client_shell/FormNames.h"
#include "client_shell/FormRegistry.h"
#include "client_shell/tests/grid_view_support.h"
#include "client_shell/tests/posting_packets.h"
#include "client_shell/tests/startup_fixture.h"
#include "server_access/ClientDataSet.h"
#include "server_access/MsgService.h"
#include "server_access/pCCU.h"
#include "support/TestServer.h"

#include "Module.h"

#include <QApplication>
#include <QTest>
#include <memory>

// readable failures: texts as text
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace reporttest {

inline void seedShop(testkit::TestServer& ts)
{
    ts.exec("insert into WareBasic (W_Name) values ('总仓'), ('分仓'), ('外仓')");
    ts.exec("insert into U_Ware (U_Name, w_name) values ('admin', '总仓'), ('admin', '分仓')");
    ts.exec("insert into PersonnelBasic (Personnel_id, Personnel_Name, Personnel_Stop) values ('Y1', '李四', 0)");
    ts.exec("insert into Part_Class (Father_Num, Child_Num, NoteName, Folder, FileType) values "
            "('00000001', '00000002', '手机', 0, 0), ('00000001', '00000003', '配件', 0, 0), ('00000002', '00000004', '国产机', 0, 0)");
    ts.exec("insert into ProvideBasic (Provide_id, Provide_Name, Provide_NameShort, P_Type, Provide_Tel, Provide_Money, mr, Provide_Stop) values "
            "('G001', '华为代理', 'HWDL', '00000001', '13900000001', 0, 1, 0), "
            "('G002', '退货商', 'THS', '00000001', '13900000002', 0, 0, 0), "
            "('G003', '华为配件', 'HWPJ', '00000001', '13900000003', 0, 0, 0)");
    ts.exec("insert into CustomerBasic (C_ID, C_Name, C_Money, xszk, C_Stop) values ('K001', '客户一', 0, 1, 0)");
    ts.exec("insert into PartBasic (P_ID, P_Name, P_NameShort, P_Unit, P_Type, P_Specifications, P_Tm, P_RetailPrice, Kc_SP, P_StopUse) values "
            "('P001', '手机', 'SJ', '台', 'X1', '00000002', '690001', 1999, 0, 0), "
            "('P002', '保护壳', 'BHK', '个', 'K1', '00000003', '690002', 39, 0, 0), "
            "('P003', '国产手机', 'GCSJ', '台', 'G1', '00000004', '690003', 999, 0, 0)");
}

using shelltest::Line;

// The shop on a server per engine, the client started on it with admin logged in. A case adds to the
// shop and posts its ledger in seed(), before the start-up.
class Shop : public shelltest::StartupFixture {
protected:
    void seed() override { seedShop(*ts); }
    void registerForms() override { registerReportForms(); }

    // Posts a purchase receipt (kind Purchase), purchase return, sale or sales return through the
    // server, paid in full in cash, and dates its rows at `when` ("yyyy-mm-dd hh:mm:ss"; empty: as
    // posted). The document number.
    QString post(tp::doc::DocKind kind, const QString& party, const QString& warehouse, const std::vector<Line>& lines,
                 const QString& when = QString(), const tp::doc::Operator& op = poster())
    {
        using tp::doc::DocKind;
        const bool sales = kind == DocKind::Sale || kind == DocKind::Return;
        double sum = 0;
        for (const Line& l : lines) sum += l.dj * l.sl;
        tp::doc::DocHeader h;
        h.partyId = party;
        h.partyName = one(sales ? QStringLiteral("select C_Name from CustomerBasic where C_ID='%1'").arg(party)
                                : QStringLiteral("select Provide_Name from ProvideBasic where Provide_id='%1'").arg(party))
                          .toString();
        h.date = QDate::currentDate();
        h.warehouse = warehouse;
        h.handler = QStringLiteral("李四");
        h.settlement = QStringLiteral("现金");
        h.due = h.paid = tp::Currency::fromDouble(sum);
        h.clientKey = shelltest::postingKey();
        QString msg, djid;
        EXPECT_EQ(shelltest::postDocument(*ts, kind, h, lines, op, msg, djid), 0) << msg.toStdString();
        if (!when.isEmpty()) dateAt(djid, when);
        return djid;
    }
    // Posts a transfer of serial units or quantities from one warehouse to another.
    QString transfer(const QString& from, const QString& to, std::initializer_list<Line> lines, const tp::doc::Operator& op = poster())
    {
        tp::doc::StockHeader h;
        h.rq = QDate::currentDate().toString("yyyy-MM-dd");
        h.warehouse = from;
        h.tail = to;
        h.handler = QStringLiteral("李四");
        h.clientKey = shelltest::postingKey();
        QString msg, djid;
        EXPECT_EQ(shelltest::postTransfer(*ts, h, lines, op, msg, djid), 0) << msg.toStdString();
        return djid;
    }
    void dateAt(const QString& id, const QString& when)
    {
        for (const char* t : {"StockChange", "PJ_RK", "PJ_CK"})
            ts->exec(QStringLiteral("update %1 set Date_Time='%2' where id='%3'").arg(QLatin1String(t), when, id));
    }
    // Opens a report as the program does, by its registered name (as its frame link and menu item
    // do), docked under its tab name; the docked form.
    template <class F>
    F* open(const QString& name, const QString& tabName)
    {
        EXPECT_TRUE(FormRegistry::open(name));
        QCoreApplication::processEvents();
        auto* f = qobject_cast<F*>(U_Public::FindFormWidget(tabName));
        if (f) f->show();
        return f;
    }
};

// A dataset's column in view order, the current row kept.
inline QStringList column(tp::ClientDataSet& ds, const char* field)
{
    QStringList out;
    if (!ds.Active()) return out;
    for (int r = 0; r < ds.RecordCount(); ++r) out << ds.cellAt(r, ds.FieldIndex(QString::fromLatin1(field))).toString();
    return out;
}

} // namespace reporttest
