/*
 * Turns a test's plain values into the calls a client form makes and reads the result back from
 * the tables. The line and header builders make name-value maps, packet() gives them typed fields,
 * and ole() wraps them for the proxy owned by the shop's TestServer. The posting helpers of Shop
 * fill an Answer with the status, message and document number, while the read-backs query the
 * tables, so a test can compare what was answered with what was stored. The seed statements insert
 * no stock rows, so goods have to be brought in, as the tests do with Save_cgjh, before they can
 * be sold.
 */
#pragma once
// A small shop for the posting tests: two warehouses, serial goods, quantity goods, a service, two
// customers and a supplier, written with plain statements; packet builders and the read-backs the
// forms' queries make.
#include "support/TestServer.h"
#include <QSet>
#include <QVariantMap>
#include <gtest/gtest.h>

namespace pt {

// Values of StockChange.zt that count as stock, kept as SQL text because inStock() and lots()
// splice it into their "zt in (...)" clause; both must use the same list or their answers would
// disagree.
inline const QString kInStock = QStringLiteral("1, 2, 5, 8, 10, 12, 16");

// Reads a cell as a number whatever type the engine or a builder gave it. An empty variant gives
// 0, so a caller cannot tell a null from a stored zero.
inline double num(const QVariant& v)
{
    // Currency is a type of the program, not one of Qt's own numbers, so it is unwrapped here
    // before the general conversion.
    if (v.metaType() == QMetaType::fromType<tp::Currency>()) return v.value<tp::Currency>().toDouble();
    return v.toDouble();
}

// A packet from rows of name → value (QString, int, double, bool, tp::Currency); the fields are
// those of the first row.
inline tp::DataPacket packet(const QList<QVariantMap>& rows, const QVariantMap& shape = {})
{
    tp::DataPacket p;
    // A given shape wins over the first row, which lets an empty list still carry its fields. With
    // neither rows nor shape the packet has no fields at all.
    const QVariantMap& first = !shape.isEmpty() ? shape : (rows.isEmpty() ? QVariantMap() : rows.first());
    // The map iterates in key order, so the fields come out sorted by name and not in the order
    // the builder wrote them.
    for (auto it = first.cbegin(); it != first.cend(); ++it) {
        tp::FieldDef f;
        f.name = it.key();
        // The C++ type of the value picks the field type: 1.0 makes a Float, 0 an Integer and
        // cur(0) a Currency. An override passed through a builder's "more" should therefore keep
        // the type of the value it replaces.
        switch (it.value().metaType().id()) {
        case QMetaType::Int:
        case QMetaType::LongLong: f.type = tp::FieldType::Integer; break;
        case QMetaType::Double: f.type = tp::FieldType::Float; break;
        case QMetaType::Bool: f.type = tp::FieldType::Boolean; break;
        // Whatever is not listed above and is not Currency becomes a string field, an empty
        // variant included.
        default:
            if (it.value().metaType() == QMetaType::fromType<tp::Currency>()) f.type = tp::FieldType::Currency;
            else { f.type = tp::FieldType::String; f.size = 200; }
        }
        p.fields.append(f);
    }
    // Cells are looked up by field name: a row that lacks a name gets an empty cell, and a name
    // found only in a later row is dropped, so an extra key has to be in the first row or the
    // shape.
    for (const QVariantMap& r : rows) {
        QList<QVariant> cells;
        for (const tp::FieldDef& f : p.fields) {
            QVariant v = r.value(f.name);
            // Integer fields hold 64-bit values, so a plain int is widened to keep the cells of
            // such a field of one type.
            if (v.metaType().id() == QMetaType::Int) v = QVariant(qint64(v.toInt()));
            cells.append(v);
        }
        p.appendRow(cells);
    }
    return p;
}

// A money cell.
inline QVariant cur(double v) { return QVariant::fromValue(tp::Currency::fromDouble(v)); }

inline tp::OleVariant ole(const tp::DataPacket& p) { return tp::OleVariant(p); }

// A document line.
inline QVariantMap line(const QString& pid, const QString& ch, double dj, double sl, const QVariantMap& more = {})
{
    // The zje set here is only a first value; it is worked out again below unless the caller
    // passes one.
    QVariantMap m{{"P_ID", pid}, {"P_Name", QString()}, {"ch", ch}, {"ys", QStringLiteral("黑")}, {"pz", QString()},
                  {"T_P_Unit", QString()}, {"dj", dj}, {"sl", sl}, {"zje", dj * sl}, {"bz", QString()}, {"dzl", 1.0},
                  {"p_gn", QString()}, {"Kc_SP", 0}};
    // Overrides go in before the rate is read, so a caller's dzl takes part in the line amount.
    for (auto it = more.cbegin(); it != more.cend(); ++it) m[it.key()] = it.value();
    // the line amount as the forms make it, unless the case sets its own
    const QVariant rate = m.value("dzl");
    // A line with a serial number counts as one unit whatever sl says, and a null rate counts as
    // 1. Price 50, sl 2 and no serial give 50 * 2 * 1 = 100; with dzl 0.9 they give 90. The dj and
    // sl used are the arguments, so overriding those keys through "more" leaves zje as it was.
    if (!more.contains("zje")) m["zje"] = dj * (ch.isEmpty() ? sl : 1.0) * (rate.isNull() ? 1.0 : rate.toDouble());
    return m;
}

// The amount due of these lines, as the forms' footer sums it.
inline double amountOf(const QList<QVariantMap>& lines)
{
    // Uses the zje of each line as it stands, overrides included; an empty list sums to 0.
    double sum = 0;
    for (const QVariantMap& l : lines) sum += num(l.value("zje"));
    return sum;
}

// A document header.
inline QVariantMap head(const QString& party, const QString& w, double due = 0, double paid = 0, const QVariantMap& more = {})
{
    // The amounts default to 0, which post() takes as a sign to fill them in for some methods, see
    // movingGoodsOnly().
    QVariantMap m{{"ghs_id", party}, {"Ghs_Name", party + QStringLiteral("名")}, {"rq", QStringLiteral("2024-03-15")},
                  {"ckmc", w}, {"ygmc", QStringLiteral("张三")}, {"fkfs", QStringLiteral("现金")}, {"bz", QStringLiteral("备注")},
                  {"U_name", QStringLiteral("admin")}, {"Chain_ID", QStringLiteral("01")}, {"u_id", QStringLiteral("01")},
                  {"old_id", QString()}, {"yfje", due}, {"sfje", paid}, {"yhje", 0.0}, {"yfk", 0.0}, {"Print", false},
                  {"InvoiceNO", QString()}};
    // Map keys are case-sensitive, so an override must spell the name exactly as above; "U_Name"
    // would add a second entry beside "U_name".
    for (auto it = more.cbegin(); it != more.cend(); ++it) m[it.key()] = it.value();
    return m;
}

// A till line as the sale window sends it: kind "销售", "退货" or "赠送".
inline QVariantMap tillLine(const QString& pid, const QString& ch, double dj, double sl, const QString& kind = QStringLiteral("销售"),
                     double dzl = 1, const QVariantMap& more = {})
{
    // The amounts follow from the arguments before the overrides go in: 39 at rate 1 and sl 2
    // gives zhj 39 and zje 78. Unlike line(), sl multiplies a serial line too, so pass 1 for a
    // single unit.
    QVariantMap m{{"P_id", pid},          {"p_name", QString()},     {"T_P_Unit", QString()},   {"P_RetailPrice", cur(dj)},
                  {"DZL", dzl},           {"zhj", cur(dj * dzl)},    {"Part_SL", 1.0},          {"sl", sl},
                  {"zje", cur(dj * dzl * sl)}, {"ch", ch},           {"ys", QStringLiteral("黑")}, {"spbz", QString()},
                  {"bz", kind},           {"kc_sp", 0},              {"sptj", false},           {"pz", QString()},
                  {"dj", cur(dj)},        {"P_Member_Price", cur(dj)}, {"p_jf_zt", false},      {"Part_Class_jf", 0},
                  {"p_jf", 0}};
    for (auto it = more.cbegin(); it != more.cend(); ++it) m[it.key()] = it.value();
    return m;
}

// Every amount starts at 0, so a test names only those it needs, as in {.xj = 2077}. Designated
// initializers have to follow the order of declaration.
struct Tenders {
    double xj = 0, czk = 0, xyk = 0, djq = 0, jf = 0, zfb = 0, wx = 0, qt1 = 0, qt2 = 0, yh = 0;
};

// The terminal sale header; the amount due and paid are the tenders (and discount) added up.
inline QVariantMap tillHead(const QString& member, const Tenders& t, const QVariantMap& more = {})
{
    // The discount yh is left out of the paid sum and added only to the due. With xj 90 and yh 10
    // the header says sfje 90 and yfje 100.
    const double paid = t.xj + t.czk + t.xyk + t.djq + t.jf + t.zfb + t.wx + t.qt1 + t.qt2;
    QVariantMap m{{"ghs_id", member},   {"ghs_Name", member.isEmpty() ? QString() : member + QStringLiteral("名")},
                  {"rq", QStringLiteral("2024-03-15 10:20:30")}, {"ckmc", QStringLiteral("仓库A")}, {"ygmc", QStringLiteral("张三")},
                  {"U_name", QStringLiteral("admin")}, {"Chain_ID", QStringLiteral("01")}, {"u_id", QStringLiteral("01")},
                  {"xj", t.xj},         {"czk", t.czk},        {"xyk", t.xyk},        {"djq", t.djq},
                  {"jf", cur(t.jf)},    {"yh", cur(t.yh)},     {"zt", 0},             {"fkfs", QStringLiteral("现金")},
                  {"bcjf", 0},          {"yfje", cur(paid + t.yh)}, {"sfje", cur(paid)}, {"M_T_Jf", cur(0)},
                  {"bz", QString()},    {"Print", false},      {"zl", cur(0)},        {"InvoiceNO", QStringLiteral("13800000000")},
                  {"old_id", QString()}, {"zfb", cur(t.zfb)},  {"wx", cur(t.wx)},     {"qt1", cur(t.qt1)},
                  {"qt2", cur(t.qt2)},  {"ZfbWx_ID", QString()}, {"Client_Key", QString()}};
    for (auto it = more.cbegin(); it != more.cend(); ++it) m[it.key()] = it.value();
    return m;
}

// The status starts at -99, a value apart from the 0 the tests expect of a posting and the 1 of a
// refusal, so a call that was never made cannot pass for either.
struct Answer {
    int status = -99;
    QString msg, djid;
};

// The shop's statements, for a server of the test kit or one a test runs itself.
inline QStringList shopSql()
{
    // One statement per entry, run in list order. The customers and the supplier start with a
    // balance of 0, and no member is added, so a test of member sales inserts its own, as Counter
    // does.
    return {QStringLiteral("insert into WareBasic (W_Name) values ('仓库A'), ('仓库B')"),
            QStringLiteral("insert into PartBasic (P_ID, P_Name, P_Unit, P_Tm, Kc_SP, Tc, Tc_Money, P_RetailPrice) values "
                           "('P001', '手机', '台', '690001', 0, 1, 10, 1999), ('P002', '保护壳', '个', '690002', 0, 2, 10, 39), "
                           "('P003', '贴膜服务', '次', '', 1, 0, 0, 10)"),
            QStringLiteral("insert into CustomerBasic (C_ID, C_Name, C_Money, xszk) values ('K001', '客户一', 0, 1), ('K002', '客户二', 0, 1)"),
            QStringLiteral("insert into ProvideBasic (Provide_id, Provide_Name, Provide_Money, mr) values ('G001', '供货商一', 0, 1)"),
            QStringLiteral("insert into Settlement (Settlement, S_Money) values ('银行', 100)")};
}

// Each Shop has its own TestServer, seeded by the constructor. The server is public so that a test
// can add triggers or rows of its own beside the postings.
class Shop {
public:
    explicit Shop(const std::string& engine) : ts(engine)
    {
        for (const QString& sql : shopSql()) ts.exec(sql);
    }

