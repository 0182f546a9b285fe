/*
 * Turns book stock into a counting sheet and the counted sheet into rows to save or post. A
 * statement from snapshotSql or savedLinesSql is run by the caller, and its answer goes through
 * fillFromSnapshot or fillFromSaved into the sheet dataset. Counts then reach the current line
 * through setCount, which keeps quantity, difference, amount and the flag zt in step. The page and
 * posting builders read the finished sheet and rely on zt, not on pdsl, to tell whether a line was
 * counted. A non-empty ch marks a line as a single serial unit.
 */
#include "StocktakeSheet.h"

#include "client_shell/documents/DocumentPackets.h"
#include "protocol/MovementKinds.h"
#include "server_access/ClientDataSet.h"
#include "client_shell/U_Public_Session.h"
#include "server_access/U_Public_Net.h"

#include <QDateTime>
#include <QStringList>
#include <cmath>

using tp::ClientDataSet;
using tp::FieldDef;
using FT = tp::FieldType;
using U_Public::QuotedStr;

namespace stocktake {

namespace {

FieldDef text(const char* n, int size) { return {QString::fromLatin1(n), FT::String, size}; }
FieldDef dbl(const char* n) { return {QString::fromLatin1(n), FT::Float, 0}; }
FieldDef money(const char* n) { return {QString::fromLatin1(n), FT::Currency, 0}; }

tp::Field f(const ClientDataSet& ds, const char* name) { return ds.FieldByName(QString::fromLatin1(name)); }

// Walks every row of `ds` in view order, leaving its cursor where it was.
template <class Fn>
void eachRow(ClientDataSet& ds, Fn fn)
{
    if (!ds.Active()) return;
    // RecNo counts from 1, so a kept value of 0 means there was no current row to return to. The
    // upper bound matters when fn has changed the number of visible rows.
    const int keep = ds.RecNo();
    for (ds.First(); !ds.Eof(); ds.Next()) fn();
    if (keep > 0 && keep <= ds.RecordCount()) ds.setRecNo(keep);
}

// Driven by the page's fields, so each of them must exist in the sheet under the same name; sheet
// fields the page lacks, ys and pz, are passed over.
void copyPageRow(const ClientDataSet& sheet, ClientDataSet& page)
{
    page.Append();
    for (const FieldDef& d : page.fields()) page.FieldByName(d.name).setValue(sheet.FieldByName(d.name).Value());
    page.Post();
}

// Measures the raw text, before any trimming, so spaces use up the limit too: "1234567" passes,
// "1234567 " does not.
bool countTooLong(const QString& t) { return t.size() >= 8; }

// Always writes a decimal point whatever the system locale, as SQL needs, and 15 digits keep
// binary noise out: 0.1 stays 0.1.
QString number(double v) { return QString::number(v, 'g', 15); }

// " and <column> <op> <value>" for a ticked test; the operator only from the fixed list.
bool testSql(const Test& t, const QString& column, QString& out)
{
    // An unticked test succeeds and adds nothing; false is kept for a ticked test that can't be
    // written, on which snapshotSql gives up the whole statement.
    if (!t.on) return true;
    static const QStringList ops{QStringLiteral("="), QStringLiteral(">"), QStringLiteral("<"),
                                 QStringLiteral("<>"), QStringLiteral(">="), QStringLiteral("<=")};
    if (!ops.contains(t.op) || !std::isfinite(t.value)) return false;
    out += QStringLiteral(" and %1 %2 %3").arg(column, t.op, number(t.value));
    return true;
}

} // namespace

// The order matters: pageFields drops the last two entries by position, so ys and pz must stay at
// the end.
QList<FieldDef> sheetFields()
{
    return {text("spid", 20), text("spmc", 50), text("dw", 20),  text("lx", 50),   dbl("kcsl"),  money("dj"),
            money("kcze"),    dbl("pdsl"),      dbl("yksl"),     money("ykje"),    text("ch", 50),
            {QStringLiteral("zt"), FT::Boolean, 0},               text("jm", 50),   text("tm", 20), text("ys", 20),
            text("pz", 200)};
}

QList<FieldDef> pageFields()
{
    QList<FieldDef> out = sheetFields();
    out.removeLast();
    out.removeLast();
    return out;
}

QList<FieldDef> savedHeaderFields()
{
    return {text("rq", 20),       text("w_name", 50),  text("Personnel_Name", 50), text("U_name", 20),
            text("Chain_ID", 20), {QStringLiteral("PDZT"), FT::Integer, 0},        text("pd_id", 20)};
}

// buildPostingLines fills these fields by position, so a change of order or number here needs the
// same change in its appendRow call.
QList<FieldDef> postingLineFields()
{
    return {text("P_ID", 20), dbl("kcsl"), money("dj"), dbl("pdsl"), text("ch", 50), text("bz", 50),
            {QStringLiteral("Kc_SP"), FT::Integer, 0}, money("kccb"), text("dw", 20), text("ys", 20), dbl("dzl")};
}

// A shortage comes out negative: book 10, counted 8 at price 2.5 gives yksl -2 and ykje -5. Call
// it after kcsl, pdsl and dj are set and before Post, since it reads all three from the row.
void recompute(ClientDataSet& sheet)
{
    const double yk = f(sheet, "pdsl").AsFloat() - f(sheet, "kcsl").AsFloat();
    f(sheet, "yksl").setAsFloat(yk);
    f(sheet, "ykje").setAsCurrency(tp::doc::roundHalfEven4(f(sheet, "dj").AsCurrency().toDouble() * yk));
}

// Opens and posts the edit itself, so the callers must first make sure that there is a current
// line. pdsl is written before recompute, which reads it back from the row.
void setCount(ClientDataSet& sheet, double pdsl, bool counted)
{
    sheet.Edit();
    f(sheet, "pdsl").setAsFloat(pdsl);
    recompute(sheet);
    f(sheet, "zt").setAsBoolean(counted);
    sheet.Post();
}

// The checks run before any write, so every result but Counted leaves the line as it was. An empty
// text fails the number conversion and gives NotANumber.
CountResult confirmCount(ClientDataSet& sheet, const QString& countText, bool accumulate)
{
    if (!sheet.Active() || sheet.IsEmpty() || sheet.RecNo() < 1) return CountResult::NoLine;
    if (countTooLong(countText)) return CountResult::TooLong;
    bool ok = false;
    const double v = countText.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v)) return CountResult::NotANumber;
    const double pdsl = f(sheet, "pdsl").AsFloat();
    // a unit counts once, also one preset to its book quantity 1
    if (!f(sheet, "ch").AsString().isEmpty() && pdsl > 0) return CountResult::SerialKept;
    const bool counted = f(sheet, "zt").AsBoolean();
    // With 5 already counted, entering 3 gives 8 when accumulating and 3 otherwise. An uncounted
    // line preset to 10 becomes 3 either way, because the preset is not a count.
    setCount(sheet, counted && accumulate ? pdsl + v : v);
    return CountResult::Counted;
}

