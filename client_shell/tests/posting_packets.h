#pragma once
// Shared by the form tests that post their ledger through the server's own methods before the
// client starts: the packets the document forms, the stock transfer and the till send, built as
// they build them. Each post gives the server's status, its message and the document number.
#include "client_shell/documents/DocumentPackets.h"
#include "protocol/Currency.h"
#include "server_access/ClientDataSet.h"
#include "server_access/pCCU.h"
#include "support/TestServer.h"

#include <QDateTime>
#include <QUuid>
#include <initializer_list>
#include <vector>

namespace shelltest {

// A document line: the goods, its serial (empty for quantity goods), the price and the quantity.
struct Line {
    const char* pid;
    const char* ch;
    double dj, sl;
};

// A money value as the packets carry it.
inline QVariant money(double v) { return QVariant::fromValue(tp::Currency::fromDouble(v)); }

// A packet of one row as a dialog sends it: its fields declared, texts empty, then the values.
using Values = std::initializer_list<std::pair<const char*, QVariant>>;
inline tp::OleVariant packet(const QList<tp::FieldDef>& fields, Values values)
{
    tp::ClientDataSet cds;
    tp::doc::declare(cds, fields);
    cds.Append();
    for (int f = 0; f < cds.FieldCount(); ++f)
        if (cds.Fields(f).DataType() == tp::FieldType::String) cds.Fields(f).setAsString(QString());
    for (const auto& [name, v] : values) cds.FieldByName(QString::fromLatin1(name)).setValue(v);
    cds.Post();
    return cds.Data();
}

// A fresh posting key, as a form makes one per document.
inline QString postingKey() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

// The line packet of a document: the lines at dzl 1, as the document forms send them. Their total.
inline double lineRows(tp::ClientDataSet& rows, const std::vector<Line>& lines)
{
    tp::doc::declare(rows, tp::doc::lineFields());
    double sum = 0;
    for (const Line& l : lines) {
        rows.Append();
        rows.FieldByName("P_ID").setAsString(QString::fromUtf8(l.pid));
        rows.FieldByName("ch").setAsString(QString::fromUtf8(l.ch));
        rows.FieldByName("dj").setAsFloat(l.dj);
        rows.FieldByName("sl").setAsFloat(l.sl);
        rows.FieldByName("dzl").setAsFloat(1);
        rows.FieldByName("zje").setAsFloat(l.dj * l.sl);
        rows.FieldByName("Kc_SP").setAsInteger(0);
        rows.Post();
        sum += l.dj * l.sl;
    }
    return sum;
}

// A purchase receipt, purchase return, sale, sales return, loss or gain with the header given, by
// the operator given.
inline int postDocument(testkit::TestServer& ts, tp::doc::DocKind kind, const tp::doc::DocHeader& h, const std::vector<Line>& lines,
                        const tp::doc::Operator& op, QString& msg, QString& djid)
{
    using tp::doc::DocKind;
    tp::ClientDataSet rows, head;
    lineRows(rows, lines);
    InsertData(2, kind, h, head, rows, op);
    auto& p = ts.proxy();
    const tp::OleVariant v1(rows.ToPacket()), v2(head.ToPacket());
    switch (kind) {
    case DocKind::Purchase: return p.Save_cgjh(ts.account(), msg, djid, v1, v2);
    case DocKind::PurchaseReturn: return p.Save_cgth(ts.account(), msg, djid, v1, v2);
    case DocKind::Sale: return p.Save_PfXs(ts.account(), msg, djid, v1, v2);
    case DocKind::Return: return p.Save_XsTh(ts.account(), msg, djid, v1, v2);
    case DocKind::Loss: return p.Save_KcBs(ts.account(), msg, djid, v1, v2);
    case DocKind::Gain: return p.Save_KcBy(ts.account(), msg, djid, v1, v2);
    default: break;
    }
    msg = QStringLiteral("no posting method for this kind");
    return -1;
}

// A stock transfer from h.warehouse to h.tail.
inline int postTransfer(testkit::TestServer& ts, const tp::doc::StockHeader& h, std::initializer_list<Line> lines,
                        const tp::doc::Operator& op, QString& msg, QString& djid)
{
    tp::ClientDataSet rows, head;
    lineRows(rows, lines);
    buildStockHeader(h, head, QStringLiteral("ckmc1"), op);
    return ts.proxy().Save_KcDb(ts.account(), msg, djid, tp::OleVariant(rows.ToPacket()), tp::OleVariant(head.ToPacket()));
}

// A sale at the till: the member (empty for a walk-in), the warehouse, the handler, when it was
// made ("yyyy-MM-dd HH:mm:ss") and the tenders; cash below 0 pays the whole amount in cash.
struct TillSale {
    QString member, memberName;
    QString warehouse, handler, when;
    double cash = -1, stored = 0, wechat = 0;
};

// The sale as the till sends it, by the cashier given.
inline int postTillSale(testkit::TestServer& ts, const TillSale& s, std::initializer_list<Line> lines, const tp::doc::Operator& op,
                        QString& msg, QString& djid)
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
    head.FieldByName("ghs_id").setAsString(s.member);
    head.FieldByName("ghs_Name").setAsString(s.memberName);
    head.FieldByName("rq").setAsString(s.when);
    head.FieldByName("ckmc").setAsString(s.warehouse);
    head.FieldByName("ygmc").setAsString(s.handler);
    head.FieldByName("U_name").setAsString(op.name);
    head.FieldByName("Chain_ID").setAsString(op.chainId);
    head.FieldByName("u_id").setAsString(op.id);
    head.FieldByName("fkfs").setAsString(QStringLiteral("现金"));
    head.FieldByName("Client_Key").setAsString(postingKey());
    head.FieldByName("xj").setAsFloat(s.cash < 0 ? due : s.cash);
    head.FieldByName("czk").setAsFloat(s.stored);
    head.FieldByName("wx").setAsFloat(s.wechat);
    for (const char* f : {"yfje", "sfje"}) head.FieldByName(f).setAsFloat(due);
    head.Post();
    return ts.proxy().Save_HyXs(ts.account(), msg, djid, tp::OleVariant(rows.ToPacket()), tp::OleVariant(head.ToPacket()));
}

} // namespace shelltest
