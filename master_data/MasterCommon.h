#pragma once
#include "protocol/StatementsMaster.h"
// What the settings forms of this module share: the standard messages, the local-failure box,
// dataset helpers and the operator columns a client may read.
#include "server_access/ClientDataSet.h"
#include "protocol/Exception.h"

#include <QString>
#include <QStringList>
#include <functional>

class QComboBox;
class QWidget;

namespace md {

// "本地提示：" + carriage return + the message, as every form shows a local failure.
void LocalError(const QString& message);
// Runs the action; a tp::Exception (or std::exception) it throws is shown as a local failure.
// True when it ran through.
bool Guarded(const std::function<void()>& action);

// Every column of Users a client reads: the password is never among them.
QString UserColumns();

// A one-row packet being built: fields in the order they are added, then the values.
class RecordPacket {
public:
    RecordPacket& text(const QString& name, int size, const QVariant& v);
    RecordPacket& boolean(const QString& name, const QVariant& v); // invalid: null
    RecordPacket& integer(const QString& name, const QVariant& v); // invalid: null
    RecordPacket& currency(const QString& name, const QVariant& v); // tp::Currency or invalid (null)
    tp::OleVariant data() const;
    tp::DataPacket packet() const;

private:
    tp::DataPacket m_p;
    QList<QVariant> m_cells;
};

// The texts of one column, in row order.
QStringList ColumnTexts(const tp::ClientDataSet& ds, const QString& field);
// Selects the entry with exactly that text; none (index -1) when absent.
void SelectText(QComboBox* combo, const QString& text);

} // namespace md

namespace md {

// Where the other tables store a branch, settlement method or employee: (table, column) pairs of
// the id or the name. A record named anywhere there is in use and is not deleted.
using Reference = tp::Statements::master::Reference; // the server refuses a delete by the same lists
const QList<Reference>& BranchIdRefs();
const QList<Reference>& BranchNameRefs();
const QList<Reference>& SettlementRefs();
const QList<Reference>& EmployeeRefs();
// One query counting the rows that name the value (idRefs) or the name (nameRefs); false when the
// query failed (its message has been shown).
bool CountUses(const QList<Reference>& refs, const QString& value, qint64& count,
               const QList<Reference>& nameRefs = {}, const QString& name = QString());

// A grid list's rows: appends one row with these values (by field name) and makes it current.
void AppendRow(tp::ClientDataSet& ds, const QList<QPair<QString, QVariant>>& values);
// Sets the fields of the current row.
void SetRow(tp::ClientDataSet& ds, const QList<QPair<QString, QVariant>>& values);

} // namespace md

class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;

namespace md {

// The "无" item of a choice that may stay empty.
inline const QString kNone = QStringLiteral("无");

// Editors and labels with their object name (the name tests and settings find them by); the date
// editor opens today, with its calendar and the machine date form.
QLineEdit* edit(QWidget* parent, const char* name);
QDateEdit* date(QWidget* parent, const char* name);
QLabel* value(QWidget* parent, const char* name);

// A command button of a list window: never the default button and never taking the focus, so
// Enter and the keys stay with the grid.
QPushButton* ListButton(QWidget* parent, const char* name, const QString& text);
// True when the dataset is open and has a current row.
bool HasRow(const tp::ClientDataSet& ds);

} // namespace md
