#pragma once
// Helpers of the member, money, pricing and initialisation tests: record packets, values read back,
// a second operator with a rights string.
#include "app_server/PasswordHash.h"
#include "support/TestServer.h"
#include <gtest/gtest.h>
#include <initializer_list>
#include <utility>

namespace mmtest {

// One-row packet from (field, value) pairs; the field type follows the value.
inline tp::DataPacket record(std::initializer_list<std::pair<const char*, QVariant>> cells)
{
    tp::DataPacket p;
    QList<QVariant> row;
    for (const auto& [name, v] : cells) {
        tp::FieldType t = tp::FieldType::String;
        if (v.metaType() == QMetaType::fromType<tp::Currency>()) t = tp::FieldType::Currency;
        else if (v.metaType().id() == QMetaType::Bool) t = tp::FieldType::Boolean;
        else if (v.metaType().id() == QMetaType::Int || v.metaType().id() == QMetaType::LongLong) t = tp::FieldType::Integer;
        else if (v.metaType().id() == QMetaType::Double) t = tp::FieldType::Float;
        p.fields.append({QString::fromLatin1(name), t, t == tp::FieldType::String ? 250 : 0}); // the widest text column of Member
        QVariant cell = v;
        if (t == tp::FieldType::Integer) cell = v.toLongLong();
        row.append(cell);
    }
    p.appendRow(row);
    return p;
}

inline QVariant money(const char* text) { return QVariant::fromValue(*tp::Currency::parse(QString::fromLatin1(text))); }
inline tp::Currency cur(const char* text) { return *tp::Currency::parse(QString::fromLatin1(text)); }

// The one value a query gives, as money / integer / text.
inline tp::Currency moneyAt(testkit::TestServer& ts, const QString& sql)
{
    const tp::DataPacket p = ts.query(sql);
    if (p.rowCount() < 1) { ADD_FAILURE() << "no row: " << sql.toStdString(); return {}; }
    const QVariant v = p.cell(0, 0);
    if (v.metaType() == QMetaType::fromType<tp::Currency>()) return v.value<tp::Currency>();
    if (v.metaType().id() == QMetaType::QString) return tp::Currency::parse(v.toString()).value_or(tp::Currency());
    return tp::Currency::fromDouble(v.toDouble());
}
inline qint64 intAt(testkit::TestServer& ts, const QString& sql)
{
    const tp::DataPacket p = ts.query(sql);
    if (p.rowCount() < 1) { ADD_FAILURE() << "no row: " << sql.toStdString(); return 0; }
    return qRound64(p.cell(0, 0).toDouble());
}
inline QString textAt(testkit::TestServer& ts, const QString& sql)
{
    const tp::DataPacket p = ts.query(sql);
    if (p.rowCount() < 1) { ADD_FAILURE() << "no row: " << sql.toStdString(); return {}; }
    return p.cell(0, 0).toString();
}

// An operator with back-office rights group 1 = `setupRights`, logged in through Yz_use + czydl
// on the test server's proxy.
inline void loginOperator(testkit::TestServer& ts, const QString& name, const QString& setupRights)
{
    const QString hash = srv::PasswordHash::make(QStringLiteral("pw-") + name, 1000);
    ts.exec(QStringLiteral("insert into Users (id, U_Name, U_Pass, U_Ht, U_Qt, U_Setup) values ('%1', '%2', '%3', 1, 1, '%4')")
                .arg(QStringLiteral("9") + name, name, hash, setupRights));
    QString msg;
    tp::OleVariant row;
    ASSERT_EQ(ts.proxy().Yz_use(ts.account(), name, QStringLiteral("pw-") + name, msg, row), 0) << msg.toStdString();
    ASSERT_EQ(ts.proxy().czydl(ts.account(), msg, name, QStringLiteral("tavrix-TEST"), 50), 0) << msg.toStdString();
}

} // namespace mmtest
