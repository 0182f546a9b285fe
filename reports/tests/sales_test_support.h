#pragma once
// The sales reports' ledger on the report tests' shop: goods bought in, back-office sales and a
// return to two customers under the handler 李四, and terminal sales (with or without a member and
// handler) posted through the till's server method.
#include "reports_test_support.h"

namespace salestest {

using reporttest::Line;
using tp::doc::DocKind;

class SalesShop : public reporttest::Shop {
protected:
    void seed() override
    {
        Shop::seed();
        ts->exec("insert into CustomerBasic (C_ID, C_Name, C_Money, xszk, C_Stop) values ('K002', '客户二', 0, 1, 0)");
        ts->exec("insert into Member (M_ID, M_Name, M_Type, M_Integral, M_Money, M_Consume, M_State, zdsj, BirState, M_Birthday) "
                 "values ('M001', '王五', '普通', 0, 0, 0, 0, 1, 0, '01-01')");
    }
    static QString today() { return QDate::currentDate().toString("yyyy-MM-dd"); }

    // A terminal sale in 总仓 paid in cash, as the till sends it: the member (empty for a walk-in)
    // and the handler; dated `when`, by the cashier `op` (its name and branch). The receipt number.
    QString till(const QString& member, const QString& handler, std::initializer_list<Line> lines, const QString& when,
                 const tp::doc::Operator& op = poster())
    {
        shelltest::TillSale sale;
        sale.member = member;
        if (!member.isEmpty()) sale.memberName = one(QStringLiteral("select M_Name from Member where M_ID='%1'").arg(member)).toString();
        sale.warehouse = QStringLiteral("总仓");
        sale.handler = handler;
        sale.when = when;
        QString msg, djid;
        EXPECT_EQ(shelltest::postTillSale(*ts, sale, lines, op, msg, djid), 0) << msg.toStdString();
        EXPECT_TRUE(djid.startsWith("LS")) << djid.toStdString();
        return djid;
    }
};

} // namespace salestest
