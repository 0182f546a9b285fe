#pragma once
// The till's member sale of bench_floor.h made off-line: written into the terminal's local file as
// its off-line posting writes a sale, for the upload to send (Save_HyXs), and the shop's goods that
// the upload reads the lines' goods from. Shared by the upload benchmark and the floors' test.
#include "LocalDb.h"
#include "bench_floor.h"
#include "protocol/Currency.h"

namespace bench {

// The goods of the shop (BP0..BP99, BQ0..BQ99) in the local file, as the download leaves them.
inline void writeLocalShopGoods(const pos::LocalDb& db)
{
    db.execEach(QStringLiteral("insert into PartBasic (P_ID, P_Name, P_Unit, P_RetailPrice, P_Member_Price, Kc_SP) values (?, ?, ?, ?, ?, 0)"), 200,
                [](int i) {
                    const bool unit = i < 100;
                    return QVariantList{(unit ? QStringLiteral("BP") : QStringLiteral("BQ")) + QString::number(i % 100),
                                        (unit ? QStringLiteral("手机") : QStringLiteral("配件")) + QString::number(i % 100),
                                        unit ? QStringLiteral("台") : QStringLiteral("个"), unit ? 1999 : 39, unit ? 1899 : 35};
                });
}

// Member sale k of these two units under local number `id` and posting key `key`, its cells taken
// from the packets the floor's own test posts, waiting for the upload.
inline void writeLocalMemberSale(const pos::LocalDb& db, const QString& id, const QStringList& twoUnits, int k, const QString& key)
{
    const tp::DataPacket head = floors::memberSaleHeader(k, key), lines = floors::memberSaleLines(twoUnits, k);
    // money as the local file keeps it, a number
    const auto plain = [](const QVariant& v) { return v.metaType() == QMetaType::fromType<tp::Currency>() ? QVariant(v.value<tp::Currency>().toDouble()) : v; };
    const auto h = [&](const char* f) { return plain(head.value(0, QString::fromLatin1(f))); };
    for (int r = 0; r < lines.rowCount(); ++r) {
        const auto l = [&](const char* f) { return plain(lines.value(r, QString::fromLatin1(f))); };
        // the line kind and the goods remark stored as one, "kind;remark"
        db.exec(QStringLiteral("insert into StockChange (id, zt, ztsm, P_ID, dj, sl, dzl, ch, ys, pz, bz, sptj, W_Name, Date_Time, U_Name, DW_ID, T_SL) "
                               "values (?, 4, 'POS销售', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                {id, l("P_id"), l("dj"), l("sl"), l("DZL"), l("ch"), l("ys"), l("pz"), l("bz").toString() + u';' + l("spbz").toString(),
                 l("sptj").toBool() ? 1 : 0, h("ckmc"), h("rq"), h("U_name"), h("ghs_id"), l("sl")});
    }
    db.exec(QStringLiteral("insert into PJ_CK (id, Dj_zt, Date_Time, C_id, C_Name, W_Name, InvoiceNO, YS_je, SS_je, YH_je, Personnel_Name, Settlement, "
                           "FK_Xj, FK_Czk, FK_Xyk, FK_Djq, FK_JF, FK_Zfb, FK_Wx, FK_Qt1, FK_Qt2, ZfbWx_ID, U_Name, Chain_ID, POSXS_ZT, Client_Key, bz) "
                           "values (?, 1, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, ?, 'POS销售')"),
            {id, h("rq"), h("ghs_id"), h("ghs_Name"), h("ckmc"), h("InvoiceNO"), h("yfje"), h("sfje"), h("yh"), h("ygmc"), h("fkfs"), h("xj"),
             h("czk"), h("xyk"), h("djq"), h("jf"), h("zfb"), h("wx"), h("qt1"), h("qt2"), h("ZfbWx_ID"), h("U_name"), h("Chain_ID"), key});
}

} // namespace bench
