// Document postings, temporary documents, reverse postings and payments. The bookkeeping they share
// is in ledger/ (Ledger.h: stock, lots, balances, numbers; Posting.h: one posting's rows).
#include "app_server/Call.h"
#include "PostingFrame.h"

namespace srv {

void registerPostingMethods(MethodRegistry& r)
{
    registerSalesPostings(r);
    registerPurchasePostings(r);
    registerStockPostings(r);
    registerTempPostings(r);
    registerReversePostings(r);
    registerPaymentPostings(r);
}

} // namespace srv
