#pragma once
// The balance of a settlement method (a cash or bank account). Settlement.dqje is a cache of
//   S_Money
//   + Σ Xj_Yh_jl.je                      (deposits +, withdrawals −, both halves of transfers)
//   − Σ PJ_RK.SF                         (money paid on the purchase side)
//   + Σ PJ_CK.SS                         (money received on the sales side)
//   + Σ Fy_Sr_jl.je of zt 1 − of zt 0    (other income, expenses)
//   + Σ M_Money.M_M_Money                (money paid in by top-ups; the bonus is no money)
//   + Σ Wxjl.Wxjl_Qj_je of settled repairs (Wxjl_Khwxzt 3) into Wxjl_Qj_Fkfs
// over all dates. Every method that writes one of these rows calls recomputeBalance for each
// account it touched, inside its own transaction, and stamps the row it wrote with the result
// (the dqje of a money row is the balance right after it was written).
#include "app_server/db/Database.h"
#include "protocol/Currency.h"
#include <QStringList>

namespace srv::money {

// The balance from the rows that make it up, without storing it; 0 for an unknown method.
tp::Currency balanceFromSources(Database& db, const QString& settlement);

// Recomputes and stores Settlement.dqje of one method and gives it back; an empty or unknown name
// stores nothing and gives 0.
tp::Currency recomputeBalance(Database& db, const QString& settlement);

// The same for several methods (each once; empty names skipped).
void recomputeBalances(Database& db, const QStringList& settlements);

// The same for every settlement method, in one statement.
void recomputeAllBalances(Database& db);

// The balance as one SQL expression over the Settlement row in scope (its columns written
// Settlement.<column>), for a statement that recomputes rows itself, e.g. a trigger body
//   update Settlement set dqje = <expression> where Settlement = OLD.Settlement
// It is the same in SQLite and PostgreSQL and takes no bindings.
const QString& balanceExpression();

} // namespace srv::money
