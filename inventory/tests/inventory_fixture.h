#pragma once
// Shared by the inventory form tests: a small shop on a server in the test process (per engine),
// the client started on it with admin logging in, and read-backs.
//
// The shop: warehouses 总仓, 分仓 and 外仓 (not the operator's); handler 李四; categories 手机
// (00000002) and 配件 (00000003) under the root; goods P001 (serial phone, retail 1999), P002
// (cases, retail 39), P003 (film, came into 总仓 only by a gain), P004 (cables, came into 总仓 only
// by a loan return). In 总仓: units SN1, SN2, SN3 of P001 (cost 1500), 50 P002 at 10, 5 P003 at 2,
// 3 P004 at 4; in 分仓 the unit SN9.
#include "client_shell/tests/startup_fixture.h"
#include "server_access/ClientDataSet.h"
#include "server_access/MsgService.h"
#include "support/TestServer.h"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace invtest {

// The movements and stock of the shop, also to start over within one test (every movement,
// stocktaking and temporary document goes first).
inline void seedStock(testkit::TestServer& ts)
{
    for (const char* t : {"StockChange", "StockPD", "TempSheet", "TempSheet_Retired"})
        ts.execDirect(QStringLiteral("delete from %1").arg(QLatin1String(t)));
    ts.exec("insert into StockChange (id, zt, ztsm, P_ID, dj, sl, T_SL, cb, ch, ys, pz, W_Name, Date_Time, dzl) values "
            "('QC1', 1, '期初建账', 'P001', 1500, 1, 1, 1500, 'SN1', '黑', '', '总仓', '2026-01-01 00:00:00', 1), "
            "('QC1', 1, '期初建账', 'P001', 1500, 1, 1, 1500, 'SN2', '白', '', '总仓', '2026-01-01 00:00:00', 1), "
            "('QC1', 1, '期初建账', 'P001', 1500, 1, 1, 1500, 'SN3', '白', '', '总仓', '2026-01-01 00:00:00', 1), "
            "('QC1', 1, '期初建账', 'P001', 1500, 1, 1, 1500, 'SN9', '黑', '', '分仓', '2026-01-01 00:00:00', 1), "
            "('QC1', 1, '期初建账', 'P002', 10, 50, 50, 10, '', '', '', '总仓', '2026-01-01 00:00:00', 1), "
            "('BY0', 10, '商品报溢', 'P003', 2, 5, 5, 2, '', '', '', '总仓', '2026-01-02 00:00:00', 1), "
            "('HH0', 16, '客户还货', 'P004', 4, 3, 3, 4, '', '', '', '总仓', '2026-01-03 00:00:00', 1)");
    ts.exec("update Stock set Part_CB = 1500 where P_ID = 'P001'");
    ts.exec("update Stock set Part_CB = 10 where P_ID = 'P002'");
    ts.exec("update Stock set Part_CB = 2 where P_ID = 'P003'");
    ts.exec("update Stock set Part_CB = 4 where P_ID = 'P004'");
}

// (named after this header: inventory_test_support.h has its own seedShop, and the folder's tests are
// one program)
inline void seedFixtureShop(testkit::TestServer& ts)
{
    ts.exec("insert into WareBasic (W_Name) values ('总仓'), ('分仓'), ('外仓')");
    ts.exec("insert into U_Ware (U_Name, w_name) values ('admin', '总仓'), ('admin', '分仓')");
    ts.exec("insert into PersonnelBasic (Personnel_id, Personnel_Name, Personnel_Stop) values ('Y1', '李四', 0)");
    ts.exec("insert into Part_Class (Father_Num, Child_Num, NoteName, Folder, FileType) values "
            "('00000001', '00000002', '手机', 0, 0), ('00000001', '00000003', '配件', 0, 0)");
    ts.exec("insert into PartBasic (P_ID, P_Name, P_NameShort, P_Unit, P_Specifications, P_Tm, P_RetailPrice, Kc_SP, P_StopUse) values "
            "('P001', '手机', 'SJ', '台', '00000002', '690001', 1999, 0, 0), "
            "('P002', '保护壳', 'BHK', '个', '00000003', '690002', 39, 0, 0), "
            "('P003', '贴膜', 'TM', '张', '00000003', '690003', 15, 0, 0), "
            "('P004', '数据线', 'SJX', '条', '00000003', '690004', 25, 0, 0)");
    seedStock(ts);
}

// The shop on a server per engine, the client started on it as the program starts with admin
// logging in. A case adds to the shop in seed(), before the start-up.
class Shop : public shelltest::StartupFixture {
protected:
    void seed() override { seedFixtureShop(*ts); }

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
    double stock(const char* pid, const char* w = "总仓")
    {
        return num(QStringLiteral("select Part_SL from Stock where P_ID='%1' and W_Name='%2'").arg(QLatin1String(pid), QString::fromUtf8(w)));
    }

};

// A column of a dataset, in view order.
inline QStringList column(tp::ClientDataSet& ds, const char* field)
{
    QStringList out;
    if (!ds.Active()) return out;
    const int keep = ds.RecNo();
    for (ds.First(); !ds.Eof(); ds.Next()) out << ds.FieldByName(QString::fromLatin1(field)).AsString();
    if (keep > 0) ds.setRecNo(keep);
    return out;
}

} // namespace invtest
