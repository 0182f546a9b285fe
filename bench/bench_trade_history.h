#pragma once
// The trade history the document benchmarks share: 200,000 heads over 20 months from January 2024
// (10,000 heads a month), five movement rows each on its head's date (1,000,000 rows; every month
// touches all goods), 100 serial goods in four categories, one warehouse (仓库1), handler (张三), customer (K001) and supplier (G001).
// A side names the head table and the movement kinds; every n-th head may be a return. Written by
// the database itself in one transaction with the cache triggers held, the balances rebuilt once.
#include "app_server/db/Caches.h"
#include "app_server/db/Database.h"
#include "client_shell/U_Public_Session.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace bench::history {

constexpr int kHeads = 200000;
constexpr int kLinesPerHead = 5;
constexpr int kMonths = 20;

// The date text of head h: month h % kMonths from January 2024, day (h / kMonths) % 28 + 1.
inline QString headDate(bool pg, const QString& h)
{
    const QString m = QStringLiteral("(%1 % %2)").arg(h).arg(kMonths);
    const QString d = QStringLiteral("((%1 / %2) % 28 + 1)").arg(h).arg(kMonths);
    const QString text = QStringLiteral("(2024 + %1 / 12) || '-' || case when %1 % 12 + 1 < 10 then '0' else '' end || (%1 % 12 + 1) || '-' || "
                                        "case when %2 < 10 then '0' else '' end || %2 || ' 10:00:00'")
                             .arg(m, d);
    return pg ? QStringLiteral("cast(%1 as timestamp)").arg(text) : text;
}

struct Side {
    QString headTable;   // PJ_CK or PJ_RK
    QString headColumns; // after id, Dj_zt, Date_Time
    QString headValues;  // for those columns; %1 is the head's sign (1, or -1 on a return)
    QString prefix, returnPrefix; // document numbers: prefix || head
    int kind = 0, returnKind = 0; // movement kinds
    QString ztsm, returnZtsm;
    int returnEvery = 0; // every n-th head is a return (0: none)
    QString partyId, partyName, serialPrefix;
    double price = 0, cost = 0;
    int inStock = 0; // T_SL of a unit (1: still in stock)
};

// Sales to the customer K001, no returns.
inline Side salesSide()
{
    Side s;
    s.headTable = QStringLiteral("PJ_CK");
    s.headColumns = QStringLiteral("C_id, C_Name, W_Name, Personnel_Name, Settlement, YS_je, SS_je, YH_je, yfk_je, XS_CB, U_Name, Chain_ID, bz");
    s.headValues = QStringLiteral("'K001', '批发客户', '仓库1', '张三', '现金', 9000, 9000, 0, 0, 6000, 'admin', '01', ''");
    s.prefix = s.returnPrefix = QStringLiteral("CKB");
    s.kind = 4;
    s.ztsm = QStringLiteral("商品销售");
    s.partyId = QStringLiteral("K001");
    s.partyName = QStringLiteral("批发客户");
    s.serialPrefix = QStringLiteral("SS");
    s.price = 1800;
    s.cost = 1200;
    return s;
}

// Receipts from the supplier G001, every tenth head a purchase return (stored negative).
inline Side purchaseSide()
{
    Side s;
    s.headTable = QStringLiteral("PJ_RK");
    s.headColumns = QStringLiteral("Provide_id, Provide_Name, W_Name, Personnel_Name, Settlement, YF_je, SF_je, YH_je, yfk_je, SF, u_name, "
                                   "Chain_ID, bz, InvoiceNO, rk_jrrq, TH_Zt, sm");
    s.headValues = QStringLiteral("'G001', '供货商', '仓库1', '张三', '现金', 6000 * %1, 6000 * %1, 0, 0, 6000 * %1, 'admin', '01', '', '', "
                                  "'2024-01-01 10:00:00', 0, case when %1 < 0 then '采购退货' else '采购进货' end");
    s.prefix = QStringLiteral("RKB");
    s.returnPrefix = QStringLiteral("CTB");
    s.kind = 2;
    s.returnKind = 3;
    s.ztsm = QStringLiteral("采购入库");
    s.returnZtsm = QStringLiteral("采购退货");
    s.returnEvery = 10;
    s.partyId = QStringLiteral("G001");
    s.partyName = QStringLiteral("供货商");
    s.serialPrefix = QStringLiteral("PS");
    s.price = 1200;
    s.cost = 1200;
    s.inStock = 1;
    return s;
}

// The client session over the history: admin of branch 01 with its one warehouse.
inline void useSession()
{
    U_Public::U_Name = QStringLiteral("admin");
    U_Public::Uses_ID = QStringLiteral("01");
    U_Public::Chain_ID = QStringLiteral("01");
    U_Public::Ware_Name = QStringList{QStringLiteral("仓库1")};
}

