#pragma once
// What the sales and purchase postings share beyond Posting.h.
#include "ledger/Posting.h"

namespace srv {

// The header values of a document made out to a party of `side` (ghs_id, Ghs_Name, U_name, ygmc,
// fkfs, InvoiceNO, Chain_ID, rq normalised) into p, and the document's number with `prefix`
// (taken by the scope, so the posting answers it).
// A party, settlement method or warehouse (ckmc, ckmc_s, ckmc_t) the header names but the account
// set does not know is refused with its name, before anything is written.
void takePartyHeader(ledger::Posting& p, ledger::PostingScope& s, const QString& prefix, ledger::Side side);

} // namespace srv
