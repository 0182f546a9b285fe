// Temporary documents, orders and saved stocktaking sheets: stored without effect on stock or money.
#include "PostingFrame.h"
#include <QSqlQuery>

namespace srv {

using namespace ledger;

namespace {

struct TempHeader {
    QString id;
    int zt = 0;
    QString party, partyName, date, w, w1, handler, settlement, remark, user, chain, ddId, jhrq;
    tp::Currency deposit;
};

void writeTempRows(Database& db, const TempHeader& t, const tp::DataPacket& lines)
{
    GoodsCache goods(db);
    const QString made = clock::now();
    for (int r = 0; r < lines.rowCount(); ++r) {
        const Row l(lines, r);
        const QString pid = l.text("P_ID");
        const Goods* g = goods.find(pid);
        QString unit = l.has("T_P_Unit") ? l.text("T_P_Unit") : l.text("P_Unit");
        if (unit.isEmpty() && g) unit = g->unit;
        db.exec(QStringLiteral("insert into TempSheet (id, zt, SaveZT, Provide_id, Provide_Name, W_Name, W_Name1, Date_Time, "
                               "Personnel_Name, Settlement, U_Name, Chain_ID, JhRQ, Temp_DateTime, yfje, dj_bz, InvoiceNO, P_ID, dj, "
                               "sl, dzl, bz, ch, ys, pz, T_P_Unit, T_P_Tm, Useful_Life, DD_ID) "
                               "values (?, ?, 0, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, '', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, '', ?)"),
                {t.id, t.zt, t.party, t.partyName, t.w, t.w1, t.date, t.handler, t.settlement, t.user, t.chain, t.jhrq, made,
                 bindMoney(t.deposit), t.remark, pid, bindMoney(l.money("dj")), l.number("sl"),
                 l.isNull("dzl") ? 1.0 : l.number("dzl", 1.0), l.text("bz"), l.text("ch"), l.text("ys"), l.text("pz"), unit,
                 g ? g->barcode : QString(), t.ddId});
    }
}

TempHeader headerOf(const Row& h, int zt)
{
    TempHeader t;
    t.zt = zt;
    t.party = h.text("Ghs_id");
    t.partyName = h.text("Ghs_Name");
    t.date = h.text("rq");
    requireShopDate(t.date, QStringLiteral("单据日期"), true);
    t.w = h.text("ckmc");
    t.w1 = h.text("W_Name1");
    t.handler = h.text("ygmc");
    t.settlement = h.text("fkfs");
    t.remark = h.text("bz");
    t.user = h.text("U_name");
    t.chain = h.text("Chain_ID");
    t.ddId = h.text("DD_ID");
    return t;
}

// The rows of old_id that a new save may replace: its own kind, still open (rejected too for a
// waiting transfer). Deletes them and answers true.
bool replaceOpen(Database& db, const QString& oldId, int zt)
{
    if (oldId.isEmpty()) return false;
    QSqlQuery d = db.exec(QStringLiteral("delete from TempSheet where id = ? and zt = ? and SaveZT in (%1)")
                              .arg(zt == 78 ? QStringLiteral("0, 2") : QStringLiteral("0")),
                          {oldId, zt});
    return d.numRowsAffected() > 0;
}

tp::Value saveTempDj(Call& c)
{
    Database& db = c.db();
    const Row h = singleHeaderRow(c.packet("v2"));
    const int zt = int(h.integer("zt"));
    QString prefix;
    switch (zt) {
    case 2: case 3: case 4: case 5: prefix = QStringLiteral("LD"); break;
    case 41: prefix = QStringLiteral("GD"); break;
    case 78: prefix = QStringLiteral("DS"); break;
    default: refuse(QStringLiteral("临时单据类型[%1]不正确！").arg(zt));
    }
    TempHeader t = headerOf(h, zt);
    // the register lists purchase documents only with a supplier
    if ((zt == 2 || zt == 3) && t.party.isEmpty()) t.party = defaultSupplier(db);
    const QString oldId = h.text("old_id");
    // an open document is replaced under its number; a retired or unknown one leaves a new document
    t.id = replaceOpen(db, oldId, zt) ? oldId : nextNumber(db, prefix);
    writeTempRows(db, t, c.packet("v1"));
    c.setMessage(QString());
    return qint32(0);
}

// An order keeps a posting key like a posted document: saved again after a lost answer, it answers
// the first number instead of leaving a second order.
tp::Value saveOrder(Call& c, int zt, const QString& prefix, const QString& soldText)
{
    return runPosting(c, "v2", [&](PostingScope& s) {
        Database& db = s.db;
        const Row& h = s.header;
        TempHeader t = headerOf(h, zt);
        // the order forms ask for lines, the party and the warehouse before they save
        {
            GoodsCache goods(db);
            const std::vector<DocLine> lines = readLines(c.packet("v1"));
            requireLines(lines);
            requirePriceAndRate(lines, goods);
        }
        requireParty(t.party, zt == 44 ? Side::Customer : Side::Supplier);
        requireWarehouse(db, t.w);
        t.ddId.clear();
        t.jhrq = h.text("JhRQ");
        requireDate(t.jhrq, QStringLiteral("交货日期"), true);
        t.deposit = h.money("yfje");
        const QString oldId = h.text("old_id");
        if (!oldId.isEmpty()) {
            const bool other = db.scalar(QStringLiteral("select count(*) from TempSheet where id = ? and zt = ? and SaveZT <> 0"),
                                         {oldId, zt}).toInt() > 0;
            if (other || isRetired(db, oldId)) refuse(soldText);
        }
        t.id = replaceOpen(db, oldId, zt) ? oldId : nextNumber(db, prefix);
        s.adopt(t.id);
        writeTempRows(db, t, c.packet("v1"));
    });
}

tp::Value saveXsdd(Call& c) { return saveOrder(c, 44, QStringLiteral("XD"), QStringLiteral("该订单已经销售，不能再修改了！")); }
tp::Value saveCgdd(Call& c) { return saveOrder(c, 22, QStringLiteral("CD"), QStringLiteral("该订单已经入库，不能再修改了！")); }

// A stocktaking sheet saved unposted: replaces the earlier saved rows of the same sheet number.
tp::Value updateKcpdTemp(Call& c)
{
    Database& db = c.db();
    const Row h = singleHeaderRow(c.packet("v2"));
    const tp::DataPacket& lp = c.packet("v1");
    const QString pd = h.text("pd_id");
    if (pd.isEmpty()) refuse(QStringLiteral("请先新建盘点单！"));
    // a sheet posted meanwhile (another workstation) is not saved back to be posted twice
    if (isRetired(db, pd)) refuse(QStringLiteral("单据[%1]已经过账，不能重复过账！").arg(pd));
    db.exec(QStringLiteral("delete from StockPD where PD_ID = ? and PDZT = 0"), {pd});
    const QString t = clock::now();
    for (int r = 0; r < lp.rowCount(); ++r) {
        const Row l(lp, r);
        db.exec(QStringLiteral("insert into StockPD (PD_ID, PDZT, Date_Time, W_Name, U_Name, Personnel_Name, Chain_ID, P_ID, Part_SL, "
                               "Part_cb, pd_sl, zt, ch) values (?, 0, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                {pd, t, h.text("w_name"), h.text("U_name"), h.text("Personnel_Name"), h.text("Chain_ID"), l.text("spid"),
                 l.number("kcsl"), bindMoney(l.money("dj")), l.number("pdsl"), l.flag("zt") ? 1 : 0, l.text("ch")});
    }
    c.setMessage(QString());
    return qint32(0);
}

} // namespace

void registerTempPostings(MethodRegistry& r)
{
    r.add("Save_Temp_Dj", saveTempDj, Tx::Write);
    r.add("Save_Xsdd", saveXsdd, Tx::Write);
    r.add("Save_cgdd", saveCgdd, Tx::Write);
    r.add("Update_Kcpd_Temp", updateKcpdTemp, Tx::Write);
}

} // namespace srv
