#pragma once
// Small pieces shared by the member, money and initialisation methods: the server's clock, packet
// cells read by name, document numbers, settlement methods by name, operator rights.
#include "app_server/Call.h"
#include "app_server/db/Database.h"
#include "protocol/DataPacket.h"

namespace srv::mm {

QString now();   // "yyyy-mm-dd hh:mm:ss", server time
QString today(); // "yyyy-mm-dd"

// ---- packet cells (fields by name, case-insensitive) --------------------------------------------

bool carried(const tp::DataPacket& p, int row, const char* field); // field present and not null
QString text(const tp::DataPacket& p, int row, const char* field); // '' when not carried
bool flag(const tp::DataPacket& p, int row, const char* field);    // false when not carried
qint64 integer(const tp::DataPacket& p, int row, const char* field, qint64 dflt = 0);
double number(const tp::DataPacket& p, int row, const char* field, double dflt = 0);
tp::Currency amount(const tp::DataPacket& p, int row, const char* field); // 0 when not carried
// The one row of a record packet; refuses an empty packet with "<what>为空！".
void needRecord(const tp::DataPacket& p, const QString& what);

tp::Currency moneyOf(const QVariant& dbValue);

// ---- numbers and names ----------------------------------------------------------------------------

// Document numbers ("CZ", "CR", "ZZ", "QC", "JZ" + yyyymmdd + sequence) come from
// ledger::nextNumber, the one counter every posting shares.

// The stored name of a settlement method, '' when there is none. Packets carry some names cut to
// 20 characters: a 20-character name also matches the one method whose name begins with it.
QString settlementName(Database& db, const QString& name);

// The operator's branch code and name from Users ('' when unknown).
QString branchIdOf(Database& db, const QString& user);
QString branchNameOf(Database& db, const QString& user);

// Back-office right `item` (1-based) of the rights column `group` (e.g. "U_Setup"): "admin" holds
// every right; otherwise only '0' at that position refuses, a position past the end grants.
bool hasRight(Database& db, const QString& user, const char* group, int item);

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
