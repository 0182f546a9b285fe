/*
 * Turns the values of an entered document into datasets: field lists define the layouts, and the
 * builders write a header row and, for some documents, adjust or copy the lines. A header builder
 * goes through openHeader, which recreates the dataset from its field list and starts a row, then
 * sets fields by name and posts it, so a field written must also stand in the list. InsertData
 * serves exchange, posted and temporary sheets; loans, orders, stock documents and reverse
 * requests have builders of their own. Header amounts come ready from the caller and are not
 * recomputed when a serial rule afterwards changes the lines.
 */
#include "DocumentPackets.h"

#include "client_shell/U_Public_Helpers.h"
#include "client_shell/U_Public_Session.h"
#include "server_access/ClientDataSet.h"

#include <cmath>

namespace tp::doc {

namespace {

using FT = FieldType;

FieldDef text(const char* n, int size) { return {QString::fromLatin1(n), FT::String, size}; }
FieldDef dbl(const char* n) { return {QString::fromLatin1(n), FT::Float, 0}; }

// For fields declared as Currency, such as yfje of the order header: the Currency itself goes into
// the variant instead of a double.
QVariant money(Currency c) { return QVariant::fromValue(c); }

// Quotient of v by a positive d, halves to even.
qint64 divHalfEven(__int128 v, __int128 d)
{
    // Division truncates towards zero, so the remainder carries the sign of v and is made positive
    // before it is compared with half of d. The step goes away from zero, and on an exact half
    // only when q is odd: 25/10 stays 2, 35/10 becomes 4, -35/10 becomes -4. The result must fit
    // in 64 bits.
    __int128 q = v / d, r = v % d;
    if (r < 0) r = -r;
    const __int128 twice = 2 * r;
    if (twice > d || (twice == d && (q % 2 != 0))) q += v < 0 ? -1 : 1;
    return qint64(q);
}

void setText(ClientDataSet& ds, const char* f, const QString& v) { ds.FieldByName(QString::fromLatin1(f)).setAsString(v); }
// The amounts of posted headers are declared as Float, hence the conversion from Currency here.
void setDouble(ClientDataSet& ds, const char* f, Currency v) { ds.FieldByName(QString::fromLatin1(f)).setAsFloat(v.toDouble()); }

// Needs a layout with U_name, Chain_ID and u_id. The reverse request has no such trio and sets its
// user name itself.
void setOperator(ClientDataSet& ds, const Operator& op)
{
    setText(ds, "U_name", op.name);
    setText(ds, "Chain_ID", op.chainId);
    setText(ds, "u_id", op.id);
}

// Leaves the new row in append state: the caller sets the fields and must call Post. Whatever
// layout the dataset had before is replaced, so one dataset can serve the posted and the temporary
// road in turn.
void openHeader(ClientDataSet& header, const QList<FieldDef>& fields)
{
    header.Close();
    declare(header, fields);
    header.Append();
}

} // namespace

// The order of the fields matters: orderLineFields cuts this list by position, so a new field
// belongs at the end unless the cut is adjusted too.
QList<FieldDef> lineFields()
{
    return {text("P_ID", 50), text("P_Name", 50), text("ys", 50), text("ch", 50),  text("T_P_Unit", 20),
            text("pz", 100),  dbl("dj"),          dbl("sl"),       dbl("zje"),      text("bz", 150),
            dbl("dzl"),       text("p_gn", 50),   {QStringLiteral("Kc_SP"), FT::Integer, 0}};
}

// The first eleven fields, P_ID to dzl; p_gn and Kc_SP are left out.
QList<FieldDef> orderLineFields() { return lineFields().mid(0, 11); }

namespace {
// The fields every posted header has before its tail: ghs_id .. InvoiceNO.
QList<FieldDef> commonPostedFields()
{
    return {text("ghs_id", 20),    text("Ghs_Name", 200), text("rq", 20),       text("ckmc", 50),
            text("ygmc", 50),      text("fkfs", 50),      text("bz", 200),      text("U_name", 20),
            text("Chain_ID", 20),  text("u_id", 20),      text("old_id", 20),   dbl("yfje"),
            dbl("sfje"),           dbl("yhje"),           dbl("yfk"),           {QStringLiteral("Print"), FT::Boolean, 0},
            text("DD_ID", 20),     {QStringLiteral("zt"), FT::Integer, 0},      text("InvoiceNO", 50)};
}
} // namespace

QList<FieldDef> postedHeaderFields(DocKind k)
{
    // The exchange has two more warehouse fields, ckmc_t and ckmc_s, in the middle of the list, so
    // it is spelled out in full instead of being built from the common fields.
    if (k == DocKind::Exchange)
        return {text("ghs_id", 20),    text("Ghs_Name", 200), text("rq", 20),       text("ckmc_t", 50),
                text("ckmc_s", 50),    text("ckmc", 50),      text("ygmc", 50),     text("fkfs", 50),
                text("bz", 200),       text("U_name", 20),    text("Chain_ID", 20), text("u_id", 20),
                text("old_id", 20),    dbl("yfje"),           dbl("sfje"),          dbl("yhje"),
                dbl("yfk"),            {QStringLiteral("Print"), FT::Boolean, 0},   text("DD_ID", 20),
                {QStringLiteral("zt"), FT::Integer, 0},       text("InvoiceNO", 50), text("Client_Key", 64)};
    // The tail depends on the kind: a sale gets HK_Date_Time, a purchase nothing, the remaining
    // kinds TH_ID. Client_Key comes last in each case. InsertData must write the same tail field
    // under the same conditions. DD_ID and zt belong to the common part although the builders here
    // leave them unset in a posted header.
    QList<FieldDef> f = commonPostedFields();
    if (k == DocKind::Sale) f << text("HK_Date_Time", 20);
    else if (k != DocKind::Purchase) f << text("TH_ID", 20);
    f << text("Client_Key", 64);
    return f;
}

// The caller names the one extra field of its document; an empty tail adds none. The same tail has
// to be given to the builder that fills the row.
QList<FieldDef> stockHeaderFields(const QString& tail)
{
    QList<FieldDef> f = commonPostedFields();
    if (!tail.isEmpty()) f << FieldDef{tail, FT::String, 50};
    f << text("Client_Key", 64);
    return f;
}

QList<FieldDef> tempHeaderFields(const QString& tail)
{
    QList<FieldDef> f = tempHeaderFields();
    if (!tail.isEmpty()) f << FieldDef{tail, FT::String, 50};
    return f;
}

// Prices and amounts are Currency here, while the sale's lines hold them as Float. Some names
// differ from the sale's as well (P_Unit, gn), so rows cannot be copied between the two by one
// list of names.
QList<FieldDef> loanLineFields()
{
    return {text("P_id", 50),  text("p_name", 50), text("ys", 20),  text("ch", 50),
            text("P_Unit", 20), dbl("sl"),          text("bz", 100), text("PZ", 150),
            text("gn", 150),    {QStringLiteral("Kc_SP"), FT::Integer, 0},
            {QStringLiteral("dj"), FT::Currency, 0}, dbl("dzl"), {QStringLiteral("zje"), FT::Currency, 0}};
}

// This layout has no zje, which is why buildLoanHeader looks that field up with FindField before
// touching it.
QList<FieldDef> loanReturnLineFields()
{
    return {text("P_id", 50), text("p_name", 50), text("ys", 20), text("ch", 50), text("P_Unit", 20),
            dbl("sl"), text("bz", 100), text("PZ", 150), text("gn", 150), {QStringLiteral("bh"), FT::Integer, 0},
            dbl("dzl"), {QStringLiteral("Kc_SP"), FT::Integer, 0}, {QStringLiteral("dj"), FT::Currency, 0}};
}

QList<FieldDef> loanSaleLineFields()
{
    return {text("P_id", 50), text("p_name", 50), text("ys", 20), text("ch", 50), text("P_Unit", 20),
            dbl("sl"), text("bz", 100), text("PZ", 150), text("gn", 150), {QStringLiteral("bh"), FT::Integer, 0},
            {QStringLiteral("dj"), FT::Currency, 0}, {QStringLiteral("zje"), FT::Currency, 0}, dbl("dzl"),
            {QStringLiteral("Kc_SP"), FT::Integer, 0}};
}

QList<FieldDef> loanHeaderFields()
{
    // 19 is the length of commonPostedFields, so the cut falls just before the sale's
    // HK_Date_Time. A field added to the common list without raising this number would push
    // InvoiceNO out, and buildLoanHeader writes InvoiceNO.
    QList<FieldDef> f = postedHeaderFields(DocKind::Sale).mid(0, 19);
    f.append(text("Client_Key", 64));
    return f;
}

QList<FieldDef> tempHeaderFields()
{
    return {text("Ghs_id", 20),   text("Ghs_Name", 200), text("rq", 20),     text("ckmc", 50),   text("ygmc", 50),
            text("fkfs", 50),     text("bz", 200),       text("U_name", 20), text("Chain_ID", 20), text("u_id", 20),
            {QStringLiteral("Print"), FT::Boolean, 0},   text("DD_ID", 20),  {QStringLiteral("zt"), FT::Integer, 0},
            text("old_id", 20)};
}

QList<FieldDef> orderHeaderFields()
{
    return {text("Ghs_id", 20),   text("Ghs_Name", 200), text("rq", 20),     text("ckmc", 50),   text("ygmc", 50),
            text("fkfs", 50),     text("bz", 200),       text("U_name", 20), text("Chain_ID", 20), text("u_id", 20),
            text("old_id", 20),   {QStringLiteral("Print"), FT::Boolean, 0}, text("JhRQ", 20),
            {QStringLiteral("yfje"), FT::Currency, 0}, text("Client_Key", 64)};
}

QList<FieldDef> reverseRequestFields()
{
    return {text("id", 20), {QStringLiteral("Dj_zt"), FT::Integer, 0}, text("W_Name", 50), text("u_name", 20),
            {QStringLiteral("YF_je"), FT::Currency, 0}, text("bz", 200)};
}

void declare(ClientDataSet& ds, const QList<FieldDef>& fields)
{
    // The old definitions are dropped while the dataset is closed; without clearing them the new
    // fields would be added to those of the previous layout.
    if (ds.Active()) ds.Close();
    ds.clearFieldDefs();
    for (const FieldDef& f : fields) ds.addFieldDef(f.name, f.type, f.size);
    ds.CreateDataSet();
}

// The value goes into zt of a temporary header. Kinds not listed give 0; the stock documents pass
// their own number to buildStockTempHeader instead.
int tempKind(DocKind k)
{
    switch (k) {
    case DocKind::Sale: return 4;
    case DocKind::Return: return 5;
    case DocKind::Purchase: return 2;
    case DocKind::PurchaseReturn: return 3;
    default: return 0;
    }
}

Currency roundHalfEven4(double v)
{
    // NaN and infinity become zero, because converting them to an integer below has no defined
    // result.
    if (!std::isfinite(v)) return {};
    const double scaled = v * Currency::Scale;
    // Floor instead of truncation keeps frac between 0 and 1 for negative values too: -10000.5
    // gives fl -10001 and frac 0.5.
    const double fl = std::floor(scaled);
    const double frac = scaled - fl;
    // a half within the representation error of the double counts as a half
    if (std::fabs(frac - 0.5) < 1e-6 * std::max(1.0, std::fabs(scaled))) {
        const qint64 f = qint64(fl);
        return Currency::fromRaw(f % 2 == 0 ? f : f + 1);
    }
    return Currency::fromRaw(qint64(std::llround(scaled)));
}

Currency lineAmount(double dj, double sl, double dzl)
{
    // Each factor is first brought to Currency's fixed scale, so the product carries the scale
    // three times and dividing by its square leaves a raw Currency, rounded once. With a scale of
    // 10000, 12.5 × 3 × 0.95 is 125000 × 30000 × 9500 = 35625000000000, divided by 100000000 =
    // 356250, that is 35.625. The first cast makes the whole product 128 bits wide; a price of
    // 10000 with quantity 1000 and rate 1 already gives 10^19, more than 64 signed bits hold.
    const __int128 p = __int128(Currency::fromDouble(dj).raw()) * Currency::fromDouble(sl).raw() * Currency::fromDouble(dzl).raw();
    return Currency::fromRaw(divHalfEven(p, __int128(Currency::Scale) * Currency::Scale));
}

void applySerialRule(ClientDataSet& lines)
{
    if (!lines.Active()) return;
    // The position is kept so that the line the operator stands on is current again afterwards. It
    // is restored only if it still lies within the record count; an empty dataset is left as it
    // is.
    const int keep = lines.RecNo();
    U_Public::yzCDS_Ch(lines);
    if (keep > 0 && keep <= lines.RecordCount()) lines.setRecNo(keep);
}

// Reads the session at the moment of the call; the result is a separate value that the builders
// receive as a parameter.
Operator Operator::current() { return {U_Public::U_Name, U_Public::Chain_ID, U_Public::Uses_ID}; }

// An exchange takes its own branch whatever the mode; for other kinds mode 2 builds the posted
// header and any other mode the temporary one. The serial rule then runs on the caller's own
// lines, so the dataset behind the grid may change, not a copy.
void InsertData(int mode, DocKind kind, const DocHeader& h, ClientDataSet& header, ClientDataSet& lines, const Operator& op,
                const QDateTime& now)
{
    // the sale and the receipt retire an order and deduct a prepayment; the returns name what they return
    const bool sale = kind == DocKind::Sale || kind == DocKind::Purchase;
    const QString date = h.date.toString(QStringLiteral("yyyy-MM-dd"));
    if (kind == DocKind::Exchange) {
        openHeader(header, postedHeaderFields(kind));
        setText(header, "ghs_id", h.partyId);
        setText(header, "Ghs_Name", h.partyName);
        // The day is the one chosen on the sheet, the time of day comes from now, so a sheet dated
        // to an earlier day still carries the current clock time.
        setText(header, "rq", date + u' ' + now.time().toString(QStringLiteral("HH:mm")));
        setText(header, "ckmc_t", h.warehouse);
        // The issuing warehouse is written twice, to ckmc_s and to the general ckmc; the warehouse
        // of the goods taken back stands only in ckmc_t.
        setText(header, "ckmc_s", h.issueWarehouse);
        setText(header, "ckmc", h.issueWarehouse);
        setText(header, "ygmc", h.handler);
        setText(header, "fkfs", h.settlement);
        setText(header, "bz", h.remark);
        setOperator(header, op);
        setText(header, "old_id", QString());
        // The three amounts are given without regard to direction, and the refund flag turns their
        // sign: due 80 and paid 50 with a refund go out as -80 and -50.
        setDouble(header, "yfje", h.refund ? -h.due : h.due);
        setDouble(header, "sfje", h.refund ? -h.paid : h.paid);
        setDouble(header, "yhje", h.refund ? -h.discount : h.discount);
        setDouble(header, "yfk", Currency());
        header.FieldByName(QStringLiteral("Print")).setAsBoolean(false);
        setText(header, "InvoiceNO", QString());
        setText(header, "Client_Key", h.clientKey);
    } else if (mode == 2) {
        const bool stock = kind == DocKind::Loss || kind == DocKind::Gain;
        openHeader(header, postedHeaderFields(kind));
        setText(header, "ghs_id", h.partyId);
        setText(header, "Ghs_Name", h.partyName);
        // Loss and gain carry the clock time as well; the other posted kinds send the bare date.
        setText(header, "rq", stock ? date + u' ' + now.time().toString(QStringLiteral("HH:mm")) : date);
        setText(header, "ckmc", h.warehouse);
        setText(header, "ygmc", h.handler);
        setText(header, "fkfs", h.settlement);
        setText(header, "bz", h.remark);
        setOperator(header, op);
        // a sheet loaded from a temporary document replaces it; otherwise a sale retires its order
        setText(header, "old_id", !h.tempId.isEmpty() ? h.tempId : (sale ? h.orderId : QString()));
        setDouble(header, "yfje", h.due);
        setDouble(header, "sfje", h.paid);
        setDouble(header, "yhje", h.discount);
        // Returns, loss and gain send 0 here even if h.deducted holds a value.
        setDouble(header, "yfk", sale ? h.deducted : Currency());
        header.FieldByName(QStringLiteral("Print")).setAsBoolean(false);
        setText(header, "InvoiceNO", h.invoiceNo);
        if (kind == DocKind::Sale) {
            // The repayment date goes out only when it is ticked, valid and something remains
            // owed. A sale paid in full sends an empty text even with the box ticked.
            const bool dated = h.repayTicked && !h.arrears().isZero() && h.repayDate.isValid();
            setText(header, "HK_Date_Time", dated ? h.repayDate.toString(QStringLiteral("yyyy-MM-dd")) : QString());
        } else if (kind != DocKind::Purchase) {
            setText(header, "TH_ID", h.returnOf);
        }
        setText(header, "Client_Key", h.clientKey);
    } else {
        // This layout has no fields for amounts, prepayment, invoice number, repayment date or
        // Client_Key, so those values of h are not carried by a temporary save.
        openHeader(header, tempHeaderFields());
        setText(header, "Ghs_id", h.partyId);
        setText(header, "Ghs_Name", h.partyName);
        setText(header, "rq", date + u' ' + now.time().toString(QStringLiteral("HH:mm")));
        setText(header, "ckmc", h.warehouse);
        setText(header, "ygmc", h.handler);
        setText(header, "fkfs", h.settlement);
        setText(header, "bz", h.remark);
        setOperator(header, op);
        header.FieldByName(QStringLiteral("Print")).setAsBoolean(false);
        // a temporary purchase return does not keep the receipt it was made against
        setText(header, "DD_ID", sale ? h.orderId : (kind == DocKind::Return ? h.returnOf : QString()));
        header.FieldByName(QStringLiteral("zt")).setAsInteger(tempKind(kind));
        // Names the temporary document the sheet was loaded from; empty for a sheet entered from
        // scratch.
        setText(header, "old_id", h.tempId);
    }
    header.Post();
    // Runs after the header is posted, on both roads and for the exchange's first list alike.
    applySerialRule(lines);
}

void buildLoanHeader(const LoanHeader& h, ClientDataSet& header, ClientDataSet& lines, const Operator& op, const QDateTime& now)
{
    openHeader(header, loanHeaderFields());
    const QString date = h.date.toString(QStringLiteral("yyyy-MM-dd"));
    setText(header, "ghs_id", h.partyId);
    setText(header, "Ghs_Name", h.partyName);
    // The caller decides through withTime whether the clock time is added.
    setText(header, "rq", h.withTime ? date + u' ' + now.time().toString(QStringLiteral("HH:mm")) : date);
    setText(header, "ckmc", h.warehouse);
    setText(header, "ygmc", h.handler);
    setText(header, "fkfs", h.settlement);
    setText(header, "bz", h.remark);
    setOperator(header, op);
    setText(header, "old_id", QString());
    setDouble(header, "yfje", h.due);
    setDouble(header, "sfje", h.paid);
    setDouble(header, "yhje", h.discount);
    setDouble(header, "yfk", Currency());
    header.FieldByName(QStringLiteral("Print")).setAsBoolean(false);
    setText(header, "InvoiceNO", h.invoiceNo);
    setText(header, "Client_Key", h.clientKey);
    header.Post();
    // the serial rule of the loan packets: quantity 1; a line amount, where the packet has one
    // filled (the loan-to-sale), becomes the unit price
    if (!lines.Active()) return;
    const int keep = lines.RecNo();
    for (lines.First(); !lines.Eof(); lines.Next()) {
        // A line without a serial number, or already at quantity 1, is left untouched, including
        // its amount.
        if (lines.FieldByName(QStringLiteral("ch")).AsString().isEmpty() || lines.FieldByName(QStringLiteral("sl")).AsFloat() == 1.0) continue;
        lines.Edit();
        lines.FieldByName(QStringLiteral("sl")).setAsFloat(1);
        // The field may be absent (the loan return) or empty, and then stays so. Otherwise a
        // serial line with quantity 3, price 200 and amount 600 becomes quantity 1 with amount
        // 200.
        const Field zje = lines.FindField(QStringLiteral("zje"));
        if (zje.isValid() && !zje.IsNull()) zje.setAsCurrency(Currency::fromDouble(lines.FieldByName(QStringLiteral("dj")).AsFloat()));
        lines.Post();
    }
    // The loop ends behind the last row, so the former current line has to be set again.
    if (keep > 0 && keep <= lines.RecordCount()) lines.setRecNo(keep);
}

void buildOrderHeader(const OrderHeader& h, ClientDataSet& header, ClientDataSet& lines, const Operator& op, const QDateTime& now)
{
    openHeader(header, orderHeaderFields());
    setText(header, "Ghs_id", h.partyId);
    setText(header, "Ghs_Name", h.partyName);
    setText(header, "rq", h.date.toString(QStringLiteral("yyyy-MM-dd")) + u' ' + now.time().toString(QStringLiteral("HH:mm")));
    setText(header, "ckmc", h.warehouse);
    setText(header, "ygmc", h.handler);
    setText(header, "fkfs", h.settlement);
    setText(header, "bz", h.remark);
    setOperator(header, op);
    setText(header, "old_id", h.oldId);
    header.FieldByName(QStringLiteral("Print")).setAsBoolean(false);
    // An invalid delivery date gives an empty text, as QDate's toString does.
    setText(header, "JhRQ", h.deliveryDate.toString(QStringLiteral("yyyy-MM-dd")));
    // The order has a single amount field, and it holds the deposit, not the total of the lines.
    header.FieldByName(QStringLiteral("yfje")).setValue(money(h.deposit));
    setText(header, "Client_Key", h.clientKey);
    header.Post();
    applySerialRule(lines);
}

// Must be given two different datasets, since out is emptied before lines is read. With no lines,
// out is still created, with no rows. The cursor of lines is left at its end and not put back.
void buildOrderLines(ClientDataSet& lines, ClientDataSet& out)
{
    out.Close();
    declare(out, orderLineFields());
    // Eight of the eleven fields are copied; ys, ch and dzl exist in the packet but are not
    // assigned. The names must be present in both datasets.
    static const char* const copied[] = {"P_ID", "P_Name", "T_P_Unit", "pz", "dj", "sl", "zje", "bz"};
    for (lines.First(); !lines.Eof(); lines.Next()) {
        out.Append();
        for (const char* f : copied) out.FieldByName(QString::fromLatin1(f)).setValue(lines.FieldByName(QString::fromLatin1(f)).Value());
        out.Post();
    }
}

// Fills the posted layout for a document without party, settlement or money: those texts go out
// empty and the amounts as 0. The date text h.rq is taken as given, and the lines are not touched,
// so a serial rule is up to the caller.
void buildStockHeader(const StockHeader& h, ClientDataSet& header, const QString& tailField, const Operator& op)
{
    openHeader(header, stockHeaderFields(tailField));
    setText(header, "ghs_id", QString());
    setText(header, "Ghs_Name", QString());
    setText(header, "rq", h.rq);
    setText(header, "ckmc", h.warehouse);
    setText(header, "ygmc", h.handler);
    setText(header, "fkfs", QString());
    setText(header, "bz", h.remark);
    setOperator(header, op);
    setText(header, "old_id", h.oldId);
    for (const char* f : {"yfje", "sfje", "yhje", "yfk"}) setDouble(header, f, Currency());
    header.FieldByName(QStringLiteral("Print")).setAsBoolean(false);
    setText(header, "InvoiceNO", h.invoiceNo);
    // The same test as in stockHeaderFields, so the field is written exactly when it was declared.
    if (!tailField.isEmpty()) header.FieldByName(tailField).setAsString(h.tail);
    setText(header, "Client_Key", h.clientKey);
    header.Post();
}

// The temporary counterpart of buildStockHeader. Its layout has no place for h.invoiceNo and
// h.clientKey, which are ignored here.
void buildStockTempHeader(const StockHeader& h, int zt, ClientDataSet& header, const QString& tailField, const Operator& op)
{
    openHeader(header, tempHeaderFields(tailField));
    setText(header, "Ghs_id", QString());
    setText(header, "Ghs_Name", QString());
    setText(header, "rq", h.rq);
    setText(header, "ckmc", h.warehouse);
    setText(header, "ygmc", h.handler);
    setText(header, "fkfs", QString());
    setText(header, "bz", h.remark);
    setOperator(header, op);
    header.FieldByName(QStringLiteral("Print")).setAsBoolean(false);
    setText(header, "DD_ID", QString());
    header.FieldByName(QStringLiteral("zt")).setAsInteger(zt);
    setText(header, "old_id", h.oldId);
    if (!tailField.isEmpty()) header.FieldByName(tailField).setAsString(h.tail);
    header.Post();
}

void buildReverseRequest(ClientDataSet& request, const QString& id, int djZt, const QString& warehouse, Currency yfJe,
                         const QString& bz, const QString& userName)
{
    openHeader(request, reverseRequestFields());
    setText(request, "id", id);
    request.FieldByName(QStringLiteral("Dj_zt")).setAsInteger(djZt);
    setText(request, "W_Name", warehouse);
    // An empty userName stands for the operator of the session.
    setText(request, "u_name", userName.isEmpty() ? U_Public::U_Name : userName);
    request.FieldByName(QStringLiteral("YF_je")).setValue(money(yfJe));
    setText(request, "bz", bz);
    request.Post();
}

} // namespace tp::doc
