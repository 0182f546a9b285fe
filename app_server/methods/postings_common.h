#pragma once
// What the sales and purchase postings share beyond Posting.h.
#include "ledger/Posting.h"

namespace srv {

// The header values of a document made out to a party (ghs_id, Ghs_Name, U_name, ygmc, fkfs,
// InvoiceNO, Chain_ID, rq normalised) into p, and the document's number with `prefix`.
void takePartyHeader(ledger::Posting& p, const ledger::Row& h, const QString& prefix);

} // namespace srv
