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
        using tp::FieldType;
        tp::ClientDataSet rows, head;
        tp::doc::declare(rows, {{"P_id", FieldType::String, 50},   {"p_name", FieldType::String, 100}, {"T_P_Unit", FieldType::String, 20},
                                {"P_RetailPrice", FieldType::Currency}, {"DZL", FieldType::Float},   {"zhj", FieldType::Currency},
                                {"Part_SL", FieldType::Float},      {"sl", FieldType::Float},         {"zje", FieldType::Currency},
                                {"ch", FieldType::String, 50},      {"ys", FieldType::String, 20},    {"spbz", FieldType::String, 100},
                                {"bz", FieldType::String, 20},      {"kc_sp", FieldType::Integer},    {"sptj", FieldType::Boolean},
                                {"pz", FieldType::String, 50},      {"dj", FieldType::Currency},      {"P_Member_Price", FieldType::Currency},
                                {"p_jf_zt", FieldType::Boolean},    {"Part_Class_jf", FieldType::Integer}, {"p_jf", FieldType::Integer}});
        double due = 0;
        for (const Line& l : lines) {
            rows.Append();
            for (const char* f : {"P_RetailPrice", "zhj", "dj", "P_Member_Price"}) rows.FieldByName(f).setAsFloat(l.dj);
            rows.FieldByName("P_id").setAsString(QString::fromUtf8(l.pid));
            rows.FieldByName("ch").setAsString(QString::fromUtf8(l.ch));
            rows.FieldByName("DZL").setAsFloat(1);
            rows.FieldByName("Part_SL").setAsFloat(1);
            rows.FieldByName("sl").setAsFloat(l.sl);
            rows.FieldByName("zje").setAsFloat(l.dj * l.sl);
            rows.FieldByName("bz").setAsString(QStringLiteral("销售"));
            for (const char* f : {"kc_sp", "Part_Class_jf", "p_jf"}) rows.FieldByName(f).setAsInteger(0);
            for (const char* f : {"sptj", "p_jf_zt"}) rows.FieldByName(f).setAsBoolean(false);
            rows.Post();
            due += l.dj * l.sl;
        }
        QList<tp::FieldDef> hf;
        for (const char* f : {"ghs_id", "ghs_Name", "rq", "ckmc", "ygmc", "U_name", "Chain_ID", "u_id", "fkfs", "bz", "InvoiceNO",
                              "old_id", "ZfbWx_ID", "Client_Key"})
            hf.append({f, FieldType::String, 100});
        for (const char* f : {"xj", "czk", "xyk", "djq"}) hf.append({f, FieldType::Float});
        for (const char* f : {"jf", "yh", "yfje", "sfje", "M_T_Jf", "zl", "zfb", "wx", "qt1", "qt2"}) hf.append({f, FieldType::Currency});
        for (const char* f : {"zt", "bcjf"}) hf.append({f, FieldType::Integer});
        hf.append({"Print", FieldType::Boolean});
        tp::doc::declare(head, hf);
        head.Append();
        for (int f = 0; f < head.FieldCount(); ++f) {
            if (hf[f].type == FieldType::String) head.Fields(f).setAsString(QString());
            else if (hf[f].type == FieldType::Boolean) head.Fields(f).setAsBoolean(false);
            else head.Fields(f).setAsFloat(0);
        }
        head.FieldByName("ghs_id").setAsString(member);
        if (!member.isEmpty())
            head.FieldByName("ghs_Name").setAsString(one(QStringLiteral("select M_Name from Member where M_ID='%1'").arg(member)).toString());
        head.FieldByName("rq").setAsString(when);
        head.FieldByName("ckmc").setAsString(QStringLiteral("总仓"));
        head.FieldByName("ygmc").setAsString(handler);
        head.FieldByName("U_name").setAsString(op.name);
        head.FieldByName("Chain_ID").setAsString(op.chainId);
        head.FieldByName("u_id").setAsString(QStringLiteral("01"));
        head.FieldByName("fkfs").setAsString(QStringLiteral("现金"));
        for (const char* f : {"xj", "yfje", "sfje"}) head.FieldByName(f).setAsFloat(due);
        head.Post();
        QString msg, djid;
        const int status = ts->proxy().Save_HyXs(ts->account(), msg, djid, tp::OleVariant(rows.ToPacket()), tp::OleVariant(head.ToPacket()));
        EXPECT_EQ(status, 0) << msg.toStdString();
        EXPECT_TRUE(djid.startsWith("LS")) << djid.toStdString();
        return djid;
    }
};

} // namespace salestest
