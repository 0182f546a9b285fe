// The period and criteria queries that no client calls. They read the books as the postings write
// them: movement kinds and signs of StockChange (2 receipt +, 3 purchase return −, 4 sale +,
// 5 sales return −, 7 transfer out, 9 loss −, 10 gain +), heads in PJ_CK / PJ_RK (returns stored
// negated), orders in TempSheet (22 purchase, 44 sales).
//
// Conventions of every query here:
// - rq1, rq2: first and last day "yyyy-mm-dd"; the first ten characters of the date column are
//   compared, both ends included; an empty end is open.
// - t_str: search text (trimmed; empty: no condition), matched with LIKE as a literal text.
// - Chain_ID: a branch code; '' means every branch.
// - W_Name: a warehouse; '' or "所有仓库" means every warehouse. The terminal's signatures have no
//   W_Name and come through the same handlers.
// - dj_zt (purchase side) and xszt (sales side): 1 documents only, 2 returns only, else both.
//
// Criteria packets (one row; fields looked up by name, case-insensitive; a missing or empty field,
// or an "all" caption such as "所有仓库", "所有员工", "所有类型", sets no condition):
// - Select_KcDb: rq1, rq2 (period), W_Name (sending warehouse), w_name_kcdb (receiving warehouse),
//   Personnel_Name (handler), str (document number, remark, goods code, name, short code, barcode
//   or serial number), Chain_ID.
// - Select_KcCx: W_Name, splx (goods category code, with every category below it), str (goods code,
//   name, short code or barcode), yc0 (flag "隐藏0库存商品": leave out stock rows of quantity 0).
// - Select_KcCx_CH: W_Name, splx, str (goods code, name, short code or serial number).
#include "app_server/Call.h"
#include "app_server/db/Schema.h"
#include "protocol/Exception.h"
#include "uncalled_sql.h"
#include <QDate>
#include <array>
#include <QMap>
#include <QSqlQuery>

