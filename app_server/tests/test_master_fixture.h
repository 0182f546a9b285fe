#pragma once
// Helpers of the master-data tests: record packets built from (field, value) cells, values read
// back, and a fixture that logs the administrator in on a fresh test server per engine.
#include "support/TestServer.h"
#include <gtest/gtest.h>
#include <memory>

namespace mastertest {

using testkit::TestServer;
using Cell = QPair<QString, QVariant>;

inline QVariant cur(double v) { return QVariant::fromValue(tp::Currency::fromDouble(v)); }

inline tp::FieldType typeOf(const QVariant& v)
{
    if (!v.isValid()) return tp::FieldType::String;
    if (v.metaType().id() == qMetaTypeId<tp::Currency>()) return tp::FieldType::Currency;
    switch (v.metaType().id()) {
    case QMetaType::Bool: return tp::FieldType::Boolean;
    case QMetaType::Int:
    case QMetaType::LongLong: return tp::FieldType::Integer;
    case QMetaType::Double: return tp::FieldType::Float;
    case QMetaType::QByteArray: return tp::FieldType::Blob;
    default: return tp::FieldType::String;
    }
}

// A packet whose fields are those of the first row, typed by the first non-null value.
inline tp::OleVariant rows(const QList<QList<Cell>>& rs, const QStringList& fieldsWhenEmpty = {})
{
    tp::DataPacket p;
    if (rs.isEmpty()) {
        for (const QString& f : fieldsWhenEmpty) p.fields.append({f, tp::FieldType::String, 50});
        return p;
    }
    for (int i = 0; i < rs[0].size(); ++i) {
        tp::FieldType t = tp::FieldType::String;
        for (const auto& r : rs)
            if (r[i].second.isValid()) { t = typeOf(r[i].second); break; }
        p.fields.append({rs[0][i].first, t, t == tp::FieldType::String ? 200 : 0});
    }
    for (const auto& r : rs) {
        QList<QVariant> cells;
        for (const Cell& c : r) {
            QVariant v = c.second;
            if (v.metaType().id() == QMetaType::Int) v = qint64(v.toInt());
            cells << v;
        }
        p.appendRow(cells);
    }
    return p;
}
inline tp::OleVariant rec(const QList<Cell>& cells) { return rows({cells}); }

inline double num(const QVariant& v)
{
    if (v.metaType().id() == qMetaTypeId<tp::Currency>()) return v.value<tp::Currency>().toDouble();
    return v.toDouble();
}

inline qint64 count(TestServer& ts, const QString& sql) { return ts.query(sql).cell(0, 0).toLongLong(); }

// The cells with `field` set to v (appended when missing) / without `field`.
inline QList<Cell> with(QList<Cell> g, const QString& field, const QVariant& v)
{
    for (Cell& c : g)
        if (c.first == field) { c.second = v; return g; }
    g.append({field, v});
    return g;
}
inline QList<Cell> without(QList<Cell> g, const QString& field)
{
    g.removeIf([&](const Cell& c) { return c.first == field; });
    return g;
}

// A method's status and message.
struct Answer {
    int rc;
    QString msg;
};

// One test server per engine with the administrator logged in.
class MasterTest : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override { ts = std::make_unique<TestServer>(GetParam()); ts->loginAdmin(); }
    TServerMethods1Client& p() { return ts->proxy(); }
    const QString& acc() { return ts->account(); }
    std::unique_ptr<TestServer> ts;
};

} // namespace mastertest
