#include "postings_common.h"
#include "money_common.h"

namespace srv {

void takePartyHeader(ledger::Posting& p, ledger::PostingScope& s, const QString& prefix, ledger::Side side)
{
    const Row& h = s.header;
    p.dwId = h.text("ghs_id");
    if (!p.dwId.isEmpty() && !ledger::partyExists(p.db, side, p.dwId))
        refuse((side == ledger::Side::Customer ? QStringLiteral("客户[%1]不存在！") : QStringLiteral("供货商[%1]不存在！")).arg(p.dwId));
    const QString fkfs = h.text("fkfs");
    p.settlement = mm::settlementName(p.db, fkfs);
    if (!fkfs.isEmpty() && p.settlement.isEmpty()) refuse(QStringLiteral("结算方式[%1]不存在！").arg(fkfs));
    for (const char* f : {"ckmc", "ckmc_s", "ckmc_t"}) {
        const QString w = h.text(f);
        if (!w.isEmpty() && !ledger::warehouseExists(p.db, w)) refuse(QStringLiteral("仓库[%1]不存在！").arg(w));
    }
    p.dateTime = ledger::normaliseDate(h.text("rq"));
    p.dwName = h.text("Ghs_Name");
    p.user = h.text("U_name");
    p.handler = h.text("ygmc");
    p.invoiceNo = h.text("InvoiceNO");
    p.chain = h.text("Chain_ID");
    p.id = s.number(prefix);
}

ledger::PartyHead headOf(const ledger::Posting& p, const Row& h, ledger::Side side, int djZt, const QString& sm, int sign)
{
    ledger::PartyHead s;
    s.side = side;
    s.id = p.id;
    s.djZt = djZt;
    s.dateTime = p.dateTime;
    s.partyId = p.dwId;
    s.partyName = p.dwName;
    s.wName = h.text("ckmc");
    s.handler = p.handler;
    s.settlement = p.settlement;
    s.bz = h.text("bz");
    s.user = p.user;
    s.chain = p.chain;
    s.invoiceNo = p.invoiceNo;
    const tp::Currency due = h.money("yfje"), paid = h.money("sfje"), disc = h.money("yhje");
    s.dueJe = sign > 0 ? due : -due;
    s.paidJe = sign > 0 ? paid : -paid;
    s.yhJe = sign > 0 ? disc : -disc;
    s.paid = s.paidJe;
    s.yh = s.yhJe;
    if (side == ledger::Side::Customer) s.xsCb = p.xsCb;
    s.sm = sm;
    return s;
}

void ownAllocation(Database& db, const ledger::PartyHead& s, int zt)
{
    if (s.paidJe.isZero() && s.yhJe.isZero()) return;
    ledger::insertAllocation(db, s.side, s.id, s.id, s.dateTime, s.paidJe, s.yhJe, s.settlement, zt);
}

} // namespace srv
