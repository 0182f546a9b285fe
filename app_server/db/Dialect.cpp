/*
 * Gives a column's SQL type: shared names are written here, while identity, float and blob come
 * from the engine's own overrides.
 */
#include "Dialect.h"

namespace srv {

QString Dialect::columnType(const ColumnDef& c) const
{
    switch (c.type) {
    case ColType::Text:
    case ColType::Memo:
    case ColType::Date:
    // Dates are stored as text on both engines.
    case ColType::DateTime: return QStringLiteral("text");
    case ColType::Integer: return QStringLiteral("integer");
    case ColType::Identity: return integerType();
    case ColType::Money: return QStringLiteral("NUMERIC(19,4)");
    case ColType::Float: return floatType();
    case ColType::Flag: return QStringLiteral("smallint");
    case ColType::Blob: return blobType();
    }
    return QStringLiteral("text");
}

} // namespace srv