    testkit::TestServer ts;
    TServerMethods1Client& p() { return ts.proxy(); }
    QString acc() const { return ts.account(); }

    // A header of a document with amounts whose money is left at 0 (due, paid, discount,
    // prepayment) by a case about goods: the due is the lines' sum, as the forms send it, and all
    // of it is the discount, so the document moves goods and no money.
    static QVariantMap movingGoodsOnly(const QByteArray& method, const QList<QVariantMap>& lines, QVariantMap h)
    {
        // Only these methods have their amounts filled in; the header of any other method goes out
        // exactly as the test built it.
        static const QSet<QByteArray> withDue{"Save_PfXs", "Save_XsTh", "Save_cgjh", "Save_cgth", "Save_JzXs"};
        if (!withDue.contains(method)) return h;
        // One amount other than 0 is enough to leave the header alone, so a test about money has
        // to give all the amounts it cares about.
        for (const char* f : {"yfje", "sfje", "yhje", "yfk"})
            if (num(h.value(QString::fromLatin1(f))) != 0) return h;
        // A Save_cgjh of 100 pieces at 20 gets yfje 2000 and yhje 2000 while sfje stays 0, so 2000
        // - 0 - 2000 leaves nothing owed.
        const double sum = amountOf(lines);
        h["yfje"] = sum;
        h["yhje"] = sum;
        return h;
    }

