/*
 * Builds the SQL pieces for repair orders in Wxjl and changes their state with an optimistic check
 * instead of a lock. move() executes one statement and then lets holds() read the row back,
 * comparing the state and each written value through sameValue(); removeIntake() does the same
 * with a read that must find nothing. The captions feed both the decoded SQL columns and the
 * printed texts, so both show the same wording. The remaining helpers place menu entries, count up
 * codes and total money.
 */
#include "RepairOrder.h"

#include "protocol/StatementsRepair.h"
#include "server_access/ClientDataSet.h"
#include "server_access/MsgService.h"
#include "server_access/U_Public_Net.h"

#include <QAction>
#include <QMenu>

namespace repair {

QString routeCaption(int route)
{
    switch (route) {
    case InWarranty: return QStringLiteral("在保手机返厂(维修站)维修");
    case OutOfWarranty: return QStringLiteral("过保手机返厂(维修站)维修");
    default: return QStringLiteral("店内维修");
    }
}

QString warrantyCaption(int warranty)
{
    switch (warranty) {
    case 0: return QStringLiteral("在保");
    case 1: return QStringLiteral("过保");
    default: return QStringLiteral("其它");
    }
}

// Built as one "when" per pair: the pair 1 and "X" adds " when 1 then 'X'". The text is filled in
// last, so a percent sign inside it is not taken for a placeholder.
QString stateColumn(const StateTexts& texts)
{
    QString s = QStringLiteral("case Wxjl_Khwxzt");
    for (const auto& [code, text] : texts) s += QStringLiteral(" when %1 then %2").arg(code).arg(U_Public::QuotedStr(text));
    return s + QStringLiteral(" else '' end as Wxjl_Khwxztsm");
}

QString routeColumn()
{
    // Codes 0 and 1 are named and the caption of 2 serves as the else, matching the default branch
    // of routeCaption().
    return QStringLiteral("case Wxjl_Wxzt when 0 then %1 when 1 then %2 else %3 end as Wxjl_Wxztsm")
        .arg(U_Public::QuotedStr(routeCaption(0)), U_Public::QuotedStr(routeCaption(1)), U_Public::QuotedStr(routeCaption(2)));
}

QString warrantyColumn()
{
    return QStringLiteral("case Wxjl_Bxzt when 0 then %1 when 1 then %2 else %3 end as Wxjl_Bxztsm")
        .arg(U_Public::QuotedStr(warrantyCaption(0)), U_Public::QuotedStr(warrantyCaption(1)), U_Public::QuotedStr(warrantyCaption(2)));
}

QStringList intakeColumns()
{
    return {"Wxjl_ID",   "Wxjl_Khmc", "Wxjl_Lxr", "Wxjl_Lxdh", "Wxjl_Lxdz", "Wxjl_Ch",   "Wxjl_Ys",   "Wxjl_Xsrq",
            "Wxjl_Bxzt", "Wxjl_Spmc", "Wxjl_Pz",  "Wxjl_Spbz", "Wxjl_djrq", "Wxjl_Wxzt", "Wxjl_jbr",  "Wxjl_Gzsm",
            "Wxjl_Wxbz", "U_Name",    "Chain_ID", "Wxjl_jrrq", "Wxjl_Khwxzt"};
}

// The amounts stay typed as Currency, because sameValue() picks its comparison by the type of the
// wanted value.
QList<Column> cleared(const QStringList& texts, const QStringList& amounts)
{
    QList<Column> out;
    for (const QString& t : texts) out << Column::text(t, QString());
    for (const QString& a : amounts) out << Column::money(a, tp::Currency());
    return out;
}

namespace {

bool sameValue(tp::Field f, const QVariant& want)
{
    // Both amounts pass through the same four-decimal text, so a difference in how the field
    // stores the number does not make the order look stale.
    if (want.metaType() == QMetaType::fromType<tp::Currency>())
        return f.AsCurrency().toString4() == want.value<tp::Currency>().toString4();
    if (want.metaType() == QMetaType::fromType<int>()) return f.AsInteger() == want.toInt();
    return f.AsString() == want.toString();
}

} // namespace

bool holds(const QString& id, int state, const QList<Column>& columns)
{
    QStringList names{QStringLiteral("Wxjl_Khwxzt")};
    for (const Column& c : columns) names << c.name;
    tp::ClientDataSet ds;
    if (!U_Public::Select_SQL(QStringLiteral("select %1 from Wxjl where Wxjl_ID = %2").arg(names.join(QStringLiteral(", ")), U_Public::QuotedStr(id)), ds))
        return false;
    // Emptiness is tested before any field is read, so a deleted order counts as not holding the
    // state. With no columns given, the state alone decides.
    if (ds.IsEmpty() || ds.FieldByName(QStringLiteral("Wxjl_Khwxzt")).AsInteger() != state) return false;
    for (const Column& c : columns)
        if (!sameValue(ds.FieldByName(c.name), c.value)) return false;
    return true;
}

Moved move(const tp::Statements::Statement& statement, const Shown& order, int to, const QList<Column>& columns, bool tellStale)
{
    QList<QVariant> values;
    // Slots are filled by position. The seven send columns give eight values with the id last; a
    // statement with a single slot gets the id alone, and its columns serve just the read below.
    if (statement.fields.size() > 1)
        for (const Column& c : columns) values << c.value;
    values << order.id;
    if (!U_Public::Exec_SQL(statement, values)) return Moved::Failed;
    // A statement that matched no row still executes without error, so success is decided here. A
    // failed read also ends as Stale.
    if (holds(order.id, to, columns)) return Moved::Done;
    if (tellStale) tp::Msg::Info(StaleText);
    return Moved::Stale;
}

Moved removeIntake(const QString& id)
{
    if (!U_Public::Exec_SQL(tp::Statements::repair::intakeDelete, {id})) return Moved::Failed;
    tp::ClientDataSet ds;
    if (!U_Public::Select_SQL(QStringLiteral("select Wxjl_ID from Wxjl where Wxjl_ID = %1").arg(U_Public::QuotedStr(id)), ds)) return Moved::Failed;
    // A row that is still there means the delete's condition did not match. Unlike in move(), a
    // failed read is reported as Failed, not Stale.
    if (ds.IsEmpty()) return Moved::Done;
    tp::Msg::Info(StaleText);
    return Moved::Stale;
}

QAction* addMenuCommand(QMenu* menu, const QString& text, std::function<void()> action)
{
    auto* a = new QAction(text, menu);
    QObject::connect(a, &QAction::triggered, menu, [action] { action(); });
    QAction* before = nullptr;
    for (QAction* x : menu->actions())
        if (x->objectName() == QLatin1String("N_Export")) before = x;
    // Inserting right before N_Export keeps successive entries in the order they were added.
    // Without that action `before` stays null and the entry goes to the end.
    menu->insertAction(before, a);
    return a;
}

QString nextCode(const QString& table, const QString& column)
{
    tp::ClientDataSet ds;
    if (!U_Public::Select_SQL(QStringLiteral("select %1 from %2").arg(column, table), ds)) return {};
    QString best;
    for (ds.First(); !ds.Eof(); ds.Next()) {
        const QString code = ds.FieldByName(column).AsString().trimmed();
        // Empty codes and codes with letters are skipped, so they neither count nor break the
        // comparison.
        bool digits = !code.isEmpty();
        for (QChar c : code) digits = digits && c.isDigit();
        if (!digits) continue;
        // as numbers: a longer code is greater, equal lengths compare as text
        QString n = code;
        while (n.size() > 1 && n.startsWith(u'0')) n.remove(0, 1);
        // Stripped of zeros, "00099" becomes "99" and loses to "100" by length; "120" beats "119"
        // as text.
        if (n.size() > best.size() || (n.size() == best.size() && n > best)) best = n;
    }
    if (best.isEmpty()) return QStringLiteral("00001");
    // plus one on the digits, so no width limits the code
    QString next = best;
    // Trailing nines turn to zero and the digit before them rises: "199" becomes "200", returned
    // as "00200". If all are nines, a 1 goes in front: "99999" becomes "100000".
    int i = next.size() - 1;
    while (i >= 0 && next.at(i) == u'9') next[i--] = u'0';
    if (i < 0) next.prepend(u'1');
    else next[i] = QChar(next.at(i).unicode() + 1);
    return next.size() < 5 ? next.rightJustified(5, u'0') : next;
}

tp::Currency sum(const tp::ClientDataSet& ds, const char* field)
{
    const QVariant v = ds.Sum(QString::fromLatin1(field));
    // Money is taken exactly when the dataset sums as Currency; another type goes through double,
    // where an empty variant gives 0.
    return v.metaType() == QMetaType::fromType<tp::Currency>() ? v.value<tp::Currency>() : tp::Currency::fromDouble(v.toDouble());
}

} // namespace repair