// Unlike confirmCount this never adds to the old value and has no special case for serial lines:
// what was typed becomes the count.
bool typedCount(ClientDataSet& sheet, const QString& text)
{
    if (!sheet.Active() || sheet.RecNo() < 1 || countTooLong(text)) return false;
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v)) return false;
    setCount(sheet, v);
    return true;
}

// Locate leaves the cursor on the matching line, and setCount writes to that line. For a serial
// row countText is not looked at. The error text is set only for Failed and may be null; a
// repeated key replaces the earlier count.
ImportResult importCount(ClientDataSet& sheet, const QString& key, const QString& countText, bool serial, QString* error)
{
    if (!sheet.Active() || !sheet.Locate(serial ? QStringLiteral("ch") : QStringLiteral("spid"), key)) return ImportResult::NotOnSheet;
    double v = 1;
    if (!serial) {
        bool ok = false;
        v = countText.trimmed().toDouble(&ok);
        if (!ok || !std::isfinite(v)) {
            if (error) *error = QStringLiteral("“%1”不是有效的数量").arg(countText);
            return ImportResult::Failed;
        }
    }
    setCount(sheet, v);
    return ImportResult::Updated;
}

void applyFilter(ClientDataSet& sheet, const QString& text)
{
    if (text.isEmpty()) {
        sheet.setFiltered(false);
        return;
    }
    const QString upper = text.toUpper();
    // the columns found once, not by name on every row: a sheet may hold 20,000 units
    QList<int> cols;
    for (const char* n : {"spid", "spmc", "tm", "ch"}) cols << sheet.FieldByName(QString::fromLatin1(n)).Index();
    const int jm = sheet.FieldByName(QStringLiteral("jm")).Index();
    // Captures by value because the dataset keeps the filter and runs it after this method has
    // returned. Only jm is compared with the upper-case text, as fillFromSnapshot stores it in
    // capitals.
    sheet.setFilter([text, upper, cols, jm](const tp::RecordRef& r) {
        for (int c : cols)
            if (r.value(c).toString().contains(text)) return true;
        return r.value(jm).toString().contains(upper);
    });
    sheet.setFiltered(true);
}