    // The posting methods with a number, by name, lines first and header second.
    Answer post(const char* method, const QList<QVariantMap>& lines, const QVariantMap& header)
    {
        Answer a;
        // Held as a QByteArray so that the comparisons below look at the text and not at pointers.
        const QByteArray m(method);
        // Without lines a sample line lends its fields, so the server receives a packet with the
        // usual columns and no rows. With lines, the first one decides the fields.
        const tp::OleVariant v1 = ole(packet(lines, lines.isEmpty() ? line("P002", QString(), 0, 1) : QVariantMap()));
        const tp::OleVariant v2 = ole(packet({movingGoodsOnly(m, lines, header)}));
        auto& x = p();
        // The message and number are filled in through the references passed here. Save_Temp_Dj
        // and Update_Kcpd_Temp take no number argument, so djid stays empty after them and a test
        // finds the document through temps(). An unknown name records a test failure and returns
        // with the status still at -99.
        if (m == "Save_PfXs") a.status = x.Save_PfXs(acc(), a.msg, a.djid, v1, v2);
        else if (m == "Save_XsTh") a.status = x.Save_XsTh(acc(), a.msg, a.djid, v1, v2);
        else if (m == "Save_Xsdd") a.status = x.Save_Xsdd(acc(), a.msg, a.djid, v1, v2);
        else if (m == "Update_Khjh") a.status = x.Update_Khjh(acc(), a.msg, a.djid, v1, v2);
        else if (m == "Update_Khhh") a.status = x.Update_Khhh(acc(), a.msg, a.djid, v1, v2);
        else if (m == "Save_JzXs") a.status = x.Save_JzXs(acc(), a.msg, a.djid, v1, v2);
        else if (m == "Save_cgjh") a.status = x.Save_cgjh(acc(), a.msg, a.djid, v1, v2);
        else if (m == "Save_cgth") a.status = x.Save_cgth(acc(), a.msg, a.djid, v1, v2);
        else if (m == "Save_cgdd") a.status = x.Save_cgdd(acc(), a.msg, a.djid, v1, v2);
        else if (m == "Save_KcBs") a.status = x.Save_KcBs(acc(), a.msg, a.djid, v1, v2);
        else if (m == "Save_KcBy") a.status = x.Save_KcBy(acc(), a.msg, a.djid, v1, v2);
        else if (m == "Save_KcDb") a.status = x.Save_KcDb(acc(), a.msg, a.djid, v1, v2);
        else if (m == "Save_KcPd") a.status = x.Save_KcPd(acc(), a.msg, a.djid, v1, v2);
        else if (m == "Save_Temp_Dj") a.status = x.Save_Temp_Dj(acc(), a.msg, v1, v2);
        else if (m == "Update_Kcpd_Temp") a.status = x.Update_Kcpd_Temp(acc(), a.msg, v1, v2);
        else ADD_FAILURE() << "unknown method " << method;
        return a;
    }
    // An exchange in one call: goods coming back and goods going out. The header skips
    // movingGoodsOnly(), so its amounts are sent as given.
    Answer exchange(const QVariantMap& header, const QList<QVariantMap>& back, const QList<QVariantMap>& out)
    {
        Answer a;
        // Both lists use this fixed shape, so either may be empty; a key that line() does not set
        // by itself is not sent.
        const QVariantMap shape = line("P002", QString(), 0, 1);
        a.status = p().Update_Xshh(acc(), a.msg, a.djid, ole(packet({header})), ole(packet(back, shape)), ole(packet(out, shape)));
        return a;
    }
    // Update_Fjz_Ckd / Update_Delete_Ckd / Update_Fjz_Rkd / Update_Delete_Rkd with the request of the query forms.
    Answer reverse(const char* method, const QString& id, const QString& reason = QStringLiteral("反结账"))
    {
        // The end of the method name decides which table and which due column are read: PJ_CK with
        // YS_je for "Ckd", PJ_RK with YF_je otherwise.
        const bool sales = QByteArray(method).endsWith("Ckd");
        // Read just before the call, so the request carries the state, warehouse and due the
        // document has at that moment.
        const tp::DataPacket h = ts.query(QStringLiteral("select Dj_zt, W_Name, %1 as due from %2 where id = '%3'")
                                              .arg(sales ? QStringLiteral("YS_je") : QStringLiteral("YF_je"),
                                                   sales ? QStringLiteral("PJ_CK") : QStringLiteral("PJ_RK"), id));
        // A number that is not found is still sent, with state 1, no warehouse and a due of 0,
        // which lets a test ask for a document that does not exist. The due travels as YF_je for
        // sales too.
        QVariantMap req{{"id", id}, {"Dj_zt", h.rowCount() ? int(num(h.cell(0, 0))) : 1}, {"W_Name", h.rowCount() ? h.cell(0, 1).toString() : QString()},
                        {"u_name", QStringLiteral("admin")}, {"YF_je", cur(h.rowCount() ? num(h.cell(0, 2)) : 0)},
                        {"bz", reason}};
        Answer a;
        const tp::OleVariant v = ole(packet({req}));
        const QByteArray m(method);
        // The last branch takes every remaining name without a check, so the method must be one of
        // the four listed above.
        if (m == "Update_Fjz_Ckd") a.status = p().Update_Fjz_Ckd(acc(), a.msg, v);
        else if (m == "Update_Delete_Ckd") a.status = p().Update_Delete_Ckd(acc(), a.msg, v);
        else if (m == "Update_Fjz_Rkd") a.status = p().Update_Fjz_Rkd(acc(), a.msg, v);
        else a.status = p().Update_Delete_Rkd(acc(), a.msg, v);
        return a;
    }
    // A customer (or supplier) payment ticking the given documents with the given amounts.
    Answer pay(bool customer, const QString& party, const QList<std::pair<QString, double>>& ticks, bool prepay = false, double prepayAmount = 0)
    {
        QList<QVariantMap> rows;
        double total = 0;
        // Each pair is a document number and the amount paid on it; ticks of 30 and 20 make a
        // total of 50.
        for (const auto& [id, hk] : ticks) {
            rows << QVariantMap{{"fk_zt", true}, {"Dj_zt", 1}, {"id", id}, {"Date_Time", QString()}, {"qk", cur(0)},
                                {"hkje", cur(hk)}, {"yhje", cur(0)}};
            total += hk;
        }
        // Gives the packet its fields when nothing is ticked, as for a prepayment.
        const QVariantMap shape{{"fk_zt", false}, {"Dj_zt", 1}, {"id", QString()}, {"Date_Time", QString()}, {"qk", cur(0)},
                                {"hkje", cur(0)}, {"yhje", cur(0)}};
        // The party's field names depend on the side, kh_ for a customer and Ghs_ for a supplier.
        // With prepay set, fkje is prepayAmount and the sum of the ticks is not used, though the
        // ticked rows are still sent.
        QVariantMap h{{customer ? "kh_id" : "Ghs_id", party}, {customer ? "kh_Name" : "Ghs_Name", party},
                      {"fkje", cur(prepay ? prepayAmount : total)}, {"yhje", cur(0)},
                      {"fkfs", QStringLiteral("现金")}, {"ygmc", QStringLiteral("张三")}, {"rq", QStringLiteral("2024-03-16")},
                      {"bz", QString()}, {"U_Name", QStringLiteral("admin")}, {"Yfk", prepay}};
        Answer a;
        const tp::OleVariant v1 = ole(packet({h})), v2 = ole(packet(rows, shape));
        a.status = customer ? p().Update_Khzw(acc(), a.msg, v1, v2) : p().Update_Ghszw(acc(), a.msg, v1, v2);
        return a;
    }

