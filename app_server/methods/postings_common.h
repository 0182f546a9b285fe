#pragma once
// What the sales and purchase postings share beyond Posting.h.
#include "PostingFrame.h"

namespace srv {

// The header values of a document made out to a party of `side` (ghs_id, Ghs_Name, U_name, ygmc,
// fkfs, InvoiceNO, Chain_ID, rq normalised) into p, and the document's number with `prefix`
// (taken by the scope, so the posting answers it).
// A party, settlement method or warehouse (ckmc, ckmc_s, ckmc_t) the header names but the account
// set does not know is refused with its name, before anything is written; so is a header without a
// party, one whose warehouse field is empty, money paid without a settlement method, and a date (rq,
// HK_Date_Time) that names no day.
void takePartyHeader(ledger::Posting& p, ledger::PostingScope& s, const QString& prefix, ledger::Side side);
// The same in two steps: made, it sends what it reads (and the number's step) ahead, to go with the
// next answer the posting waits for (Database::execLater); take() checks and fills as
// takePartyHeader does, refusing in the same words and order.
class PartyHeader {
public:
    PartyHeader(ledger::Posting& p, ledger::PostingScope& s, const QString& prefix, ledger::Side side);
    void take();

private:
    ledger::Posting& m_p;
    ledger::PostingScope& m_s;
    ledger::Side m_side;
    QVariantList m_binds; // party, settlement method, the three warehouse fields
    std::function<QString()> m_number;
    std::function<QSqlQuery()> m_checks;
};

// The head of a document of `side` posted from header h: the posting's header values, warehouse
// ckmc, remark bz, and yfje / sfje / yhje as owed, paid and discounted (negated for
// returns); the money paid is also what goes through the settlement method. Sales heads get the
// posting's cost of sales.
ledger::PartyHead headOf(const ledger::Posting& p, const Row& h, ledger::Side side, ledger::HeadKind kind, const QString& sm);
// The amount paid and the discount given at posting, as the document's own allocation.
void ownAllocation(Database& db, const ledger::PartyHead& head);

} // namespace srv
