#pragma once
// Pinyin short codes of master records. The record dialogs send the short code empty (or not at
// all), yet every search tests it, so the server keeps it.
#include "app_server/db/Database.h"

namespace srv {

// Called after a record was saved. When the record's short code (`shortColumn`) is empty it becomes
// the pinyin short code of its name (`nameColumn`), cut to the column's size; a short code on file,
// typed by the operator or kept from before, stays as it is.
void fillShortCode(Database& db, const char* table, const char* keyColumn, const QString& key, const char* nameColumn,
                   const char* shortColumn);
// The short code fillShortCode gives a record of that name.
QString shortCodeOf(const char* table, const char* shortColumn, const QString& name);

} // namespace srv