    // ---- read-backs
    tp::DataPacket q(const QString& sql) { return ts.query(sql); }
    // First cell of the first row; no row gives 0 just as a stored zero does, so use a count where
    // the difference matters.
    double scalar(const QString& sql)
    {
        const tp::DataPacket r = q(sql);
        return r.rowCount() ? num(r.cell(0, 0)) : 0;
    }
    QString text(const QString& sql)
    {
        const tp::DataPacket r = q(sql);
        return r.rowCount() ? r.cell(0, 0).toString() : QString();
    }
    // Warehouses holding the serial unit in stock (the pickers' query).
    QStringList inStock(const QString& ch)
    {
        // One entry per matching row, oldest Auto_ID first. A unit held twice gives two entries,
        // so comparing with a list of one warehouse checks both the place and that it is there
        // once.
        const tp::DataPacket r = q(QStringLiteral("select W_Name from StockChange where ch = '%1' and T_SL > 0 and zt in (%2) order by Auto_ID").arg(ch, kInStock));
        QStringList out;
        for (int i = 0; i < r.rowCount(); ++i) out << r.cell(i, 0).toString();
        return out;
    }
    double qty(const QString& pid, const QString& w) { return scalar(QStringLiteral("select Part_SL from Stock where P_ID = '%1' and W_Name = '%2'").arg(pid, w)); }
    double cost(const QString& pid, const QString& w) { return scalar(QStringLiteral("select Part_CB from Stock where P_ID = '%1' and W_Name = '%2'").arg(pid, w)); }
    // Σ T_SL of the quantity lots (must equal max(Part_SL, 0)).
    double lots(const QString& pid, const QString& w)
    {
        // An empty ch marks the quantity lots. Rows with T_SL of 0 or less are not filtered out,
        // unlike in inStock(), and no rows at all sum to 0.
        return scalar(QStringLiteral("select coalesce(sum(T_SL), 0) from StockChange where P_ID = '%1' and W_Name = '%2' and ch = '' and zt in (%3)")
                          .arg(pid, w, kInStock));
    }
    double cmoney(const QString& c) { return scalar(QStringLiteral("select C_Money from CustomerBasic where C_ID = '%1'").arg(c)); }
    double pmoney(const QString& s) { return scalar(QStringLiteral("select Provide_Money from ProvideBasic where Provide_id = '%1'").arg(s)); }
    // The customer's open documents with their arrears, as the payment dialog lists them.
    QMap<QString, double> openDocs(const QString& c)
    {
        // A due of 500 with 200 received, 50 discount and 50 prepaid leaves 200. The test is "not
        // zero", so documents with a negative remainder are listed as well.
        const tp::DataPacket r = q(QStringLiteral("select id, YS_je - SS_je - YH_je - yfk_je as qk from PJ_CK where C_id = '%1' and "
                                                  "YS_je - SS_je - YH_je - yfk_je <> 0 and (Dj_zt in (1, 2) or (Dj_zt = 3 and sm = '期初建账'))").arg(c));
        QMap<QString, double> out;
        for (int i = 0; i < r.rowCount(); ++i) out.insert(r.cell(i, 0).toString(), num(r.cell(i, 1)));
        return out;
    }
    QMap<QString, double> openSupplierDocs(const QString& s)
    {
        // The same rule as openDocs() on the supplier side, with PJ_RK and its YF_je and SF_je
        // columns.
        const tp::DataPacket r = q(QStringLiteral("select id, YF_je - SF_je - YH_je - yfk_je as qk from PJ_RK where Provide_id = '%1' and "
                                                  "YF_je - SF_je - YH_je - yfk_je <> 0 and (Dj_zt in (1, 2) or (Dj_zt = 3 and sm = '期初建账'))").arg(s));
        QMap<QString, double> out;
        for (int i = 0; i < r.rowCount(); ++i) out.insert(r.cell(i, 0).toString(), num(r.cell(i, 1)));
        return out;
    }
    // The temporary-documents register: number → SaveZT, of the given kinds.
    QMap<QString, int> temps(const QString& kinds)
    {
        // Grouping folds the lines of one document into one row. If its lines differed in SaveZT,
        // the row read last would win. The kinds are SQL text, so "4" and "1, 2" both work.
        const tp::DataPacket r = q(QStringLiteral("select id, SaveZT from TempSheet where zt in (%1) group by id, SaveZT").arg(kinds));
        QMap<QString, int> out;
        for (int i = 0; i < r.rowCount(); ++i) out.insert(r.cell(i, 0).toString(), int(num(r.cell(i, 1))));
        return out;
    }
    // A fingerprint of everything a posting can touch, for "a refusal changes nothing".
    QString fingerprint()
    {
        // Compare two fingerprints taken around a call; the fixed order of the queries makes equal
        // data give equal text. These are counts and totals over whole tables, so where a unit
        // lies is checked apart, with inStock(). The sum over Sys_DjNo makes a used document
        // number show up too.
        QStringList parts;
        for (const char* sql : {"select count(*), coalesce(sum(T_SL), 0), coalesce(sum(sl), 0) from StockChange",
                                "select coalesce(sum(Part_SL), 0), coalesce(sum(Part_CB), 0), coalesce(sum(xssl), 0) from Stock",
                                "select count(*), coalesce(sum(YS_je), 0), coalesce(sum(SS_je), 0), coalesce(sum(yfk_je), 0), coalesce(sum(th_zt), 0) from PJ_CK",
                                "select count(*), coalesce(sum(YF_je), 0), coalesce(sum(SF_je), 0), coalesce(sum(TH_Zt), 0) from PJ_RK",
                                "select coalesce(sum(C_Money), 0) from CustomerBasic", "select coalesce(sum(Provide_Money), 0) from ProvideBasic",
                                "select count(*), coalesce(sum(SaveZT), 0) from TempSheet", "select count(*) from TempSheet_Retired",
                                "select count(*), coalesce(sum(Fk_je), 0) from KhFk", "select count(*) from GhsFk",
                                "select coalesce(sum(xh), 0) from Sys_DjNo", "select count(*) from Sys_PostKey",
                                "select coalesce(sum(dqje), 0) from Settlement", "select count(*) from StockPD",
                                "select count(*) from ghsjb"}) {
            const tp::DataPacket r = q(QString::fromUtf8(sql));
            // The row count is tested first so that no cell is read from an empty result. Four
            // fixed decimals give counts and money the same form in the text, whatever number type
            // the engine returns.
            for (int i = 0; r.rowCount() && i < r.fieldCount(); ++i) parts << QString::number(num(r.cell(0, i)), 'f', 4);
        }
        return parts.join(u'|');
    }
};

} // namespace pt
