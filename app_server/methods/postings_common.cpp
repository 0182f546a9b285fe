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

} // namespace srv
