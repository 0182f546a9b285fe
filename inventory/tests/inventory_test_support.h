#pragma once
// Shared by the inventory tests: a small shop on a server in the test process (per engine), the
// client started on it with admin logging in, and read-backs.
//
// The shop: warehouses 总仓 and 分仓 (admin's); handler 李四; goods P001 (serial phone, unit 台, retail 1999)
// and P002 (case by quantity, unit 个, retail 39). In 总仓 the units SN1001 (1500, oldest),
// SN10012 (1600), A%1 and AB1 (1500 each) and 50 cases at 10; in 分仓 SN2001 (1500).
#include "client_shell/tests/startup_fixture.h"
#include "client_shell/U_Public_Session.h"
#include "server_access/ClientDataSet.h"
#include "server_access/MsgService.h"
#include "support/TestServer.h"

#include <QTest>
#include <memory>

namespace invtest {

inline void seedShop(testkit::TestServer& ts)
{
    ts.exec("insert into WareBasic (W_Name) values ('总仓'), ('分仓')");
    ts.exec("insert into U_Ware (U_Name, w_name) values ('admin', '总仓'), ('admin', '分仓')");
    ts.exec("insert into PersonnelBasic (Personnel_id, Personnel_Name, Personnel_Stop) values ('Y1', '李四', 0)");
    ts.exec("insert into PartBasic (P_ID, P_Name, P_Unit, P_RetailPrice, P_TradePrice1, Kc_SP, P_NameShort, P_Tm) values "
            "('P001', '手机', '台', 1999, 1800, 0, 'SJ', '690001'), ('P002', '保护壳', '个', 39, 30, 0, 'BHK', '690002')");
    ts.exec("insert into StockChange (id, zt, ztsm, P_ID, dj, sl, T_SL, cb, ch, ys, pz, W_Name, Date_Time, dzl, U_Name) values "
            "('QC1', 1, '期初建账', 'P001', 1500, 1, 1, 1500, 'SN1001', '黑', '', '总仓', '2026-01-01 00:00:00', 1, 'admin'), "
            "('QC1', 1, '期初建账', 'P001', 1600, 1, 1, 1500, 'SN10012', '白', '', '总仓', '2026-01-02 00:00:00', 1, 'admin'), "
            "('QC1', 1, '期初建账', 'P001', 1500, 1, 1, 1500, 'A%1', '白', '', '总仓', '2026-01-01 00:00:00', 1, 'admin'), "
            "('QC1', 1, '期初建账', 'P001', 1500, 1, 1, 1500, 'AB1', '白', '', '总仓', '2026-01-01 00:00:00', 1, 'admin'), "
            "('QC1', 1, '期初建账', 'P001', 1500, 1, 1, 1500, 'SN2001', '黑', '', '分仓', '2026-01-01 00:00:00', 1, 'admin'), "
            "('QC1', 1, '期初建账', 'P002', 10, 50, 50, 10, '', '', '', '总仓', '2026-01-01 00:00:00', 1, 'admin')");
    // the averages the units came in at (the stock cache keeps the quantities)
    ts.exec("update Stock set Part_CB = 1500 where P_ID = 'P001'");
    ts.exec("update Stock set Part_CB = 10 where P_ID = 'P002'");
}

// The shop on a server per engine, the client started on it as the program starts with admin
// logging in. A case adds to the shop in seed(), before the start-up.
class ShopTest : public shelltest::StartupFixture {
public:
    void seed() override { seedShop(*ts); }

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

} // namespace invtest
