/*
 * Gives the settings forms their common steps: showing failures, building one-row packets,
 * counting references before a delete, writing dataset rows and creating named widgets. The
 * functions keep no state between calls; only a RecordPacket gathers fields and values until
 * packet or data is called. The reference lists come from the protocol's statements, and CountUses
 * turns such lists into a single query.
 */
#include "MasterCommon.h"

#include "client_shell/widgets/PickerSupport.h"
#include "server_access/MsgService.h"
#include "server_access/ServerCall.h"
#include "server_access/U_Public_Net.h"

#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace md {

void LocalError(const QString& message) { tp::Msg::Info(U_Public::LocalMessage(message)); }

// tp::Exception is caught first so that its own message is used; what() of other exceptions is
// read as UTF-8. Anything thrown that is neither type passes on to the caller.
bool Guarded(const std::function<void()>& action)
{
    try {
        action();
        return true;
    } catch (const tp::Exception& e) {
        LocalError(e.message());
    } catch (const std::exception& e) {
        LocalError(QString::fromUtf8(e.what()));
    }
    return false;
}

// Select lists built from this text get exactly these columns, so a form that needs another one
// has to have it added here.
QString UserColumns()
{
    return QStringLiteral("id,U_Name,U_Ht,U_Qt,U_Mobile,Chain_ID,Chain_Name,U_Setup,U_Purchase,U_Sale,U_Kc,U_Money,"
                          "U_Other,U_Member,U_Wx,U_POS,Mobile_Xsgl,Mobile_Jhgl,Mobile_Kcgl,Mobile_Jbxx,Ht_Myyg,mryg,"
                          "Mobile_Myyg,yhje");
}

// Each call adds one field and one cell, so both lists stay equally long and in the same order,
// which packet relies on. An invalid value becomes null, while an empty string remains a value.
RecordPacket& RecordPacket::text(const QString& name, int size, const QVariant& v)
{
    m_p.fields.append({name, tp::FieldType::String, size});
    m_cells.append(v.isValid() ? QVariant(v.toString()) : QVariant());
    return *this;
}

RecordPacket& RecordPacket::boolean(const QString& name, const QVariant& v)
{
    m_p.fields.append({name, tp::FieldType::Boolean, 0});
    m_cells.append(v.isValid() ? QVariant(v.toBool()) : QVariant());
    return *this;
}

RecordPacket& RecordPacket::integer(const QString& name, const QVariant& v)
{
    m_p.fields.append({name, tp::FieldType::Integer, 0});
    m_cells.append(v.isValid() ? QVariant(qint64(v.toLongLong())) : QVariant());
    return *this;
}

RecordPacket& RecordPacket::currency(const QString& name, const QVariant& v)
{
    m_p.fields.append({name, tp::FieldType::Currency, 0});
    // Stored without conversion, unlike in the other setters, so the caller has to pass the right
    // type.
    m_cells.append(v);
    return *this;
}

tp::DataPacket RecordPacket::packet() const
{
    // The row goes into a copy: calling packet or data again gives one row each time instead of
    // collecting rows in the builder.
    tp::DataPacket p = m_p;
    p.appendRow(m_cells);
    return p;
}

tp::OleVariant RecordPacket::data() const { return tp::OleVariant(packet()); }

// Reads by row index, so the current record does not move. A null becomes an empty text to keep
// list positions equal to row positions; an unknown field or a closed dataset gives an empty list.
QStringList ColumnTexts(const tp::ClientDataSet& ds, const QString& field)
{
    QStringList out;
    const int c = ds.FieldIndex(field);
    if (c < 0 || !ds.Active()) return out;
    for (int r = 0; r < ds.RecordCount(); ++r) {
        const QVariant v = ds.cellAt(r, c);
        out.append(v.isValid() ? v.toString() : QString());
    }
    return out;
}

void SelectText(QComboBox* combo, const QString& text) { combo->setCurrentIndex(combo->findText(text, Qt::MatchExactly)); }

} // namespace md

namespace md {

const QList<Reference>& BranchIdRefs() { return tp::Statements::master::branchIdRefs(); }

const QList<Reference>& BranchNameRefs() { return tp::Statements::master::branchNameRefs(); }

const QList<Reference>& SettlementRefs() { return tp::Statements::master::settlementRefs(); }

const QList<Reference>& EmployeeRefs() { return tp::Statements::master::employeeRefs(); }

// Two pairs give "select (select count(*) ...)+(select count(*) ...) as n", so one round trip
// covers all tables. Together the lists need at least one pair, or the select has no expression. A
// row that matches in two listed columns counts twice, which does not matter for the question
// whether the value is in use. On false, count is left unchanged.
bool CountUses(const QList<Reference>& refs, const QString& value, qint64& count, const QList<Reference>& nameRefs, const QString& name)
{
    QStringList parts;
    auto add = [&](const QList<Reference>& list, const QString& v) {
        for (const Reference& r : list)
            parts << QStringLiteral("(select count(*) from %1 where %2=%3)")
                         .arg(QLatin1String(r.table), QLatin1String(r.column), U_Public::QuotedStr(v));
    };
    add(refs, value);
    add(nameRefs, name);
    tp::ClientDataSet ds;
    {
        tp::BusyCursor busy;
        if (!U_Public::Select_SQL(QStringLiteral("select ") + parts.join(QLatin1Char('+')) + QStringLiteral(" as n"), ds) || ds.IsEmpty())
            return false;
    }
    ds.First();
    count = ds.Fields(0).AsLargeInt();
    return true;
}

// Needs a current row. Names the dataset does not have are skipped silently, so a misspelt field
// shows up only as a missing value.
void SetRow(tp::ClientDataSet& ds, const QList<QPair<QString, QVariant>>& values)
{
    ds.Edit();
    for (const auto& v : values)
        if (tp::Field f = ds.FindField(v.first)) f.setValue(v.second);
    ds.Post();
}

void AppendRow(tp::ClientDataSet& ds, const QList<QPair<QString, QVariant>>& values)
{
    ds.Append();
    for (const auto& v : values)
        if (tp::Field f = ds.FindField(v.first)) f.setValue(v.second);
    ds.Post();
}

} // namespace md

namespace md {

QPushButton* ListButton(QWidget* parent, const char* name, const QString& text)
{
    QPushButton* b = Picker::button(parent, name, text);
    // Clicking the button leaves the focus in the grid, so its keys keep working afterwards.
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

// RecNo is checked as well, because a dataset can hold rows without one of them being current.
bool HasRow(const tp::ClientDataSet& ds) { return ds.Active() && !ds.IsEmpty() && ds.RecNo() > 0; }

QLineEdit* edit(QWidget* parent, const char* name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    return e;
}

QDateEdit* date(QWidget* parent, const char* name)
{
    auto* d = new QDateEdit(QDate::currentDate(), parent);
    d->setObjectName(QString::fromLatin1(name));
    d->setCalendarPopup(true);
    d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    return d;
}

QLabel* value(QWidget* parent, const char* name)
{
    auto* l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

} // namespace md