void buildUncounted(const ClientDataSet& sheet, ClientDataSet& page)
{
    tp::doc::declare(page, pageFields());
    // The walk has to move the sheet's cursor, which const forbids; eachRow puts it back, so the
    // caller sees the sheet unchanged.
    auto& s = const_cast<ClientDataSet&>(sheet);
    eachRow(s, [&] {
        if (!f(s, "zt").AsBoolean()) copyPageRow(s, page);
    });
    if (!page.IsEmpty()) page.First();
}

// Lines whose count equals the book quantity stay on the page with a difference of 0; being
// counted is what admits a line, not having a gain or loss.
void buildGainLoss(const ClientDataSet& sheet, ClientDataSet& page)
{
    tp::doc::declare(page, pageFields());
    auto& s = const_cast<ClientDataSet&>(sheet);
    eachRow(s, [&] {
        if (!f(s, "zt").AsBoolean()) return;
        if (!f(s, "ch").AsString().isEmpty() && f(s, "pdsl").AsFloat() > 1) return;
        copyPageRow(s, page);
    });
    if (!page.IsEmpty()) page.First();
}

void buildPostingLines(const ClientDataSet& sheet, PostChoice choice, ClientDataSet& lines)
{
    // read by position: walking the sheet's cursor would move its grid through every line
    const auto col = [&](const char* name) { return sheet.FieldByName(QString::fromLatin1(name)).Index(); };
    const int zt = col("zt"), spid = col("spid"), kcsl = col("kcsl"), dj = col("dj"), pdsl = col("pdsl"), ch = col("ch"), dw = col("dw");
    const auto text = [&](int r, int c) { const QVariant v = sheet.cellAt(r, c); return v.isValid() ? v.toString() : QString(); };
    const auto number = [&](int r, int c) { const QVariant v = sheet.cellAt(r, c); return v.isValid() ? v.toDouble() : 0.0; };
    tp::DataPacket p;
    p.fields = postingLineFields();
    for (int r = 0; r < sheet.RecordCount(); ++r) {
        const QVariant z = sheet.cellAt(r, zt);
        const bool counted = z.isValid() && z.toBool();
        if (!counted && choice == PostChoice::CountedOnly) continue;
        const QVariant price = sheet.cellAt(r, dj);
        // A line without a price goes out with a zero amount instead of null; the same value fills
        // both dj and kccb.
        const QVariant cost = price.isValid() ? price : QVariant::fromValue(tp::Currency());
        // an uncounted line goes out at 0, also one whose count was preset to the book quantity
        p.appendRow({text(r, spid), number(r, kcsl), cost, counted ? number(r, pdsl) : 0.0, text(r, ch), QString(), qint64(0), cost,
                     text(r, dw), QString(), 1.0});
    }
    lines.LoadFromPacket(p);
}

void buildSavedHeader(const SheetHeader& h, ClientDataSet& header)
{
    tp::doc::declare(header, savedHeaderFields());
    header.Append();
    f(header, "rq").setAsString(QString());
    f(header, "w_name").setAsString(h.warehouse);
    f(header, "Personnel_Name").setAsString(h.handler);
    f(header, "U_name").setAsString(U_Public::U_Name);
    f(header, "Chain_ID").setAsString(U_Public::Chain_ID);
    f(header, "PDZT").setAsInteger(0);
    f(header, "pd_id").setAsString(h.number);
    header.Post();
}

