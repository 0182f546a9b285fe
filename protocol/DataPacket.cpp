#include "DataPacket.h"
#include <QDateTime>

namespace tp {

static const char* const kTypeNames[] = {"string", "memo", "integer", "largeint", "boolean",
                                         "currency", "float", "date", "datetime", "blob"};

QString fieldTypeName(FieldType t) { return QString::fromLatin1(kTypeNames[int(t)]); }

bool fieldTypeFromName(const QString& name, FieldType* out)
{
    for (int i = 0; i < 10; ++i)
        if (name == QLatin1String(kTypeNames[i])) { *out = FieldType(i); return true; }
    return false;
}

int DataPacket::indexOf(const QString& name) const
{
    for (int i = 0; i < fields.size(); ++i)
        if (fields[i].name.compare(name, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

QVariant DataPacket::value(int row, const QString& field) const
{
    const int c = indexOf(field);
    if (c < 0 || row < 0 || row >= rowCount()) return {};
    return cell(row, c);
}

void DataPacket::appendRow(const QList<QVariant>& row)
{
    const qsizetype n = fields.size();
    for (qsizetype i = 0; i < n; ++i) m_cells.append(i < row.size() ? row[i] : QVariant());
}

bool DataPacket::normalizeCell(FieldType t, QVariant& v)
{
    if (!v.isValid() || v.isNull()) { v = QVariant(); return true; }
    const int id = v.metaType().id();
    switch (t) {
    case FieldType::String:
    case FieldType::Memo:
        if (id == QMetaType::QString) return true;
        if (id == qMetaTypeId<Currency>()) { v = v.value<Currency>().toString(4); return true; }
        v = v.toString();
        return true;
    case FieldType::Date:
    case FieldType::DateTime:
        if (id == QMetaType::QDate) { v = v.toDate().toString(QStringLiteral("yyyy-MM-dd")); return true; }
        if (id == QMetaType::QDateTime) {
            v = v.toDateTime().toString(t == FieldType::Date ? QStringLiteral("yyyy-MM-dd") : QStringLiteral("yyyy-MM-dd hh:mm:ss"));
            return true;
        }
        v = v.toString();
        return true;
    case FieldType::Integer:
    case FieldType::LargeInt: {
        if (id == QMetaType::LongLong) return true;
        if (id == qMetaTypeId<Currency>()) { v = qint64(v.value<Currency>().rounded(0).raw() / Currency::Scale); return true; }
        bool ok = false;
        qint64 x = v.toLongLong(&ok);
        if (!ok) { double d = v.toDouble(&ok); if (ok) x = qint64(d); }
        if (!ok) return false;
        v = x;
        return true;
    }
    case FieldType::Boolean:
        if (id == QMetaType::Bool) return true;
        if (id == QMetaType::QString) {
            const QString s = v.toString().trimmed().toLower();
            v = !(s.isEmpty() || s == u"0" || s == u"false");
            return true;
        }
        v = v.toDouble() != 0.0;
        return true;
    case FieldType::Currency: {
        if (id == qMetaTypeId<Currency>()) return true;
        if (id == QMetaType::Double || id == QMetaType::Float) { v = QVariant::fromValue(Currency::fromDouble(v.toDouble())); return true; }
        if (id == QMetaType::LongLong || id == QMetaType::Int || id == QMetaType::UInt || id == QMetaType::ULongLong) {
            v = QVariant::fromValue(Currency::fromInt(v.toLongLong()));
            return true;
        }
        if (id == QMetaType::Bool) { v = QVariant::fromValue(Currency::fromInt(v.toBool() ? 1 : 0)); return true; }
        auto c = Currency::parse(v.toString());
        if (!c) {
            if (v.toString().trimmed().isEmpty()) { v = QVariant(); return true; }
            return false;
        }
        v = QVariant::fromValue(*c);
        return true;
    }
    case FieldType::Float: {
        if (id == QMetaType::Double) return true;
        if (id == qMetaTypeId<Currency>()) { v = v.value<Currency>().toDouble(); return true; }
        bool ok = false;
        double d = v.toDouble(&ok);
        if (!ok) {
            if (v.toString().trimmed().isEmpty()) { v = QVariant(); return true; }
            return false;
        }
        v = d;
        return true;
    }
    case FieldType::Blob:
        if (id == QMetaType::QByteArray) return true;
        v = v.toString().toUtf8();
        return true;
    }
    return false;
}

} // namespace tp
