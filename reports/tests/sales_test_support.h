#pragma once
// The sales reports' ledger on the report tests' shop: goods bought in, back-office sales and a
// return to two customers under the handler 李四, and terminal sales (with or without a member and
// handler) posted through the till's server method.
#include "reports_test_support.h"
#include "../../app_server/tests/test_postings_fixture.h" // the till's line and header packets

namespace salestest {

using reporttest::Line;
using tp::doc::DocKind;

class SalesShop : public reporttest::Shop {
protected:
    void SetUp() override
    {
        Shop::SetUp();
        ts->exec("insert into CustomerBasic (C_ID, C_Name, C_Money, xszk, C_Stop) values ('K002', '客户二', 0, 1, 0)");
        ts->exec("insert into Member (M_ID, M_Name, M_Type, M_Integral, M_Money, M_Consume, M_State, zdsj, BirState, M_Birthday) "
                 "values ('M001', '王五', '普通', 0, 0, 0, 0, 1, 0, '01-01')");
    }
    static QString today() { return QDate::currentDate().toString("yyyy-MM-dd"); }

    // A terminal sale in 总仓 paid in cash: the member (empty for a walk-in) and the handler as the
    // till sends them; dated `when`. The receipt number.
    QString till(const QString& member, const QString& handler, std::initializer_list<Line> lines, const QString& when)
    {
        QList<QVariantMap> rows;
        double due = 0;
        for (const Line& l : lines) {
            rows.append(pt::tillLine(QString::fromUtf8(l.pid), QString::fromUtf8(l.ch), l.dj, l.sl));
            due += l.dj * l.sl;
        }
        QVariantMap more{{"rq", when}, {"ckmc", QStringLiteral("总仓")}, {"ygmc", handler}};
        if (!member.isEmpty())
            more["ghs_Name"] = one(QStringLiteral("select M_Name from Member where M_ID='%1'").arg(member)).toString();
        const QVariantMap head = pt::tillHead(member, {.xj = due}, more);
        QString msg, djid;
        const int status = ts->proxy().Save_HyXs(ts->account(), msg, djid, pt::ole(pt::packet(rows, pt::tillLine("P002", "", 1, 1))),
                                                 pt::ole(pt::packet({head})));
        EXPECT_EQ(status, 0) << msg.toStdString();
        EXPECT_TRUE(djid.startsWith("LS")) << djid.toStdString();
        return djid;
    }
};

} // namespace salestest