// Both branches return the same column names, so fillFromSnapshot can read either answer. The left
// join keeps goods that have no class; the plain join drops stock rows without a goods record.
QString snapshotSql(const Snapshot& s)
{
    const QString w = QuotedStr(s.warehouse);
    const QString category = s.category.isEmpty() || s.category == QLatin1String("00000001")
                                 ? QString()
                                 : QStringLiteral(" and b.P_Specifications=") + QuotedStr(s.category);
    const QString joins = QStringLiteral(" join PartBasic b on a.P_ID=b.P_ID left join Part_Class c on b.P_Specifications=c.Child_Num");
    // One row per unit, so the book quantity is the constant 1. The cost comes from cb for kind 5
    // and from dj for other kinds. The quantity and cost tests are not applied here.
    if (s.serial) {
        return QStringLiteral("select a.P_ID as spid,b.P_Name as spmc,b.P_Unit as dw,1 as kcsl,c.NoteName as lx,a.ch,"
                              "b.P_NameShort as jm,b.P_Tm as tm,case when a.zt=5 then a.cb else a.dj end as cb,"
                              "b.P_RetailPrice as lsj,a.ys,a.pz from StockChange a") +
               joins + QStringLiteral(" where a.W_Name=") + w + QStringLiteral(" and ") + tp::inStockUnitTest(QStringLiteral("a")) + category + QStringLiteral(" order by a.P_ID,a.ch");
    }
    QString tests;
    if (!testSql(s.quantity, QStringLiteral("a.Part_SL"), tests) || !testSql(s.cost, QStringLiteral("a.Part_CB"), tests))
        return {};
    // every goods that ever came into the warehouse by quantity, whatever the kind that brought it
    return QStringLiteral("select a.P_ID as spid,b.P_Name as spmc,b.P_Unit as dw,a.Part_SL as kcsl,a.Part_CB as cb,"
                          "c.NoteName as lx,'' as ch,b.P_NameShort as jm,b.P_Tm as tm,b.P_RetailPrice as lsj,'' as ys,'' as pz"
                          " from Stock a") +
           joins + QStringLiteral(" where a.W_Name=") + w + category + tests +
           QStringLiteral(" and a.P_ID in (select P_ID from StockChange where W_Name=") + w + QStringLiteral(" and zt in (") +
           tp::inStockKindList() + QStringLiteral(") and ch='') order by a.P_ID");
}

// With a book quantity of 10, countIsBook gives pdsl 10 and difference 0, otherwise pdsl 0 and
// difference -10. Either way zt is false, so a preset line still counts as uncounted on the pages
// and in the posting.
void fillFromSnapshot(const ClientDataSet& rows, ClientDataSet& sheet, bool costPrice, bool countIsBook)
{
    tp::doc::declare(sheet, sheetFields());
    auto& r = const_cast<ClientDataSet&>(rows);
    eachRow(r, [&] {
        const double book = f(r, "kcsl").AsFloat();
        sheet.Append();
        for (const char* n : {"spid", "spmc", "dw", "lx", "tm", "ys", "pz"}) f(sheet, n).setAsString(f(r, n).AsString());
        f(sheet, "jm").setAsString(f(r, "jm").AsString().toUpper());
        f(sheet, "kcsl").setAsFloat(book);
        f(sheet, "dj").setAsCurrency(costPrice ? f(r, "cb").AsCurrency() : f(r, "lsj").AsCurrency());
        // Trimmed because an empty ch is what tells a quantity line from a serial one; blanks
        // alone would turn it into a serial line.
        f(sheet, "ch").setAsString(f(r, "ch").AsString().trimmed());
        f(sheet, "pdsl").setAsFloat(countIsBook ? book : 0.0);
        recompute(sheet);
        f(sheet, "zt").setAsBoolean(false);
        sheet.Post();
    });
    if (!sheet.IsEmpty()) sheet.First();
}

QString savedLinesSql(const QString& number)
{
    return QStringLiteral("select a.P_ID as spid,b.P_Name as spmc,b.P_Unit as dw,c.NoteName as lx,b.P_NameShort as jm,b.P_Tm as tm,"
                          "a.Part_SL,a.Part_cb,a.pd_sl,a.zt,a.ch from StockPD a join PartBasic b on a.P_ID=b.P_ID"
                          " left join Part_Class c on b.P_Specifications=c.Child_Num where a.PDZT=0 and a.PD_ID=") +
           QuotedStr(number) + QStringLiteral(" order by a.id");
}

// The difference and amount are not part of the saved rows, so recompute derives them again from
// quantity, count and price. zt is restored as saved, so counting can go on where it stopped.
void fillFromSaved(const ClientDataSet& rows, ClientDataSet& sheet)
{
    tp::doc::declare(sheet, sheetFields());
    auto& r = const_cast<ClientDataSet&>(rows);
    eachRow(r, [&] {
        sheet.Append();
        for (const char* n : {"spid", "spmc", "dw", "lx", "jm", "tm", "ch"}) f(sheet, n).setAsString(f(r, n).AsString());
        f(sheet, "kcsl").setAsFloat(f(r, "Part_SL").AsFloat());
        f(sheet, "dj").setAsCurrency(f(r, "Part_cb").AsCurrency());
        f(sheet, "pdsl").setAsFloat(f(r, "pd_sl").AsFloat());
        recompute(sheet);
        f(sheet, "zt").setAsBoolean(f(r, "zt").AsBoolean());
        sheet.Post();
    });
    if (!sheet.IsEmpty()) sheet.First();
}

// Two letters and 14 digits make 16 characters, within the 20 that pd_id holds. The number has a
// resolution of one second, taken from the local clock.
QString newNumber() { return QStringLiteral("PD") + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss")); }

} // namespace stocktake
