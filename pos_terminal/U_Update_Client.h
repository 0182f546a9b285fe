#pragma once
// The download of server tables into the local file, so the terminal can sell off-line: each copy
// table is made to fit the server's fields and replaced whole in one local transaction (an error
// leaves the old copy), then the in-stock serial units. Stock, members and serial units are not
// replaced while sales made on them wait for upload.
#include "protocol/DataPacket.h"
#include <QString>
#include <QVariantList>

class QPlainTextEdit;
class QProgressBar;

namespace pos {

class LocalDb;
class TForm1;

// The groups of tables to download.
struct TUpdate_Client {
    bool spxx = false; // goods
    bool kcsl = false; // stock quantities
    bool hyxx = false; // members
    bool czy = false;  // operators
    bool ckxx = false; // warehouses
    bool hylx = false; // member types
};

// The local column type of a server field.
QString Get_FieldStr(const tp::FieldDef& field);
// "name type, name type, ..." of the dataset's fields.
QString Get_TableFields(const tp::DataPacket& ds);
// The field names separated by commas.
QString Get_FieldsName(const tp::DataPacket& ds);
// The values of a row as they are stored: texts ('' for null), numbers (0 for null), flags -1 or 0,
// dates as their text; operator and member passwords only as salted hashes.
QVariantList Get_FieldsValue(const tp::DataPacket& ds, int row, const QString& table = {});
// A server field name that may stand in SQL text as it is.
bool isPlainIdentifier(const QString& name);

// Opens the download's own connection to the local file; logs the outcome.
bool Open_Client_Data(LocalDb& db, QPlainTextEdit* log);
// The numbered schema upgrade of the local file, then its log line.
void Update_Client_Database(const LocalDb& db, QPlainTextEdit* log);
// One query on the server whatever the network mode; false without a message.
bool Update_Select_SQL(const QString& sql, tp::DataPacket& out);
// Fits the local table to the server's fields and replaces its rows, all in one transaction.
bool Update_Table(const LocalDb& db, QPlainTextEdit* log, const QString& table, const tp::DataPacket& ds);
// Refreshes one copy table from the server.
bool Update_ServerToClient(const LocalDb& db, QPlainTextEdit* log, const QString& table);
// Replaces the copied serial units; the rows of sales made off-line stay.
bool Update_StockChange(const LocalDb& db, QPlainTextEdit* log);

// The operators' password hashes of the local copy, from the server (Get_PosCzy: only to a
// terminal operator logged in there). False, leaving the copy as it is, when the server refuses.
bool Update_CzyPass(const LocalDb& db);
// The same for the members' consumption-password hashes (Get_PosHy).
bool Update_HyPass(const LocalDb& db);
// After an on-line log-in: the operators' and members' hashes into the local copy when this
// terminal has one, so the operators can log in and members be checked off-line later. Shows nothing.
void Store_CzyPass();

// The download. True when every chosen table was refreshed; false when the server (off-line
// start) or the local file was out of reach, any table failed (its old copy stays), or it was
// cancelled or held back because sales wait for upload.
bool Update_Client(const TUpdate_Client& groups, QPlainTextEdit* log, QProgressBar* bar, TForm1* form);
bool downloadRunning();

} // namespace pos