namespace srv {

namespace {

using namespace uncalled;

// Common ending of the handlers: the packet goes out as v1, the message is cleared and the result
// is a 32-bit 0. The packet is taken by value and moved on, so a handler that built its own passes
// it with std::move.
tp::Value answer(Call& c, tp::DataPacket p)
{
    c.set("v1", tp::OleVariant(std::move(p)));
    c.setMessage(QString());
    return qint32(0);
}

// has is asked first because some signatures come without W_Name; they get an empty name, and with
// it no warehouse condition.
QString wName(Call& c) { return c.has("W_Name") ? c.str("W_Name") : QString(); }
// 0 when the call carries no Update_Sl. Only selectKcCx and selectKcCxCH use it, as the argument
// of limitClause.
int rowLimit(Call& c) { return c.has("Update_Sl") ? c.integer("Update_Sl") : 0; }
// Guards the "id in (select ...)" conditions of stockDocuments and selectKcDb. With blank text
// their subquery would list every document of the kind and test nothing, so they leave it out
// altogether.
bool hasText(const QString& t) { return !t.trimmed().isEmpty(); }

// 1: the document kind only, 2: its return only, else both.
QString kinds(const QString& column, int mode, int doc, int ret)
{
    // The kinds are integers fixed in the code, so they are written into the text and add nothing
    // to the binds. That lets callers put this test at any place before their bound conditions.
    if (mode == 1) return QStringLiteral("%1=%2").arg(column).arg(doc);
    if (mode == 2) return QStringLiteral("%1=%2").arg(column).arg(ret);
    // Any other mode, 0 included, takes both: for sc.zt with 4 and 5 the text becomes "sc.zt in
    // (4,5)".
    return QStringLiteral("%1 in (%2,%3)").arg(column).arg(doc).arg(ret);
}

// The movement rows' text condition: document, remark, handler, party, goods or serial number.
const QStringList kLineText{QStringLiteral("sc.id"),      QStringLiteral("sc.InvoiceNO"), QStringLiteral("sc.DW_Name"),
                            QStringLiteral("sc.P_ID"),    QStringLiteral("p.P_Name"),     QStringLiteral("p.P_NameShort"),
                            QStringLiteral("p.P_Tm"),     QStringLiteral("sc.ch")};

// ---------------------------------------------------------------- stock documents

// Loss (9) and gain (10) reports, one row per document; a document matches the text when one of
// its lines does.
tp::Value stockDocuments(Call& c, int kind)
{
    // Grouping by document means that each column outside the key needs an aggregate; max picks
    // one value out of the lines. abs lets the negative quantities of a loss count upwards: lines
    // of -2 at 10 and -1 at 30 give zsl 3 and zje 50.
    Sql s(QStringLiteral("select id, zt, max(ztsm) as ztsm, max(Date_Time) as Date_Time, max(W_Name) as W_Name,"
                         " max(Personnel_Name) as Personnel_Name, max(InvoiceNO) as InvoiceNO, max(U_Name) as U_Name,"
                         " max(Chain_ID) as Chain_ID, sum(abs(sl)) as zsl, sum(abs(sl)*dj) as zje"
                         " from StockChange where zt=%1").arg(kind));
    addPeriod(s, QStringLiteral("Date_Time"), c.str("rq1"), c.str("rq2"));
    addEquals(s, QStringLiteral("Chain_ID"), c.str("Chain_ID"));
    const QString t = c.str("t_str");
    if (hasText(t)) {
        // The text selects documents in a subquery instead of filtering the outer lines. Tested on
        // the outer rows it would cut zsl and zje down to the matching lines, where the report
        // wants the totals of the whole document. zt is tested inside as well, so that a line of
        // another kind with the same id does not count as a match.
        s.add(QStringLiteral(" and id in (select sc.id from StockChange sc left join PartBasic p on p.P_ID=sc.P_ID where sc.zt=%1").arg(kind));
        addContains(s, kLineText + QStringList{QStringLiteral("sc.Personnel_Name")}, t);
        s.add(QStringLiteral(")"));
    }
    s.add(QStringLiteral(" group by id, zt order by max(Date_Time) desc, id"));
    // zsl and zje are computed and belong to no table, so hints tell fetch that they are a
    // quantity and an amount. The hint names must equal the aliases in the select.
    return answer(c, fetch(c.db(), s, {"StockChange"}, {qty("zsl"), money("zje")}));
}

tp::Value selectBS(Call& c) { return stockDocuments(c, 9); }
tp::Value selectBY(Call& c) { return stockDocuments(c, 10); }

// Stocktaking sheets, saved (PDZT 0) and posted, one row per sheet.
tp::Value selectKcpd(Call& c)
{
    // cyje is the value of the difference between counted and book quantity at the line's cost:
    // book 10, counted 8, cost 5 gives (8-10)*5 = -10, a shortage. The "where 1=1" is there so
    // that the conditions added below, which continue with "and", have something to follow.
    Sql s(QStringLiteral("select PD_ID, max(PDZT) as PDZT, max(Date_Time) as Date_Time, max(W_Name) as W_Name,"
                         " max(U_Name) as U_Name, max(Personnel_Name) as Personnel_Name, max(Chain_ID) as Chain_ID,"
                         " count(*) as hs, sum(Part_SL) as kcsl, sum(pd_sl) as pdsl, sum((pd_sl-Part_SL)*Part_cb) as cyje"
                         " from StockPD where 1=1"));
    addPeriod(s, QStringLiteral("Date_Time"), c.str("rq1"), c.str("rq2"));
    addEquals(s, QStringLiteral("Chain_ID"), c.str("Chain_ID"));
    s.add(QStringLiteral(" group by PD_ID order by max(Date_Time) desc, PD_ID"));
    return answer(c, fetch(c.db(), s, {"StockPD"}, {whole("hs"), qty("kcsl"), qty("pdsl"), money("cyje")}));
}

// ---------------------------------------------------------------- orders

// Open and retired orders of a kind, one row per order; the party name falls back on the master
// record when the rows carry none.
tp::Value orders(Call& c, int kind, const QString& partyJoin, const QString& partyName)
{
    // nullif turns an empty name on the row into null, so coalesce goes on to the master's name
    // and at last to ''. partyJoin must match at most one master row for each line, or zsl and zje
    // would count lines twice. dzl is a factor on the price: 2 at 100 with dzl 0.9 adds 180 to
    // zje. The first arg call fills %1 and %2 in one pass, which leaves %3 for the kind.
    Sql s(QStringLiteral("select t.id, max(t.zt) as zt, max(t.SaveZT) as SaveZT, max(t.Provide_id) as Provide_id,"
                         " max(coalesce(nullif(t.Provide_Name,''), %1, '')) as Provide_Name, max(t.W_Name) as W_Name,"
                         " max(t.Date_Time) as Date_Time, max(t.JhRQ) as JhRQ, max(t.Personnel_Name) as Personnel_Name,"
                         " max(t.Settlement) as Settlement, max(t.U_Name) as U_Name, max(t.Chain_ID) as Chain_ID,"
                         " max(t.yfje) as yfje, max(t.dj_bz) as dj_bz, max(t.Temp_DateTime) as Temp_DateTime,"
                         " sum(t.sl) as zsl, sum(t.dj*t.sl*t.dzl) as zje from TempSheet t %2 where t.zt=%3")
              .arg(partyName, partyJoin).arg(kind));
    addPeriod(s, QStringLiteral("t.Date_Time"), c.str("rq1"), c.str("rq2"));
    addEquals(s, QStringLiteral("t.Chain_ID"), c.str("Chain_ID"));
    s.add(QStringLiteral(" group by t.id order by max(t.Date_Time) desc, t.id"));
    return answer(c, fetch(c.db(), s, {"TempSheet"}, {qty("zsl"), money("zje")}));
}

tp::Value selectCgdd(Call& c)
{
    // The alias g in the join has to be the one the name expression uses, since orders pastes both
    // into the same query.
    return orders(c, 22, QStringLiteral("left join ProvideBasic g on g.Provide_id=t.Provide_id"), QStringLiteral("g.Provide_Name"));
}
tp::Value selectXSdd(Call& c)
{
    // Sales orders keep the customer's code in the same Provide_id column of TempSheet, so here it
    // is matched with C_ID of the customers.
    return orders(c, 44, QStringLiteral("left join CustomerBasic k on k.C_ID=t.Provide_id"), QStringLiteral("k.C_Name"));
}

// Lines of one order. The kind is tested along with the id, so an order number of the other kind
// returns no rows. The left join keeps lines whose goods record is missing; their goods columns
// are then null, and the unit falls back to ''.
tp::Value orderLines(Call& c, int kind)
{
    Sql s(QStringLiteral("select t.id, t.P_ID, p.P_Name, coalesce(nullif(t.T_P_Unit,''), p.P_Unit, '') as T_P_Unit, p.P_Type,"
                         " p.P_Brand, t.T_P_Tm, t.dj, t.sl, t.dzl, t.dj*t.sl*t.dzl as zje, t.ch, t.ys, t.pz, t.bz, t.SaveZT"
                         " from TempSheet t left join PartBasic p on p.P_ID=t.P_ID where t.id=? and t.zt=%1").arg(kind));
    // The id is the only "?" of this query; a blank one is still bound and is compared like any
    // other value, unlike the optional conditions elsewhere.
    s.binds << c.str("id").trimmed();
    return answer(c, fetch(c.db(), s, {"TempSheet", "PartBasic"}, {money("zje")}));
}

tp::Value selectCgddMx(Call& c) { return orderLines(c, 22); }
tp::Value selectXSddMx(Call& c) { return orderLines(c, 44); }

// ---------------------------------------------------------------- purchase and sales documents

tp::Value selectJthcx(Call& c)
{
    // qk is what is still open on the document: due 100, paid 60, discount 10 and no prepayment
    // used leave 30. A return is stored negated, so its open amount comes out negative. The left
    // join to the suppliers only serves the text search below and keeps documents whose supplier
    // is not on file.
    Sql s(QStringLiteral("select r.id, r.Dj_zt, r.Date_Time, r.Provide_id, r.Provide_Name, r.W_Name, r.Personnel_Name,"
                         " r.Settlement, r.YF_je, r.SF_je, r.YH_je, r.yfk_je, r.YF_je-r.SF_je-r.YH_je-r.yfk_je as qk,"
                         " r.InvoiceNO, r.bz, r.u_name, r.Chain_ID, r.rk_jrrq, r.TH_Zt"
                         " from PJ_RK r left join ProvideBasic g on g.Provide_id=r.Provide_id where ")
          + kinds(QStringLiteral("r.Dj_zt"), c.integer("dj_zt"), 1, 2));
    addPeriod(s, QStringLiteral("r.Date_Time"), c.str("rq1"), c.str("rq2"));
    addEquals(s, QStringLiteral("r.Chain_ID"), c.str("Chain_ID"));
    addEquals(s, QStringLiteral("r.W_Name"), wName(c));
    // Code and name are searched as the document holds them; short name and telephone can only
    // come from the supplier's record, so those two find nothing when the record is missing.
    addContains(s, {QStringLiteral("r.id"), QStringLiteral("r.InvoiceNO"), QStringLiteral("r.bz"), QStringLiteral("r.Provide_id"),
                    QStringLiteral("r.Provide_Name"), QStringLiteral("g.Provide_NameShort"), QStringLiteral("g.Provide_Tel")},
                c.str("t_str"));
    // The id breaks ties between documents of the same time, which keeps the order of the rows
    // steady.
    s.add(QStringLiteral(" order by r.Date_Time desc, r.id desc"));
    return answer(c, fetch(c.db(), s, {"PJ_RK"}, {money("qk")}));
}

// Lines with their stored signs: returns are negative, so sums give net figures.
Sql lineQuery(int mode, int doc, int ret, bool sales)
{
    // Shared by the purchase and the sales line queries; callers go on with their own conditions
    // because the text ends in the kind test. For sales, cost and profit are put in between zje
    // and ch, and the inserted piece brings its own comma so that the list stays valid without it.
    // Profit follows the sign of the quantity: 2 at 100 with dzl 0.9 and cost 60 give (90-60)*2 =
    // 60, and the same goods returned give -60.
    Sql s(QStringLiteral("select sc.Auto_ID, sc.id, sc.zt, sc.ztsm, sc.P_ID, p.P_Name, sc.T_P_Unit, p.P_Type, sc.dj, sc.sl,"
                         " sc.dzl, sc.dj*sc.sl*sc.dzl as zje,%1 sc.ch, sc.ys, sc.pz, sc.bz, sc.Date_Time, sc.W_Name, sc.DW_ID,"
                         " sc.DW_Name, sc.Personnel_Name, sc.Settlement, sc.U_Name, sc.InvoiceNO, sc.Chain_ID, sc.jrrq"
                         " from StockChange sc left join PartBasic p on p.P_ID=sc.P_ID where ")
              .arg(sales ? QStringLiteral(" sc.cb, (sc.dj*sc.dzl-sc.cb)*sc.sl as lr,") : QString())
          + kinds(QStringLiteral("sc.zt"), mode, doc, ret));
    return s;
}

tp::Value selectJthcxMx(Call& c)
{
    // The same choice maps to other numbers than in selectJthcx: dj_zt 2 means sc.zt=3 on the
    // movement lines but r.Dj_zt=2 on the heads.
    Sql s = lineQuery(c.integer("dj_zt"), 2, 3, false);
    addPeriod(s, QStringLiteral("sc.Date_Time"), c.str("rq1"), c.str("rq2"));
    addEquals(s, QStringLiteral("sc.W_Name"), wName(c));
    addContains(s, kLineText, c.str("t_str"));
    s.add(QStringLiteral(" order by sc.Auto_ID desc"));
    return answer(c, fetch(c.db(), s, {"StockChange", "PartBasic"}, {money("zje")}));
}

tp::Value selectXscx(Call& c)
{
    // lr is the document's profit after discount: due 200, cost 120 and discount 10 leave 70. It
    // does not depend on what was paid, while qk does. For returns both are computed from negated
    // amounts, so they reduce a total formed over the rows.
    Sql s(QStringLiteral("select h.id, h.Dj_zt, h.Date_Time, h.C_id, h.C_Name, h.W_Name, h.Personnel_Name, h.Settlement,"
                         " h.YS_je, h.SS_je, h.YH_je, h.yfk_je, h.YS_je-h.SS_je-h.YH_je-h.yfk_je as qk, h.FK_Xj, h.FK_Czk,"
                         " h.FK_Xyk, h.FK_Djq, h.FK_JF, h.FK_Zfb, h.FK_Wx, h.FK_Qt1, h.FK_Qt2, h.ZfbWx_ID, h.XS_CB,"
                         " h.YS_je-h.XS_CB-h.YH_je as lr, h.InvoiceNO, h.ck_jrrq, h.U_Name, h.bz, h.th_zt, h.Chain_ID"
                         " from PJ_CK h left join CustomerBasic k on k.C_ID=h.C_id where ")
          + kinds(QStringLiteral("h.Dj_zt"), c.integer("xszt"), 1, 2));
    addPeriod(s, QStringLiteral("h.Date_Time"), c.str("rq1"), c.str("rq2"));
    addEquals(s, QStringLiteral("h.Chain_ID"), c.str("Chain_ID"));
    addEquals(s, QStringLiteral("h.W_Name"), wName(c));
    // As in selectJthcx, short name and telephone come from the master record and the other
    // columns from the document itself.
    addContains(s, {QStringLiteral("h.id"), QStringLiteral("h.InvoiceNO"), QStringLiteral("h.bz"), QStringLiteral("h.C_id"),
                    QStringLiteral("h.C_Name"), QStringLiteral("k.C_NameShort"), QStringLiteral("k.C_Tel")},
                c.str("t_str"));
    s.add(QStringLiteral(" order by h.Date_Time desc, h.id desc"));
    return answer(c, fetch(c.db(), s, {"PJ_CK"}, {money("qk"), money("lr")}));
}

tp::Value selectXscxMx(Call& c)
{
    // The last argument asks lineQuery for the columns cb and lr; the hint for lr further down
    // relies on it.
    Sql s = lineQuery(c.integer("xszt"), 4, 5, true);
    addPeriod(s, QStringLiteral("sc.Date_Time"), c.str("rq1"), c.str("rq2"));
    addEquals(s, QStringLiteral("sc.Chain_ID"), c.str("Chain_ID"));
    addEquals(s, QStringLiteral("sc.W_Name"), wName(c));
    // In addition to the usual line columns the customer's code is searched, which selectJthcxMx
    // does not do for suppliers.
    addContains(s, kLineText + QStringList{QStringLiteral("sc.DW_ID")}, c.str("t_str"));
    s.add(QStringLiteral(" order by sc.Auto_ID desc"));
    return answer(c, fetch(c.db(), s, {"StockChange", "PartBasic"}, {money("zje"), money("lr")}));
}

// ---------------------------------------------------------------- party accounts

// Arrears a of a head, split by sign: qk (owed) and yf (prepaid); je = Σ (due − paid − discount),
// which equals the party's balance because the prepayment deductions sum to 0.
struct Side {
    const char* heads;    // PJ_RK or PJ_CK
    const char* party;    // master table
    const char* partyKey; // its key
    const char* headKey;  // the head's party column
    const char* headName; // the head's party name column
    const char* due;      // YF_je / YS_je
    const char* paid;     // SF_je / SS_je
    // Columns of the master record that the search text is matched with. They carry the alias g,
    // which accounts and accountDocuments give the master table; renaming it there means changing
    // it here.
    QStringList partyText;
};

// The strings are assigned by position, in the order of the fields of Side. They all have the same
// type, so a swapped pair such as due and paid would compile and only show in the figures.
const Side kSupplier{"PJ_RK", "ProvideBasic", "Provide_id", "Provide_id", "Provide_Name", "YF_je", "SF_je",
                     {QStringLiteral("g.Provide_id"), QStringLiteral("g.Provide_Name"), QStringLiteral("g.Provide_NameShort"),
                      QStringLiteral("g.Provide_Tel")}};
// The customers' key is written C_ID in the master and C_id in the heads. The result column takes
// the head's spelling, because the select uses headKey.
const Side kCustomer{"PJ_CK", "CustomerBasic", "C_ID", "C_id", "C_Name", "YS_je", "SS_je",
                     {QStringLiteral("g.C_ID"), QStringLiteral("g.C_Name"), QStringLiteral("g.C_NameShort"),
                      QStringLiteral("g.C_Tel")}};

// The outer parentheses are needed: the callers write a minus directly before this text. With due
// 100 and paid 130 it is -30 and its negation 30; without them the minus would reach the first
// term only.
QString arrears(const Side& sd)
{
    return QStringLiteral("(h.%1-h.%2-h.YH_je-h.yfk_je)").arg(QLatin1String(sd.due), QLatin1String(sd.paid));
}

// One row for each party that has a head within the conditions. The aliases let both sides share
// the query while suppliers answer with YF and SF and customers with YS and SS.
tp::Value accounts(Call& c, const Side& sd, const char* dueAlias, const char* paidAlias)
{
    const QString a = arrears(sd);
    // The sign is split document by document before summing, so amounts owed and prepaid do not
    // cancel out: open amounts of 50 and -20 give qk 50 and t_yf 20, not 30 and 0. The inner join
    // drops heads whose party is not in the master table. The first arg call fills %1 to %9 in one
    // pass and leaves %10 to the second; a further marker has to keep to that order.
    Sql s(QStringLiteral("select h.%1, max(h.%2) as %2, sum(h.%3) as %4, sum(h.%5) as %6, sum(h.YH_je) as YH,"
                         " sum(h.yfk_je) as yfk, sum(case when %7>0 then %7 else 0 end) as qk,"
                         " sum(case when %7<0 then -%7 else 0 end) as t_yf, sum(h.%3-h.%5-h.YH_je) as je"
                         " from %8 h join %9 g on g.%10=h.%1 where 1=1")
              .arg(QLatin1String(sd.headKey), QLatin1String(sd.headName), QLatin1String(sd.due), QLatin1String(dueAlias),
                   QLatin1String(sd.paid), QLatin1String(paidAlias), a, QLatin1String(sd.heads), QLatin1String(sd.party))
              .arg(QLatin1String(sd.partyKey)));
    // The conditions choose the heads that are summed. With a first day given, what was left open
    // on earlier documents is in none of the figures.
    addPeriod(s, QStringLiteral("h.Date_Time"), c.str("rq1"), c.str("rq2"));
    addEquals(s, QStringLiteral("h.Chain_ID"), c.str("Chain_ID"));
    addContains(s, sd.partyText, c.str("t_str"));
    s.add(QStringLiteral(" group by h.%1 order by h.%1").arg(QLatin1String(sd.headKey)));
    // The due and paid aliases are used for the hints too, so the columns and their types stay in
    // step for both sides.
    return answer(c, fetch(c.db(), s, {sd.heads},
                           {money(dueAlias), money(paidAlias), money("YH"), money("yfk"), money("qk"), money("t_yf"), money("je")}));
}

// The documents behind the figures of accounts, one row each, with the same split into owed and
// prepaid. extra is a list of further head columns with the prefix h.; it stands between a comma
// and "from", so it must not be empty.
tp::Value accountDocuments(Call& c, const Side& sd, const QString& extra)
{
    const QString a = arrears(sd);
    // At most one of qk and yf differs from 0: an open amount of 30 gives qk 30 and yf 0, one of
    // -30 gives qk 0 and yf 30, and a settled document has 0 in both. The marker %5 is used four
    // times and each is replaced by the whole expression.
    Sql s(QStringLiteral("select h.id, h.Dj_zt, h.Date_Time, h.%1, h.%2, h.W_Name, h.InvoiceNO, h.sm, h.%3, h.%4, h.YH_je,"
                         " h.yfk_je, case when %5>0 then %5 else 0 end as qk, case when %5<0 then -%5 else 0 end as yf,"
                         " h.Personnel_Name, h.Settlement, h.bz, %6 from %7 h join %8 g on g.%9=h.%1 where 1=1")
              .arg(QLatin1String(sd.headKey), QLatin1String(sd.headName), QLatin1String(sd.due), QLatin1String(sd.paid), a,
                   extra, QLatin1String(sd.heads), QLatin1String(sd.party), QLatin1String(sd.partyKey)));
    addPeriod(s, QStringLiteral("h.Date_Time"), c.str("rq1"), c.str("rq2"));
    // A call may come without Chain_ID, so it is asked for first; such a call covers every branch.
    if (c.has("Chain_ID")) addEquals(s, QStringLiteral("h.Chain_ID"), c.str("Chain_ID"));
    // Since the rows are documents here, the document number can be searched as well, which would
    // make no sense in the totals of accounts.
    addContains(s, sd.partyText + QStringList{QStringLiteral("h.id")}, c.str("t_str"));
    s.add(QStringLiteral(" order by h.Date_Time desc, h.id desc"));
    return answer(c, fetch(c.db(), s, {sd.heads}, {money("qk"), money("yf")}));
}

tp::Value selectGhszw(Call& c) { return accounts(c, kSupplier, "YF", "SF"); }
tp::Value selectKhzw(Call& c) { return accounts(c, kCustomer, "YS", "SS"); }
// The last argument carries the head columns in which the two sides differ; customers have two of
// them in one string.
tp::Value selectGhszwMx(Call& c) { return accountDocuments(c, kSupplier, QStringLiteral("h.rk_jrrq")); }
tp::Value selectKhzwMx(Call& c) { return accountDocuments(c, kCustomer, QStringLiteral("h.HK_Date_Time, h.ck_jrrq")); }

tp::Value selectHycz(Call& c)
{
    // zje is the amount plus the extra amount of the row: 500 and 50 give 550. The left join keeps
    // rows whose member is not on file; their M_Name is null.
    Sql s(QStringLiteral("select m.id, m.M_ID, h.M_Name, m.M_DataTime, m.M_M_Money, m.M_Yh_Money, m.M_M_Money+m.M_Yh_Money as zje,"
                         " m.Settlement, m.U_Name, m.M_M_bz, m.Chain_ID, m.dqje from M_Money m left join Member h on h.M_ID=m.M_ID"
                         " where 1=1"));
    addPeriod(s, QStringLiteral("m.M_DataTime"), c.str("rq1"), c.str("rq2"));
    addEquals(s, QStringLiteral("m.Chain_ID"), c.str("Chain_ID"));
    addContains(s, {QStringLiteral("m.M_ID"), QStringLiteral("h.M_Name"), QStringLiteral("h.M_NameShort"), QStringLiteral("h.M_Tel")},
                c.str("t_str"));
    s.add(QStringLiteral(" order by m.M_DataTime desc, m.M_ID"));
    return answer(c, fetch(c.db(), s, {"M_Money", "Member"}, {money("zje")}));
}

// ---------------------------------------------------------------- summaries

enum class Way { Goods, Category, Party, Employee };

// Purchase (2, 3) or sales (4, 5) lines of the period summed one way: documents and returns apart,
// then net (the returns' stored quantities are negative).
tp::Value summary(Call& c, bool sales, Way way)
{
    // From here on doc and ret decide every figure: 4 and 5 for sales, 2 and 3 for purchases. Each
    // case of the switch sets three things that belong together, namely the leading columns, the
    // column to group by and the hints for those columns.
    const int doc = sales ? 4 : 2, ret = sales ? 5 : 3;
    QString head, group;
    // fetch is given no table names at the end, so the leading columns need hints too. They must
    // use the aliases of the head text.
    std::vector<Hint> hints;
    switch (way) {
    case Way::Goods:
        // dj is the average price weighted by quantity, with returns weighing in by their absolute
        // quantity: 2 at 10 and a return of -1 at 16 give (20+16)/3 = 12. It leaves dzl out, so dj
        // times zsl is not zje in general. The case keeps a goods whose quantities are all 0 from
        // dividing by 0.
        head = QStringLiteral("sc.P_ID as spid, max(p.P_Name) as spmc, max(p.P_Unit) as dw, max(p.P_Type) as gg,"
                              " max(lx.NoteName) as splx, case when sum(abs(sc.sl))<>0 then sum(sc.dj*abs(sc.sl))/sum(abs(sc.sl))"
                              " else 0 end as dj,");
        group = QStringLiteral("sc.P_ID");
        hints = {text("spid"), text("spmc", 100), text("dw", 20), text("gg"), text("splx"), money("dj")};
        break;
    case Way::Category:
        // Lines without a goods record have no category, and a category may lack its name;
        // coalesce shows both as '' instead of null.
        head = QStringLiteral("coalesce(p.P_Specifications,'') as lxid, max(coalesce(lx.NoteName,'')) as splx,");
        group = QStringLiteral("p.P_Specifications");
        hints = {text("lxid", 20), text("splx")};
        break;
    case Way::Party:
        // The party's code and name come from the lines themselves, so parties that are no longer
        // on file still appear. Only the aliases differ between customers and suppliers, and the
        // hints below follow the same choice.
        head = sales ? QStringLiteral("sc.DW_ID as khid, max(sc.DW_Name) as khmc,") : QStringLiteral("sc.DW_ID as ghsid, max(sc.DW_Name) as ghsmc,");
        group = QStringLiteral("sc.DW_ID");
        hints = sales ? std::vector<Hint>{text("khid", 20), text("khmc", 200)} : std::vector<Hint>{text("ghsid", 20), text("ghsmc", 200)};
        break;
    case Way::Employee:
        // The name is the key, so lines of two employees with the same name end up in one row.
        head = QStringLiteral("sc.Personnel_Name as ygmc,");
        group = QStringLiteral("sc.Personnel_Name");
        hints = {text("ygmc")};
        break;
    }
    // The names of the document columns change with the side, while the return and net columns are
    // called the same for both.
    const char* q1 = sales ? "xssl" : "jhsl";
    const char* m1 = sales ? "xsje" : "jhje";
    // Stored returns are negative; thsl and thje negate them to show positive figures, and zsl and
    // zje add the stored values to get the net. With dzl 1, a sale of 5 at 10 and a return of -2
    // at 10 give xssl 5, xsje 50, thsl 2, thje 20, zsl 3 and zje 30. The two arg calls for the
    // kinds come first, so that the last call fills the aliases into the markers that remain.
    QString sums = QStringLiteral(" sum(case when sc.zt=%1 then sc.sl else 0 end) as %3,"
                                  " sum(case when sc.zt=%1 then sc.dj*sc.sl*sc.dzl else 0 end) as %4,"
                                  " sum(case when sc.zt=%2 then -sc.sl else 0 end) as thsl,"
                                  " sum(case when sc.zt=%2 then -sc.dj*sc.sl*sc.dzl else 0 end) as thje,"
                                  " sum(sc.sl) as zsl, sum(sc.dj*sc.sl*sc.dzl) as zje")
                       .arg(doc).arg(ret).arg(QLatin1String(q1), QLatin1String(m1));
    // Cost and profit are summed for sales only. Here too the returns subtract, so both are net
    // figures like zje.
    if (sales) sums += QStringLiteral(", sum(sc.cb*sc.sl) as cb, sum((sc.dj*sc.dzl-sc.cb)*sc.sl) as lr");
    // The sums count on one goods record for each P_ID and one Part_Class row for each Child_Num;
    // a second row with the same code would add the same lines twice. The rule category.newCode
    // refuses a category code that exists already.
    Sql s(QStringLiteral("select ") + head + sums
          + QStringLiteral(" from StockChange sc left join PartBasic p on p.P_ID=sc.P_ID"
                           " left join Part_Class lx on lx.Child_Num=p.P_Specifications where sc.zt in (%1,%2)").arg(doc).arg(ret));
    addPeriod(s, QStringLiteral("sc.Date_Time"), c.str("rq1"), c.str("rq2"));
    addEquals(s, QStringLiteral("sc.Chain_ID"), c.str("Chain_ID"));
    // The text filters lines, not whole documents, so the sums hold only the lines that match.
    // This differs from stockDocuments, where one matching line brings in the complete document.
    addContains(s, kLineText + QStringList{QStringLiteral("sc.Personnel_Name")}, c.str("t_str"));
    s.add(QStringLiteral(" group by %1 order by zje desc").arg(group));
    hints.insert(hints.end(), {qty(q1), money(m1), qty("thsl"), money("thje"), qty("zsl"), money("zje"), money("cb"), money("lr")});
    return answer(c, fetch(c.db(), s, {}, hints));
}

tp::Value selectSphz(Call& c) { return summary(c, false, Way::Goods); }
tp::Value selectSplxhz(Call& c) { return summary(c, false, Way::Category); }
tp::Value selectGhshz(Call& c) { return summary(c, false, Way::Party); }
tp::Value selectSpxshz(Call& c) { return summary(c, true, Way::Goods); }
tp::Value selectSplxxshz(Call& c) { return summary(c, true, Way::Category); }
tp::Value selectKhXshz(Call& c) { return summary(c, true, Way::Party); }
// Way::Employee is used for sales only; none of the purchase handlers asks for it.
tp::Value selectYgXshz(Call& c) { return summary(c, true, Way::Employee); }

// Daily (10) or monthly (7) sales report: one row per day or month of the period, also when nothing
// was sold; t_str, when given, is the operator (U_Name). Movement figures from kinds 4 and 5, head
// figures from the sales and returns heads.
tp::Value salesReport(Call& c, int width)
{
    // An empty end is not open here as it is in the other queries: the loop at the end makes a row
    // for each day or month and needs both a first and a last one.
    const QDate d1 = c.dateTime("rq1").date(), d2 = c.dateTime("rq2").date();
    if (!d1.isValid() || !d2.isValid()) refuse(QStringLiteral("查询日期无效！"));
    // Bounds the number of rows: a difference of 36600 days still passes, which makes 36601 daily
    // rows. A last day before the first gives a negative difference, passes too, and ends in a
    // packet with fields but no rows.
    if (d1.daysTo(d2) > 36600) refuse(QStringLiteral("查询时间段太长！"));
    // The dates are written out again from the parsed values, so a time of day sent along has no
    // effect on the period.
    const QString from = d1.toString(QStringLiteral("yyyy-MM-dd")), to = d2.toString(QStringLiteral("yyyy-MM-dd"));
    Database& db = c.db();
    // Both queries take the same conditions, so the movement and the head figures in a row speak
    // of the same period, branch and operator. The operator is compared as a whole, while t_str is
    // a partial match in the other queries.
    auto filters = [&](Sql& s, const QString& prefix) {
        addPeriod(s, prefix + QStringLiteral("Date_Time"), from, to);
        addEquals(s, prefix + QStringLiteral("Chain_ID"), c.str("Chain_ID"));
        addEquals(s, prefix + QStringLiteral("U_Name"), c.str("t_str"));
    };
    // The first 10 characters of the date give the day, the first 7 the month: "2024-03-05 10:20"
    // becomes "2024-03-05" or "2024-03". The text has to equal what fmt produces below, because
    // the rows are looked up in the maps by it.
    const QString key = QStringLiteral("substr(Date_Time,1,%1)").arg(width);
    // The results are read by position, so the order quantity, amount, cost matters and the sums
    // need no aliases.
    Sql m(QStringLiteral("select %1, sum(sl), sum(dj*sl*dzl), sum(cb*sl) from StockChange where zt in (4,5)").arg(key));
    filters(m, QString());
    m.add(QStringLiteral(" group by %1").arg(key));
    // The order of these sums fixes the indexes of the array below: hd[0] is YS_je, hd[4] is FK_Xj
    // and hd[11] is FK_Qt1. Wx stands before Zfb here and in the fields of the packet. A sum added
    // here also changes the array size, the loop bound and the row.
    Sql h(QStringLiteral("select %1, sum(YS_je), sum(SS_je), sum(YH_je), sum(yfk_je), sum(FK_Xj), sum(FK_Czk), sum(FK_Xyk),"
                         " sum(FK_Djq), sum(FK_JF), sum(FK_Wx), sum(FK_Zfb), sum(FK_Qt1) from PJ_CK where Dj_zt in (1,2)").arg(key));
    filters(h, QString());
    h.add(QStringLiteral(" group by %1").arg(key));

    struct Moves {
        double sl = 0;
        tp::Currency je, cb;
    };
    QMap<QString, Moves> moves;
    {
        // The inner block destroys the query object before the next query runs.
        QSqlQuery q = db.exec(m.text, m.binds);
        while (q.next()) moves[q.value(0).toString()] = {q.value(1).toDouble(), moneyOf(q.value(2)), moneyOf(q.value(3))};
    }
    QMap<QString, std::array<tp::Currency, 12>> heads;
    {
        QSqlQuery q = db.exec(h.text, h.binds);
        while (q.next()) {
            std::array<tp::Currency, 12> v{};
            // Column 0 is the date key, so the sum at position i+1 goes to index i.
            for (int i = 0; i < 12; ++i) v[size_t(i)] = moneyOf(q.value(i + 1));
            heads[q.value(0).toString()] = v;
        }
    }

    tp::DataPacket p;
    p.fields.append({QStringLiteral("rq"), tp::FieldType::String, 20});
    p.fields.append({QStringLiteral("xssl"), tp::FieldType::Float, 0});
    // The order of the names is the order of the values in appendRow below; nothing but the
    // position ties them together.
    for (const char* f : {"xsje", "xslr", "xscb", "ysje", "ssje", "yhje", "yfkje", "qkje", "xj", "czk", "xyk", "djq", "jf", "wx", "zfb", "qt"})
        p.fields.append({QLatin1String(f), tp::FieldType::Currency, 0});
    auto cur = [](tp::Currency d) { return QVariant::fromValue(d); };
    const QString fmt = width == 7 ? QStringLiteral("yyyy-MM") : QStringLiteral("yyyy-MM-dd");
    // Months are stepped from their first day. From 20 January to 10 March that visits 1 January,
    // 1 February and 1 March; stepping from the 20th would reach 20 March, which is past the end,
    // and lose the March row. The figures of January still start on the 20th, since the queries
    // use the real first day.
    QDate d = width == 7 ? QDate(d1.year(), d1.month(), 1) : d1;
    for (; d <= d2; d = width == 7 ? d.addMonths(1) : d.addDays(1)) {
        const QString rq = d.toString(fmt);
        // value returns a default for a missing key, so a day without movements or heads gets a
        // row of zeros and the maps stay unchanged.
        const Moves mv = moves.value(rq);
        const auto hd = heads.value(rq, {});
        // The profit here is amount less cost of the movements and does not take off the heads'
        // discount. The open amount is due less paid, discount and prepayment: 1000, 900, 50 and 0
        // leave 50.
        p.appendRow({rq, mv.sl, cur(mv.je), cur(mv.je - mv.cb), cur(mv.cb), cur(hd[0]), cur(hd[1]), cur(hd[2]), cur(hd[3]),
                     cur(hd[0] - hd[1] - hd[2] - hd[3]), cur(hd[4]), cur(hd[5]), cur(hd[6]), cur(hd[7]), cur(hd[8]), cur(hd[9]),
                     cur(hd[10]), cur(hd[11])});
    }
    return answer(c, std::move(p));
}

// The argument is the length of the date key; salesReport also takes 7 as the sign for months.
tp::Value selectXsrb(Call& c) { return salesReport(c, 10); }
tp::Value selectXsyb(Call& c) { return salesReport(c, 7); }

// ---------------------------------------------------------------- stock

// Goods whose total stock over all warehouses is above their upper or below their lower limit
// (0: no limit); zt 1 only above, 2 only below, else above then below.
tp::Value selectKcBj(Call& c)
{
    Database& db = c.db();
    const int zt = c.integer("zt");
    // Builds one of the two lists. lx and test come from the two calls below and go into the text
    // as they are, so they must stay fixed strings.
    auto part = [&](const QString& lx, const QString& test) {
        // The total is formed in the subquery first, so a goods split over warehouses is measured
        // as a whole: 4 and 8 with an upper limit of 10 count as 12 and are listed. The join
        // leaves out goods that have no Stock row, even when they have a lower limit.
        Sql s(QStringLiteral("select p.P_ID, p.P_Name, p.P_Unit, p.P_Type, k.sl, p.P_StockUp, p.P_StockDown, '%1' as lx,"
                             " p.Lately_PurchasePrice, p.P_Tm from PartBasic p"
                             " join (select P_ID as kc_id, sum(Part_SL) as sl from Stock group by P_ID) k on k.kc_id=p.P_ID where %2")
                  .arg(lx, test));
        addContains(s, {QStringLiteral("p.P_ID"), QStringLiteral("p.P_Name"), QStringLiteral("p.P_NameShort"), QStringLiteral("p.P_Tm")},
                    c.str("T_Str"));
        s.add(QStringLiteral(" order by p.P_ID"));
        return fetch(db, s, {"PartBasic"}, {qty("sl"), text("lx", 20)});
    };
    tp::DataPacket out;
    // The comparisons are strict, so stock equal to a limit is not listed. As zt cannot be 1 and 2
    // at once, at least one of the two lists is always appended.
    if (zt != 2) appendRows(out, part(QStringLiteral("超出上限"), QStringLiteral("p.P_StockUp<>0 and k.sl>p.P_StockUp")));
    if (zt != 1) appendRows(out, part(QStringLiteral("超出下限"), QStringLiteral("p.P_StockDown<>0 and k.sl<p.P_StockDown")));
    return answer(c, std::move(out));
}

// Stock per warehouse and goods category: quantity, cost total, retail total (stock goods only).
tp::Value selectKcCxHz(Call& c)
{
    Database& db = c.db();
    // Quantities are valued in each stock row before they are summed, since cost may differ
    // between rows: 10 at cost 5 with a retail price of 8 add 50 to zcb and 80 to zje.
    Sql s(QStringLiteral("select s.W_Name, coalesce(p.P_Specifications,'') as lxid, max(coalesce(lx.NoteName,'')) as splx,"
                         " sum(s.Part_SL) as zsl, sum(s.Part_SL*s.Part_CB) as zcb, sum(s.Part_SL*p.P_RetailPrice) as zje"
                         " from Stock s join PartBasic p on p.P_ID=s.P_ID left join Part_Class lx on lx.Child_Num=p.P_Specifications"
                         " where p.Kc_SP=0"));
    addEquals(s, QStringLiteral("s.W_Name"), c.str("ckmc"));
    // Choosing a category includes the ones below it: subtreeCodes supplies the codes and addIn
    // tests the goods against them.
    addIn(s, QStringLiteral("p.P_Specifications"), subtreeCodes(db, QStringLiteral("Part_Class"), c.str("splx")));
    s.add(QStringLiteral(" group by s.W_Name, p.P_Specifications order by s.W_Name, lxid"));
    return answer(c, fetch(db, s, {"Stock"}, {text("lxid", 20), text("splx"), qty("zsl"), money("zcb"), money("zje")}));
}

// Shared by selectKcch, selectThch and selectBych, which therefore answer with the same columns.
// The query that uses it has to name the movements sc and the goods p.
const QString kUnitColumns = QStringLiteral("sc.Auto_ID, sc.id, sc.zt, sc.ztsm, sc.P_ID, p.P_Name, sc.ch, sc.ys, sc.pz, sc.dj,"
                                            " sc.dzl, sc.cb, sc.T_SL, sc.W_Name, sc.Date_Time, sc.DW_ID, sc.DW_Name");

// In-stock serial units of a goods, in one warehouse or (empty) in all, oldest first.
tp::Value selectKcch(Call& c)
{
    Sql s(QStringLiteral("select %1 from StockChange sc left join PartBasic p on p.P_ID=sc.P_ID"
                         " where sc.P_ID=? and sc.ch<>'' and sc.T_SL>0 and sc.zt in (%2)").arg(kUnitColumns, kInStockKinds));
    // The "?" marks are filled by position. The goods code stands first in the text, so it must be
    // bound before addEquals adds the warehouse.
    s.binds << c.str("p_id").trimmed();
    addEquals(s, QStringLiteral("sc.W_Name"), c.str("w_name"));
    s.add(QStringLiteral(" order by sc.Date_Time, sc.Auto_ID"));
    return answer(c, fetch(c.db(), s, {"StockChange", "PartBasic"}));
}

// Sold serial units of a goods that can still be taken back (returnable sale rows).
tp::Value selectThch(Call& c)
{
    // T_SL above 0 on the sale row marks a unit that has not been taken back yet. The latest sales
    // come first, the reverse of selectKcch.
    Sql s(QStringLiteral("select %1 from StockChange sc left join PartBasic p on p.P_ID=sc.P_ID"
                         " where sc.P_ID=? and sc.ch<>'' and sc.T_SL>0 and sc.zt=4 order by sc.Date_Time desc, sc.Auto_ID desc")
              .arg(kUnitColumns));
    s.binds << c.str("p_id").trimmed();
    return answer(c, fetch(c.db(), s, {"StockChange", "PartBasic"}));
}

// Serial units of a goods a gain report can bring back: their last movement is a loss, and they
// are neither in stock nor on loan.
tp::Value selectBych(Call& c)
{
    // The loss row must be the serial's latest one by Auto_ID: with a loss in row 40 and a gain in
    // row 55 the maximum is 55, so the loss is not offered again. The second test also shuts out a
    // serial that has an older row with T_SL still above 0 among the stock kinds or kind 15.
    Sql s(QStringLiteral("select %1 from StockChange sc left join PartBasic p on p.P_ID=sc.P_ID"
                         " where sc.P_ID=? and sc.zt=9 and sc.ch<>''"
                         " and sc.Auto_ID=(select max(x.Auto_ID) from StockChange x where x.ch=sc.ch)"
                         " and not exists (select 1 from StockChange y where y.ch=sc.ch and y.T_SL>0 and y.zt in (%2, 15))"
                         " order by sc.ch").arg(kUnitColumns, kInStockKinds));
    s.binds << c.str("p_id").trimmed();
    return answer(c, fetch(c.db(), s, {"StockChange", "PartBasic"}));
}

// ---------------------------------------------------------------- criteria packets

QString crit(const tp::DataPacket& p, std::initializer_list<const char*> names)
{
    if (p.rowCount() == 0) return QString();
    for (const char* n : names) {
        const int i = p.indexOf(QLatin1String(n));
        // The first name found in the packet decides, even when its cell is empty; further names
        // are tried only when the field itself is missing.
        if (i >= 0) {
            const QVariant& v = p.cell(0, i);
            return v.isValid() ? v.toString().trimmed() : QString();
        }
    }
    return QString();
}

bool critFlag(const tp::DataPacket& p, const char* name)
{
    const int i = p.rowCount() > 0 ? p.indexOf(QLatin1String(name)) : -1;
    if (i < 0) return false;
    const QVariant& v = p.cell(0, i);
    // The flag may arrive as text or as a number. Text counts as set unless it is blank, "0" or
    // "false" in any case, so " False " is off and "1" is on. Other types count as set when their
    // number is not 0, which makes a null cell off.
    if (v.metaType().id() == QMetaType::QString) {
        const QString s = v.toString().trimmed().toLower();
        return !(s.isEmpty() || s == u"0" || s == u"false");
    }
    return v.toDouble() != 0.0;
}

// Transfers, one row per document, from their sending rows (kind 7).
tp::Value selectKcDb(Call& c)
{
    const tp::DataPacket& k = c.packet("v2");
    // Each transfer is summed from its sending side alone, so a quantity is not counted a second
    // time on arrival. The receiving warehouse is read from w_name_kcdb of the same row.
    Sql s(QStringLiteral("select id, max(ztsm) as ztsm, max(Date_Time) as Date_Time, max(W_Name) as W_Name,"
                         " max(w_name_kcdb) as w_name_kcdb, max(Personnel_Name) as Personnel_Name, max(InvoiceNO) as InvoiceNO,"
                         " max(U_Name) as U_Name, max(Chain_ID) as Chain_ID, sum(abs(sl)) as zsl, sum(abs(sl)*dj) as zje"
                         " from StockChange where zt=7"));
    addPeriod(s, QStringLiteral("Date_Time"), crit(k, {"rq1"}), crit(k, {"rq2"}));
    addEquals(s, QStringLiteral("W_Name"), crit(k, {"W_Name"}));
    addEquals(s, QStringLiteral("w_name_kcdb"), crit(k, {"w_name_kcdb"}));
    addEquals(s, QStringLiteral("Personnel_Name"), crit(k, {"Personnel_Name"}));
    addEquals(s, QStringLiteral("Chain_ID"), crit(k, {"Chain_ID"}));
    const QString t = crit(k, {"str"});
    // As in stockDocuments, the text picks documents and not lines, so the totals still cover
    // every sending line of a document found.
    if (hasText(t)) {
        s.add(QStringLiteral(" and id in (select sc.id from StockChange sc left join PartBasic p on p.P_ID=sc.P_ID where sc.zt=7"));
        addContains(s, kLineText, t);
        s.add(QStringLiteral(")"));
    }
    s.add(QStringLiteral(" group by id order by max(Date_Time) desc, id"));
    return answer(c, fetch(c.db(), s, {"StockChange"}, {qty("zsl"), money("zje")}));
}

// Stock per goods in use over the chosen warehouses: zsl quantity, zje cost total, cb the
// quantity-weighted average cost (0 when the quantities sum to 0), xsze retail total, xssl sold.
tp::Value selectKcCx(Call& c)
{
    Database& db = c.db();
    const tp::DataPacket& k = c.packet("v2");
    // 10 at cost 5 in one warehouse and 30 at cost 7 in another give zsl 40, zje 260 and cb 260/40
    // = 6.5; a plain average of the two costs would give 6.
    Sql s(QStringLiteral("select p.P_ID, p.P_Name, p.P_Unit, lx.NoteName, p.P_Type, p.P_Brand, p.P_Tm, p.P_RetailPrice, p.P_Pz, p.P_Gn,"
                         " sum(s.Part_SL) as zsl, sum(s.Part_SL*s.Part_CB) as zje,"
                         " case when sum(s.Part_SL)<>0 then sum(s.Part_SL*s.Part_CB)/sum(s.Part_SL) else 0 end as cb,"
                         " sum(s.Part_SL*p.P_RetailPrice) as xsze, sum(s.xssl) as xssl"
                         " from Stock s join PartBasic p on p.P_ID=s.P_ID left join Part_Class lx on lx.Child_Num=p.P_Specifications"
                         " where p.P_StopUse=0"));
    addEquals(s, QStringLiteral("s.W_Name"), crit(k, {"W_Name"}));
    // The test is on single stock rows, before grouping. A goods with 5 in one warehouse and -5 in
    // another therefore stays in the list with zsl 0, while one with nothing but zero rows
    // disappears. xssl is then summed over the remaining rows only.
    if (critFlag(k, "yc0")) s.add(QStringLiteral(" and s.Part_SL<>0"));
    addContains(s, {QStringLiteral("p.P_ID"), QStringLiteral("p.P_Name"), QStringLiteral("p.P_NameShort"), QStringLiteral("p.P_Tm")},
                crit(k, {"str"}));
    addIn(s, QStringLiteral("p.P_Specifications"), subtreeCodes(db, QStringLiteral("Part_Class"), crit(k, {"splx"})));
    // The plain columns of the select are repeated in the grouping, so a column added there
    // belongs here as well. The limit comes after grouping and counts goods, not stock rows.
    s.add(QStringLiteral(" group by p.P_ID, p.P_Name, p.P_Unit, lx.NoteName, p.P_Type, p.P_Brand, p.P_Tm, p.P_RetailPrice, p.P_Pz,"
                         " p.P_Gn order by p.P_ID")
          + limitClause(rowLimit(c)));
    return answer(c, fetch(db, s, {"PartBasic", "Part_Class"}, {qty("zsl"), money("zje"), money("cb"), money("xsze"), qty("xssl")}));
}

// In-stock serial units with their age zl: whole days since they came in, plus 1.
tp::Value selectKcCxCH(Call& c)
{
    Database& db = c.db();
    const tp::DataPacket& k = c.packet("v2");
    // Quantity and amount use abs, so both are positive whatever sign the row is stored with. The
    // test for units in stock comes from the shared inStockUnitTest, which needs the alias of the
    // movement table.
    Sql s(QStringLiteral("select sc.Auto_ID, sc.id, sc.zt, sc.ztsm, sc.P_ID, p.P_Name, p.P_Unit, sc.W_Name, sc.ch, sc.ys, sc.pz,"
                         " sc.dj, sc.dzl, abs(sc.sl) as sl, sc.dj*abs(sc.sl)*sc.dzl as zje, sc.Date_Time, sc.U_Name,"
                         " sc.Personnel_Name, sc.Settlement, sc.bz, p.P_Gn"
                         " from StockChange sc join PartBasic p on p.P_ID=sc.P_ID where %1")
              .arg(tp::inStockUnitTest(QStringLiteral("sc"))));
    addEquals(s, QStringLiteral("sc.W_Name"), crit(k, {"W_Name"}));
    addContains(s, {QStringLiteral("sc.P_ID"), QStringLiteral("p.P_Name"), QStringLiteral("p.P_NameShort"), QStringLiteral("sc.ch")},
                crit(k, {"str"}));
    addIn(s, QStringLiteral("p.P_Specifications"), subtreeCodes(db, QStringLiteral("Part_Class"), crit(k, {"splx"})));
    // The limit follows the order by date, so a limited call gets the units that have been in
    // stock longest.
    s.add(QStringLiteral(" order by sc.Date_Time, sc.Auto_ID") + limitClause(rowLimit(c)));
    tp::DataPacket p = fetch(db, s, {"StockChange", "PartBasic"}, {qty("sl"), money("zje")});
    // The age is worked out here and not in the query, so the fetched rows are copied below into a
    // second packet with one more field.
    const int dt = p.indexOf(QStringLiteral("Date_Time"));
    // Read once before the loop, so that all rows are aged against the same day even if midnight
    // passes meanwhile.
    const QDate today = QDate::currentDate();
    tp::DataPacket out;
    out.fields = p.fields;
    // Added last, so its value must also be the last one put in each row.
    out.fields.append({QStringLiteral("zl"), tp::FieldType::Integer, 0});
    for (int r = 0; r < p.rowCount(); ++r) {
        QList<QVariant> row;
        for (int i = 0; i < p.fieldCount(); ++i) row << p.cell(r, i);
        // Only the date part is used; the time of arrival does not change the age.
        const QDate in = QDate::fromString(p.cell(r, dt).toString().left(10), QStringLiteral("yyyy-MM-dd"));
        // A unit that came in today is 1 day old, one from three days ago 4. If the text holds no
        // valid date the cell stays null instead of showing a false age.
        row << (in.isValid() ? QVariant(qint64(in.daysTo(today) + 1)) : QVariant());
        out.appendRow(row);
    }
    return answer(c, std::move(out));
}

} // namespace

// Ties the method names to the handlers above. All of them are registered with Tx::Read, which
// fits as they only run selects; a handler that came to write would need a different mode. The
// names are what a call is matched by, so their uneven spelling has to stay.
void registerUncalledQueries(MethodRegistry& r)
{
    r.add("Select_BS", selectBS, Tx::Read);
    r.add("Select_BY", selectBY, Tx::Read);
    r.add("Select_Kcpd", selectKcpd, Tx::Read);
    r.add("Select_cgdd", selectCgdd, Tx::Read);
    r.add("Select_XSdd", selectXSdd, Tx::Read);
    r.add("Select_cgdd_mx", selectCgddMx, Tx::Read);
    r.add("Select_XSdd_mx", selectXSddMx, Tx::Read);
    r.add("Select_jthcx", selectJthcx, Tx::Read);
    r.add("Select_jthcx_mx", selectJthcxMx, Tx::Read);
    r.add("Select_xscx", selectXscx, Tx::Read);
    r.add("Select_xscx_mx", selectXscxMx, Tx::Read);
    r.add("Select_Ghszw", selectGhszw, Tx::Read);
    r.add("Select_Ghszw_mx", selectGhszwMx, Tx::Read);
    r.add("Select_Khzw", selectKhzw, Tx::Read);
    r.add("Select_Khzw_mx", selectKhzwMx, Tx::Read);
    r.add("Select_Hycz", selectHycz, Tx::Read);
    r.add("Select_Sphz", selectSphz, Tx::Read);
    r.add("Select_Splxhz", selectSplxhz, Tx::Read);
    r.add("Select_Ghshz", selectGhshz, Tx::Read);
    r.add("Select_spxshz", selectSpxshz, Tx::Read);
    // One letter apart from Select_Splxhz: this one sums sales by category, the other purchases.
    r.add("Select_Splxxshz", selectSplxxshz, Tx::Read);
    r.add("Select_KhXshz", selectKhXshz, Tx::Read);
    r.add("Select_YgXshz", selectYgXshz, Tx::Read);
    r.add("Select_Xsrb", selectXsrb, Tx::Read);
    r.add("Select_Xsyb", selectXsyb, Tx::Read);
    r.add("Select_KcBj", selectKcBj, Tx::Read);
    r.add("Select_KcCx_Hz", selectKcCxHz, Tx::Read);
    r.add("Select_kcch", selectKcch, Tx::Read);
    r.add("Select_Thch", selectThch, Tx::Read);
    r.add("Select_bych", selectBych, Tx::Read);
    r.add("Select_KcDb", selectKcDb, Tx::Read);
    r.add("Select_KcCx", selectKcCx, Tx::Read);
    r.add("Select_KcCx_CH", selectKcCxCH, Tx::Read);
}

} // namespace srv
