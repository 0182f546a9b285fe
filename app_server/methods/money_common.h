#pragma once
// Small pieces shared by the member, money and initialisation methods: settlement methods by name,
// operator branches, the operation log.
#include "app_server/Call.h"
#include "app_server/db/Database.h"
#include "app_server/methods/Cells.h"
#include "protocol/DataPacket.h"

namespace srv::mm {

// Packet cells are read the one way of Cells.h.
using cells::carried;
using cells::flag;
using cells::integer;
using cells::money;
using cells::number;
using cells::text;
using cells::entryAmount;
// The one row of a record packet; refuses an empty packet with "<what>为空！".
void needRecord(const tp::DataPacket& p, const QString& what);

// ---- numbers and names ----------------------------------------------------------------------------

// Document numbers ("CZ", "CR", "ZZ", "QC", "JZ" + yyyymmdd + sequence) come from
// ledger::nextNumber, the one counter every posting shares.

// The stored name of a settlement method, '' when there is none. Packets carry some names cut to
// 20 characters: a 20-character name also matches the one method whose name begins with it.
QString settlementName(Database& db, const QString& name);

// The operator's branch code and name from Users ('' when unknown).
QString branchIdOf(Database& db, const QString& user);
QString branchNameOf(Database& db, const QString& user);

// One operation-log row at server time.
void writeLog(Database& db, const QString& user, const QString& content);

} // namespace srv::mm

namespace srv {
class MethodRegistry;
// The families registered by registerMemberMoneyRepairMethods.
void registerMemberMethods(MethodRegistry& r);
void registerMoneyMethods(MethodRegistry& r);
void registerInitMethods(MethodRegistry& r);
} // namespace srv
