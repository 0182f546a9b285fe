/*
 * Builds a stock movement table for a period, one row per goods: opening stock, receipts and
 * issues by kind with totals, and closing stock. Load_StockBD first fills the dataset with zeroed
 * rows through Load_StockData, then runs four grouped queries, each held in a ByGoods, and merges
 * them by goods code. Neither balance is read from a table: closing stock is today's stock rolled
 * back over the later movements, and opening stock is worked back from closing stock. The dataset
 * must already have its fields, for instance from Create_CDS_StockBD.
 */
#include "U_Public_StockBD.h"
#include "protocol/MovementKinds.h"

#include "server_access/MsgService.h"
#include "server_access/U_Public_Net.h"

#include <QDate>
#include <QHash>

namespace U_Public {

namespace {

// Quantity and amount lists run in parallel: entry k of one belongs to entry k of the other, and
// the merge loops rely on it. The loan fields hhsl/hhje and jhsl/jhje are left out here and added
// to the totals separately.
const QStringList kQuantityIn{"cgsl", "xtsl", "bysl", "drsl", "cfrksl", "kbrksl"};
const QStringList kAmountIn{"cgje", "xtje", "byje", "drje", "cfrkje", "kbrkje"};
const QStringList kQuantityOut{"xssl", "ctsl", "bssl", "dcsl", "cfcksl", "kbcksl", "wxsl"};
const QStringList kAmountOut{"xsje", "ctje", "bsje", "dcje", "cfckje", "kbckje", "wxje"};

// A kind-4 row of a loan turned into a sale: the goods left the stock with the loan.

// One query answer by goods code.
struct ByGoods {
    tp::ClientDataSet ds;
    // Goods code to row number in ds. The queries group by p_id, so a code occurs once; were it
    // repeated, the last row would win.
    QHash<QString, int> rows;
    // After a failed query or an answer without p_id the table stays empty and find gives -1 for
    // every code. Load_StockBD ignores the result, so the columns concerned keep their zeros.
    bool load(const QString& sql)
    {
        if (!Select_SQL(sql, ds)) return false;
        const int c = ds.FieldIndex(QStringLiteral("p_id"));
        if (c < 0) return false;
        for (int r = 0; r < ds.RecordCount(); ++r) rows.insert(ds.cellAt(r, c).toString(), r);
        return true;
    }
    int find(const QString& code) const { return rows.value(code, -1); }
    double number(int row, const QString& field) const
    {
        const int c = ds.FieldIndex(field);
        if (c < 0) return 0;
        const QVariant& v = ds.cellAt(row, c);
        if (!v.isValid()) return 0;
        // Currency is a custom type that QVariant does not convert to a number by itself, so it is
        // unwrapped first.
        if (v.userType() == qMetaTypeId<tp::Currency>()) return v.value<tp::Currency>().toDouble();
        return v.toDouble();
    }
    tp::Currency money(int row, const QString& field) const { return tp::Currency::fromDouble(number(row, field)); }
};

QString searchCondition(const QString& S)
{
    const QString x = LikeStr(S) + LikeEscape;
    // The outer brackets keep the six alternatives together when the text is appended after an
    // "and"; without them the "or" parts would escape the other conditions.
    return QStringLiteral("(p_id like %1 or p_name like %1 or P_NameShort like %1 or P_Tm like %1 or P_Type like %1 or P_Brand like %1)")
        .arg(x);
}

// Writes a number into a packet cell in the field's own type.
void put(tp::DataPacket& p, int row, int col, const QVariant& value)
{
    // A dataset may lack a column, such as the optional loan fields; the value is then dropped
    // silently.
    if (col < 0) return;
    QVariant v = value;
    // A value that does not fit the field's type becomes an empty cell.
    if (!tp::DataPacket::normalizeCell(p.fields[col].type, v)) v = QVariant();
    p.setCell(row, col, v);
}

bool isText(tp::FieldType t)
{
    // Dates count as text here so that Load_StockData starts them empty rather than at zero.
    return t == tp::FieldType::String || t == tp::FieldType::Memo || t == tp::FieldType::Date || t == tp::FieldType::DateTime;
}

} // namespace

QStringList StockBDNumberFields()
{
    return {"qcsl", "qcje", "cgsl", "cgje", "xtsl", "xtje", "bysl", "byje", "drsl", "drje", "cfrksl", "cfrkje",
            "kbrksl", "kbrkje", "rkzsl", "rkzje", "xssl", "xsje", "ctsl", "ctje", "bssl", "bsje", "dcsl", "dcje",
            "cfcksl", "cfckje", "kbcksl", "kbckje", "wxsl", "wxje", "ckzsl", "ckzje", "qmsl", "qmje"};
}

// Kept apart from the number fields because Load_StockBD insists on those but works without these.
QStringList StockBDLoanFields() { return {"hhsl", "hhje", "jhsl", "jhje"}; }

void Create_CDS_StockBD(tp::ClientDataSet& CDS)
{
    CDS.Close();
    CDS.clearFieldDefs();
    CDS.addFieldDef(QStringLiteral("spid"), tp::FieldType::String, 50);
    CDS.addFieldDef(QStringLiteral("spmc"), tp::FieldType::String, 100);
    CDS.addFieldDef(QStringLiteral("dw"), tp::FieldType::String, 20);
    // The suffix decides the type: qcje ends in "je" and becomes Currency, qcsl becomes Float. A
    // new amount field must keep that ending.
    for (const QString& f : StockBDNumberFields() + StockBDLoanFields())
        CDS.addFieldDef(f, f.endsWith(QLatin1String("je")) ? tp::FieldType::Currency : tp::FieldType::Float);
    CDS.CreateDataSet();
}

void Load_StockData(const tp::ClientDataSet& T_ADO, tp::ClientDataSet& CDS)
{
    if (CDS.IndexName().compare(QLatin1String("px"), Qt::CaseInsensitive) == 0) {
        // The index is taken out of use before it is deleted.
        CDS.setIndexName(QString());
        CDS.DeleteIndex(QStringLiteral("px"));
    }
    tp::DataPacket p;
    // A dataset whose fields were not set up through definitions lends its existing fields
    // instead, so its layout survives the reload.
    p.fields = CDS.FieldDefs().isEmpty() ? CDS.fields() : CDS.FieldDefs();
    const int spid = p.indexOf(QStringLiteral("spid")), spmc = p.indexOf(QStringLiteral("spmc")),
              dw = p.indexOf(QStringLiteral("dw"));
    const int pid = T_ADO.FieldIndex(QStringLiteral("P_ID")), pname = T_ADO.FieldIndex(QStringLiteral("p_name")),
              punit = T_ADO.FieldIndex(QStringLiteral("P_Unit"));
    // A template row, copied for each goods, so that goods without any movement show 0 and not a
    // blank.
    QList<QVariant> zero;
    for (const tp::FieldDef& f : p.fields) {
        QVariant v;
        if (!isText(f.type)) {
            v = QVariant(qint64(0));
            if (!tp::DataPacket::normalizeCell(f.type, v)) v = QVariant();
        }
        zero.append(v);
    }
    // When the goods query failed there are no rows to read; the dataset is still reloaded and
    // ends up empty with its fields intact.
    const int n = T_ADO.Active() ? T_ADO.RecordCount() : 0;
    p.reserveRows(n);
    for (int r = 0; r < n; ++r) {
        QList<QVariant> row = zero;
        auto text = [&](int col) { return col < 0 ? QVariant() : QVariant(T_ADO.cellAt(r, col).toString()); };
        if (spid >= 0) row[spid] = text(pid);
        if (spmc >= 0) row[spmc] = text(pname);
        if (dw >= 0) row[dw] = text(punit);
        p.appendRow(row);
    }
    CDS.LoadFromPacket(p);
}

void Load_StockBD(tp::ClientDataSet& CDS, const TStockBD& StockBD)
{
    // Shown until the function is left, also when a missing field raises an error below.
    tp::BusyCursor busy;
    const QString W = StockBD.ckmc.isEmpty() ? QString() : QStringLiteral(" and W_Name=") + QuotedStr(StockBD.ckmc);
    // Limits the movement and stock queries by the search text only, not by splx. They may return
    // goods outside the selection, which the merge ignores because it walks the rows of CDS.
    const QString G = StockBD.spmc.isEmpty()
                          ? QString()
                          : QStringLiteral(" and P_ID in (select p_id from PartBasic where ") + searchCondition(StockBD.spmc) +
                                QStringLiteral(")");
    // The first ten characters are compared as text, which matches date order as long as rq1 and
    // rq2 are written yyyy-MM-dd.
    const QString day = QStringLiteral("substr(Date_Time,1,10)");
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    const QString loanToSale = QuotedStr(tp::loanToSaleText());

    // 1. the goods of the selection, 2. one zeroed row each
    QString goodsSql = QStringLiteral(" select P_ID,p_name,P_Unit,P_Type,P_Brand from PartBasic where 0=0");
    if (!StockBD.spmc.isEmpty()) goodsSql += QStringLiteral(" and ") + searchCondition(StockBD.spmc);
    // The first character is dropped because the list is expected to begin with a separator:
    // ",'A','B'" becomes "'A','B'".
    if (!StockBD.splx.isEmpty()) goodsSql += QStringLiteral(" and P_Specifications in (") + StockBD.splx.mid(1) + QStringLiteral(")");
    tp::ClientDataSet goods;
    Select_SQL(goodsSql, goods);
    Load_StockData(goods, CDS);
    // the statement needs all of its fields: a missing one raises the dataset's own error
    for (const QString& f : QStringList{"spid", "spmc", "dw"} + StockBDNumberFields()) CDS.FieldByName(f);

    // 3. movements after the period, to roll today's stock back to the period's end
    ByGoods after;
    // rsl is what came in after the period and csl what went out. Sales are summed apart, with
    // their sign and without loans turned into sales; coalesce keeps sales whose ztsm is null,
    // which a plain <> would lose. If rq2 is today, the range is empty and closing stock equals
    // today's stock. W and G are appended after arg, so a "%1" inside a search pattern is not
    // taken for a placeholder.
    after.load(QStringLiteral("select p_id,"
                              " sum(case when zt in (%5) then abs(SL) else 0 end) as rsl,"
                              " sum(case when zt=4 and coalesce(ztsm,'')<>%1 then SL else 0 end)"
                              " + sum(case when zt in (%6) then abs(SL) else 0 end) as csl"
                              " from StockChange where %2>%3 and %2<=%4")
                   .arg(loanToSale, day, QuotedStr(StockBD.rq2), QuotedStr(today), tp::kindList(tp::Flow::In),
                        tp::kindList(tp::Flow::Out, {tp::MoveKind::Sale})) +
               W + G + QStringLiteral(" group by p_id"));

    // 4. today's stock and average cost
    ByGoods stock;
    // The cost is weighted by quantity: 2 pieces at 10 and 3 at 20 give 80/5 = 16. When the
    // quantities add up to zero that would divide by zero, so the plain average of the costs is
    // used; nullif gives null where no cost exists. The factor 1.0 prevents integer division.
    stock.load(QStringLiteral("select p_id, sum(Part_SL) as kcsl,"
                              " case when sum(Part_SL)=0 then 1.0*sum(Part_cb)/nullif(count(Part_cb),0)"
                              " else 1.0*sum(Part_SL*Part_cb)/sum(Part_SL) end as kccb"
                              " from Stock where p_id<>''") +
               W + G + QStringLiteral(" group by p_id"));

    // Shared by receipts and issues so that both cover the same rows. Rows with wx_zt 1 are left
    // out; coalesce keeps those where it is null.
    const QString period = QStringLiteral(" from StockChange where %1>=%2 and %1<=%3 and coalesce(wx_zt,0)<>1")
                               .arg(day, QuotedStr(StockBD.rq1), QuotedStr(StockBD.rq2)) +
                           W + G + QStringLiteral(" group by p_id");

    // 5. receipts of the period
    ByGoods in;
    // A loan turned into a sale is counted here under hhsl and again among the issues under xssl.
    // For 3 pieces both totals rise by 3, so the sale shows up without moving the balance a second
    // time.
    in.load(QStringLiteral("select p_id,"
                           " sum(case when zt=2 then sl else 0 end) as cgsl,"
                           " sum(case when zt=5 then abs(SL) else 0 end) as xtsl,"
                           " sum(case when zt=10 then SL else 0 end) as bysl,"
                           " sum(case when zt=8 then SL else 0 end) as drsl,"
                           " sum(case when zt=12 then sl else 0 end) as cfrksl,"
                           " sum(case when zt=13 then sl else 0 end) as kbrksl,"
                           " sum(case when zt=16 then abs(sl) when zt=4 and ztsm=%1 then sl else 0 end) as hhsl,"
                           " sum(case when zt=2 then sl*dj else 0 end) as cgje,"
                           " sum(case when zt=5 then abs(sl)*dj else 0 end) as xtje,"
                           " sum(case when zt=10 then sl*dj else 0 end) as byje,"
                           " sum(case when zt=8 then sl*dj else 0 end) as drje,"
                           " sum(case when zt=12 then abs(sl)*dj else 0 end) as cfrkje,"
                           " sum(case when zt=13 then abs(sl)*dj else 0 end) as kbrkje,"
                           " sum(case when zt=16 then abs(sl)*dj when zt=4 and ztsm=%1 then sl*dj else 0 end) as hhje")
                .arg(loanToSale) +
            period);

    // 6. issues of the period
    ByGoods out;
    // Kind 4 keeps the sign of SL, so a negative row lowers the sales figures, while the other
    // kinds use abs. The sales amount is also the only one multiplied by dzl.
    out.load(QStringLiteral("select p_id,"
                            " sum(case when zt=4 then SL else 0 end) as xssl,"
                            " sum(case when zt=4 then dj*sl*dzl else 0 end) as xsje,"
                            " sum(case when zt=3 then abs(SL) else 0 end) as ctsl,"
                            " sum(case when zt=3 then abs(sl)*dj else 0 end) as ctje,"
                            " sum(case when zt=9 then abs(SL) else 0 end) as bssl,"
                            " sum(case when zt=9 then abs(sl)*dj else 0 end) as bsje,"
                            " sum(case when zt=7 then abs(SL) else 0 end) as dcsl,"
                            " sum(case when zt=7 then abs(sl)*dj else 0 end) as dcje,"
                            " sum(case when zt=11 then abs(SL) else 0 end) as cfcksl,"
                            " sum(case when zt=11 then abs(sl)*dj else 0 end) as cfckje,"
                            " sum(case when zt=14 then abs(SL) else 0 end) as kbcksl,"
                            " sum(case when zt=14 then abs(sl)*dj else 0 end) as kbckje,"
                            " sum(case when zt=17 then abs(SL) else 0 end) as wxsl,"
                            " sum(case when zt=17 then abs(sl)*dj else 0 end) as wxje,"
                            " sum(case when zt=15 then abs(SL) else 0 end) as jhsl,"
                            " sum(case when zt=15 then abs(sl)*dj else 0 end) as jhje") +
             period);

    // 7. merge, row by row, by goods code
    tp::DataPacket p = CDS.ToPacket();
    auto col = [&](const QString& f) { return p.indexOf(f); };
    const int cSpid = col(QStringLiteral("spid"));
    for (int r = 0; r < p.rowCount(); ++r) {
        const QString code = p.cell(r, cSpid).toString();
        double qmsl = 0, kccb = 0;
        if (const int s = stock.find(code); s >= 0) {
            const double kcsl = stock.number(s, QStringLiteral("kcsl"));
            kccb = stock.number(s, QStringLiteral("kccb"));
            const int a = after.find(code);
            // Later receipts are taken off and later issues put back: with 10 in stock today, 4
            // received and 6 issued since, the period closed with 10 - 4 + 6 = 12.
            qmsl = a >= 0 ? kcsl - after.number(a, QStringLiteral("rsl")) + after.number(a, QStringLiteral("csl")) : kcsl;
            put(p, r, col(QStringLiteral("qmsl")), qmsl);
            // Valued at today's average cost, since no cost as of the period's end is queried.
            put(p, r, col(QStringLiteral("qmje")), QVariant::fromValue(tp::Currency::fromDouble(kccb * qmsl)));
        }
        double rkzsl = 0, ckzsl = 0;
        tp::Currency rkzje, ckzje;
        if (const int i = in.find(code); i >= 0) {
            for (int k = 0; k < kQuantityIn.size(); ++k) {
                const double q = in.number(i, kQuantityIn[k]);
                const tp::Currency m = in.money(i, kAmountIn[k]);
                put(p, r, col(kQuantityIn[k]), q);
                put(p, r, col(kAmountIn[k]), QVariant::fromValue(m));
                // Totals are summed from the same values the columns show, amounts in Currency, so
                // each total agrees with its columns.
                rkzsl += q;
                rkzje += m;
            }
            const double hh = in.number(i, QStringLiteral("hhsl"));
            const tp::Currency hhje = in.money(i, QStringLiteral("hhje"));
            put(p, r, col(QStringLiteral("hhsl")), hh);
            put(p, r, col(QStringLiteral("hhje")), QVariant::fromValue(hhje));
            // Added even when the dataset has no hhsl column. The total can then exceed the
            // visible receipt columns, but the opening stock still comes out right.
            rkzsl += hh;
            rkzje += hhje;
            put(p, r, col(QStringLiteral("rkzsl")), rkzsl);
            put(p, r, col(QStringLiteral("rkzje")), QVariant::fromValue(rkzje));
        }
        if (const int o = out.find(code); o >= 0) {
            for (int k = 0; k < kQuantityOut.size(); ++k) {
                const double q = out.number(o, kQuantityOut[k]);
                const tp::Currency m = out.money(o, kAmountOut[k]);
                put(p, r, col(kQuantityOut[k]), q);
                put(p, r, col(kAmountOut[k]), QVariant::fromValue(m));
                ckzsl += q;
                ckzje += m;
            }
            const double jh = out.number(o, QStringLiteral("jhsl"));
            const tp::Currency jhje = out.money(o, QStringLiteral("jhje"));
            put(p, r, col(QStringLiteral("jhsl")), jh);
            put(p, r, col(QStringLiteral("jhje")), QVariant::fromValue(jhje));
            // As with hhsl, jhsl counts in the total whether or not its column exists.
            ckzsl += jh;
            ckzje += jhje;
            put(p, r, col(QStringLiteral("ckzsl")), ckzsl);
            put(p, r, col(QStringLiteral("ckzje")), QVariant::fromValue(ckzje));
        }
        // Solved from opening + receipts - issues = closing: a closing stock of 12 with 5 issued
        // and 7 received gives 12 + 5 - 7 = 10. It must come last, when both totals are complete.
        const double qcsl = qmsl + ckzsl - rkzsl;
        put(p, r, col(QStringLiteral("qcsl")), qcsl);
        // Uses the same average cost as qmje, while movements carry their own prices, so the
        // amounts in a row need not balance as the quantities do.
        put(p, r, col(QStringLiteral("qcje")), QVariant::fromValue(tp::Currency::fromDouble(kccb * qcsl)));
    }
    CDS.LoadFromPacket(p);
}

} // namespace U_Public
