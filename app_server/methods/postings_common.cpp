#include "postings_common.h"

namespace srv {

void takePartyHeader(ledger::Posting& p, const ledger::Row& h, const QString& prefix)
{
    p.dateTime = ledger::normaliseDate(h.text("rq"));
    p.dwId = h.text("ghs_id");
    p.dwName = h.text("Ghs_Name");
    p.user = h.text("U_name");
    p.handler = h.text("ygmc");
    p.settlement = h.text("fkfs");
    p.invoiceNo = h.text("InvoiceNO");
    p.chain = h.text("Chain_ID");
    p.id = ledger::nextNumber(p.db, prefix);
}

} // namespace srv