// The master rows, the history of the side, then `more` (the benchmark's own rows), all in one
// transaction; PostgreSQL is analysed afterwards.
inline void fill(srv::Database& db, const Side& s, const std::function<void(srv::Database&)>& more = {})
{
    const bool pg = db.kind() == srv::Engine::PostgreSQL;
    const QString numbers = QStringLiteral("with recursive n(i) as (select 0 union all select i + 1 from n where i < %1) ");
    // the head of movement row i and whether it is a return
    const QString head = QStringLiteral("(i / %1)").arg(kLinesPerHead);
    auto when = [&](const QString& h, const QString& yes, const QString& no) {
        const QString isReturn = s.returnEvery > 0 ? QStringLiteral("%1 % %2 = 0").arg(h).arg(s.returnEvery) : QStringLiteral("1 = 0");
        return QStringLiteral("case when %1 then %2 else %3 end").arg(isReturn, yes, no);
    };
    db.begin();
    {
        srv::Caches::Hold hold(db);
        db.exec(QStringLiteral("insert into WareBasic (W_Name) values ('仓库1')"));
        db.exec(QStringLiteral("insert into PersonnelBasic (Personnel_id, Personnel_Name, Personnel_Stop) values ('Y1', '张三', 0)"));
        db.exec(QStringLiteral("insert into Part_Class (Father_Num, Child_Num, NoteName) values ('0', '0001', '手机'), ('0', '0002', '配件'), "
                               "('0', '0003', '平板'), ('0', '0004', '手表')"));
        db.exec(QStringLiteral("insert into CustomerBasic (C_ID, C_Name, C_Type, C_Money, xszk, mr, mrsj, C_Stop) values "
                               "('K000', '零售客户', '', 0, 1, 1, 0, 0), ('K001', '批发客户', '', 0, 1, 0, 0, 0)"));
        db.exec(QStringLiteral("insert into ProvideBasic (Provide_id, Provide_Name, P_Type, Provide_Money, Provide_Qcje, mr, Provide_Stop) "
                               "values ('G001', '供货商', '', 0, 0, 1, 0)"));
        db.exec(numbers.arg(99) + QStringLiteral("insert into PartBasic (P_ID, P_Name, P_Unit, P_Specifications, P_RetailPrice, "
                                                 "P_TradePrice1, P_TradePrice2, P_TradePrice3, P_PurchasePrice1, P_PurchasePrice2, "
                                                 "P_PurchasePrice3, Lately_PurchasePrice, Kc_SP) "
                                                 "select 'BP' || i, '手机' || i, '台', '000' || (i % 4 + 1), 1999, 1800, 1700, 1600, 1250, 1220, 1200, "
                                                 "1200, 0 from n"));
        const QString h = QStringLiteral("i");
        db.exec(numbers.arg(kHeads - 1) +
                QStringLiteral("insert into %1 (id, Dj_zt, Date_Time, %2) select %3 || i, %4, %5, %6 from n")
                    .arg(s.headTable, s.headColumns, when(h, QStringLiteral("'%1'").arg(s.returnPrefix), QStringLiteral("'%1'").arg(s.prefix)),
                         when(h, QStringLiteral("2"), QStringLiteral("1")), headDate(pg, h),
                         QString(s.headValues).replace(QStringLiteral("%1"), when(h, QStringLiteral("-1"), QStringLiteral("1")))));
        db.exec(numbers.arg(kHeads * kLinesPerHead - 1) +
                QStringLiteral("insert into StockChange (id, zt, ztsm, P_ID, dj, sl, dzl, cb, T_SL, Unit_SL, KC_sl, ch, ys, pz, bz, W_Name, "
                               "DW_ID, DW_Name, Date_Time, jrrq, U_Name, Personnel_Name, Settlement, InvoiceNO, Chain_ID, T_P_Unit) "
                               "select %1 || %2, %3, %4, 'BP' || ((i / %13 + i) % 100), %5, %6, 1, %7, %8, 1, 0, '%9' || i, '', '', "
                               "'', '仓库1', '%10', '%11', %12, '', 'admin', '张三', '现金', '', '01', '台' from n")
                    .arg(when(head, QStringLiteral("'%1'").arg(s.returnPrefix), QStringLiteral("'%1'").arg(s.prefix)), head,
                         when(head, QString::number(s.returnKind), QString::number(s.kind)),
                         when(head, QStringLiteral("'%1'").arg(s.returnZtsm), QStringLiteral("'%1'").arg(s.ztsm)), QString::number(s.price),
                         when(head, QStringLiteral("-1"), QStringLiteral("1")), QString::number(s.cost),
                         when(head, QStringLiteral("0"), QString::number(s.inStock)), s.serialPrefix)
                    .arg(s.partyId, s.partyName, headDate(pg, head), QString::number(kLinesPerHead * kMonths)));
        if (more) more(db);
    }
    srv::Caches::rebuild(db, true);
    db.commit();
    if (pg) db.exec(QStringLiteral("analyze"));
}

} // namespace bench::history
