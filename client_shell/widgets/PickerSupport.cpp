/*
 * Supplies the pickers with widget factories, text splitting, amount rounding and access to stored
 * lists. wordList() is the one splitter for both loading and saving, so words come out the same
 * either way. Functions returning bool change the caller's lists only on success, and loadUnits()
 * replaces a dataset's rows through one packet.
 */
#include "PickerSupport.h"

#include <QRegularExpression>

#include "DecimalEdit.h"
#include "server_access/ClientDataSet.h"
#include "server_access/MsgService.h"
#include "server_access/U_Public_Net.h"
#include "protocol/StatementsShell.h"
#include "protocol/Currency.h"

#include <QPushButton>
#include <cmath>

namespace Picker {

QPushButton* button(QWidget* parent, const char* name, const QString& text)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    // Inside a QDialog a push button is auto-default from the start, so clearing the default flag
    // alone would not keep Enter away.
    b->setAutoDefault(false);
    b->setDefault(false);
    return b;
}

DecimalEdit* decimal(QWidget* parent, const char* name, int precision)
{
    auto* e = new DecimalEdit(precision, parent);
    e->setObjectName(QString::fromLatin1(name));
    return e;
}

QStringList memoLines(const QString& text)
{
    // Without this, split() would return one empty line for an empty text.
    if (text.isEmpty()) return {};
    QString t = text;
    // CR LF goes first; replacing the bare CR before it would turn one break into two.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = t.split(QLatin1Char('\n'));
    if (t.endsWith(QLatin1Char('\n'))) lines.removeLast();
    return lines;
}

double gridAmount(double dj, double sl, double dzl)
{
    // Exact integer arithmetic on ten-thousandths: a·b·c has scale 10^12; back to 10^4 with
    // round-half-even. Magnitudes stay far inside 128 bits for any value the boxes accept.
    const __int128 a = tp::Currency::fromDouble(dj).raw();
    const __int128 b = tp::Currency::fromDouble(sl).raw();
    const __int128 c = tp::Currency::fromDouble(dzl).raw();
    const __int128 p = a * b * c;
    const __int128 d = __int128(100000000); // 10^8
    // Division truncates towards zero and the remainder takes the sign of p. For 0.0003 × 0.5 × 1,
    // p is 3 · 5000 · 10000 = 150000000, so q is 1 and r is 50000000, exactly half; q is odd and
    // goes up to 2, giving 0.0002. For 0.0001 × 0.5 × 1, q is 0, even, and stays.
    __int128 q = p / d;
    __int128 r = p % d;
    if (r < 0) r = -r;
    // The sign comes from p because q may be 0 for a small negative product.
    const bool neg = p < 0;
    if (r * 2 > d || (r * 2 == d && (q % 2 != 0))) q += neg ? -1 : 1;
    return tp::Currency::fromRaw(qint64(q)).toDouble();
}

QStringList wordList(const QString& text)
{
    QStringList out;
    // the editor writes CR LF; older rows may hold bare CR or LF
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    for (const QString& l : text.split(lineBreak)) {
        const QString w = l.trimmed();
        if (!w.isEmpty()) out << w;
    }
    return out;
}

bool entriesInRange(DecimalEdit* price, const QString& priceMessage, DecimalEdit* quantity)
{
    if (price->value() > kLargestEntry) {
        tp::Msg::Info(priceMessage);
        price->setFocus();
        return false;
    }
    if (quantity->value() > kLargestEntry) {
        tp::Msg::Info(QStringLiteral("数量过大，请重新输入！"));
        quantity->setFocus();
        return false;
    }
    return true;
}

bool loadWordLists(QStringList* colours, QStringList* configurations)
{
    tp::ClientDataSet ds;
    // An answer without rows counts as failure too. Either pointer may be null when the caller
    // wants just one list.
    if (!U_Public::Select_SQL(QStringLiteral("select p_ys, p_pz from Sys_Setup"), ds) || ds.IsEmpty()) return false;
    ds.First();
    if (colours) *colours = wordList(ds.FieldByName(QStringLiteral("p_ys")).AsString());
    if (configurations) *configurations = wordList(ds.FieldByName(QStringLiteral("p_pz")).AsString());
    return true;
}

bool saveConfigurationList(const QString& text, QStringList& saved)
{
    const QString t = text.trimmed();
    // The words are replaced only after the statement succeeds, so saved never runs ahead of the
    // database.
    if (!U_Public::Exec_SQL(tp::Statements::shell::configurationListSet, {t})) return false;
    saved = wordList(t);
    return true;
}

void loadUnits(tp::ClientDataSet& ds, const QList<UnitRow>& units)
{
    tp::DataPacket p;
    // A dataset without fields yet supplies its definitions instead, so it need not be open
    // beforehand.
    p.fields = ds.fields().isEmpty() ? ds.FieldDefs() : ds.fields();
    const int ch = p.indexOf(QStringLiteral("ch")), dj = p.indexOf(QStringLiteral("dj")), ys = p.indexOf(QStringLiteral("ys")),
              pz = p.indexOf(QStringLiteral("pz")), xz = p.indexOf(QStringLiteral("xz"));
    p.reserveRows(int(units.size()));
    // One row buffer serves all units; columns not assigned in the loop keep their empty QVariant.
    QList<QVariant> row(p.fieldCount());
    for (const UnitRow& u : units) {
        row[ch] = u.ch;
        row[dj] = QVariant::fromValue(tp::Currency::fromDouble(u.dj));
        row[ys] = u.ys;
        row[pz] = u.pz;
        // The dataset may lack xz, but ch, dj, ys and pz must exist, as their indexes are used
        // unchecked.
        if (xz >= 0) row[xz] = false;
        p.appendRow(row);
    }
    ds.LoadFromPacket(p);
    ds.First();
}

} // namespace Picker
