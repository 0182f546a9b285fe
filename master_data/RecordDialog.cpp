/*
 * Carries the flow shared by dialogs that edit one record: key presses are routed to focus moves
 * or to Save(), and Save() runs the derived class's checks, its store() and then either closes or
 * prepares the next record. The enabled state of the code box decides between adding and changing.
 * A derived constructor has to register its code box and proposal before finishSetup(), since the
 * fetch quietly does nothing without them. Focus targets live in a map that is looked up at each
 * Enter, so a target can be replaced later.
 */
#include "RecordDialog.h"

#include "TypePanel.h"

#include "client_shell/widgets/CheckListEdit.h"
#include "client_shell/U_Public_Setup.h"
#include "server_access/MsgService.h"
#include "server_access/ServerCall.h"
#include "server_access/U_Public_Net.h"

#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

TRecordDialog::TRecordDialog(const QString& name, QWidget* parent) : QDialog(parent)
{
    // The name comes first because it is the settings section that the CheckBox3 handler writes
    // to.
    setObjectName(name);
    setModal(true);
    CheckBox3 = new QCheckBox(QStringLiteral("保存后继续添加"), this);
    CheckBox3->setObjectName(QStringLiteral("CheckBox3"));
    // Ticked before the handler is connected, so building the dialog does not overwrite the stored
    // setting.
    CheckBox3->setChecked(true);
    connect(CheckBox3, &QCheckBox::toggled, this,
            [this](bool on) { U_Public::SysSetupIni().WriteBool(objectName(), QStringLiteral("CheckBox3"), on); });
}

// Without a code box the dialog counts as adding. A widget is also disabled through its parent, so
// disabling the whole dialog would switch the mode too.
bool TRecordDialog::isEditMode() const { return m_code && !m_code->isEnabled(); }

QTreeWidget* TRecordDialog::typeTree() const { return m_typePanel ? m_typePanel->RzTreeView1 : nullptr; }

void TRecordDialog::finishSetup()
{
    CheckBox3->setChecked(U_Public::SysSetupIni().ReadBool(objectName(), QStringLiteral("CheckBox3"), true));
    fetchProposedCode();
}

void TRecordDialog::fetchProposedCode()
{
    if (!m_proposal || !m_code) return;
    QString code;
    if (U_Public::ServerCall(U_Public::ServerPrefix, [&](TServerMethods1Client& s) { return m_proposal(s, code); }))
        m_code->setText(code);
    else
        m_code->clear();
}

TTypePanel* TRecordDialog::addTypePanel(QLineEdit* box, CategoryTreeEditor::Kind kind)
{
    m_typePanel = new TTypePanel(box, kind, this);
    connect(m_typePanel, &TTypePanel::picked, this, [this](const QString& code) { m_lbID = code; });
    return m_typePanel;
}

void TRecordDialog::setEnterChain(const QList<QWidget*>& chain)
{
    // {A, B, C} registers A to B and B to C; the last widget gets no target, and a list of one
    // registers nothing.
    for (int i = 0; i + 1 < chain.size(); ++i) setEnterNext(chain[i], chain[i + 1]);
}

void TRecordDialog::setEnterNext(QWidget* from, QWidget* to)
{
    if (!from) return;
    // Connected on the first registration only, as a second connection would run enterFrom() twice
    // for one Enter.
    if (auto* list = qobject_cast<CheckListEdit*>(from)) {
        // the check list closes its drop-down on Enter and tells so
        if (!m_next.contains(from)) connect(list, &CheckListEdit::returnPressed, this, [this, list] { enterFrom(list); });
        m_next.insert(from, to);
        return;
    }
    m_next.insert(from, to);
    from->installEventFilter(this);
    // An editable combo box has an inner line edit, so both are registered with the same target. A
    // combo box made editable after this call is not covered.
    if (auto* combo = qobject_cast<QComboBox*>(from); combo && combo->lineEdit()) {
        m_next.insert(combo->lineEdit(), to);
        combo->lineEdit()->installEventFilter(this);
    }
}

void TRecordDialog::setEnterSaves(QWidget* from)
{
    if (!from) return;
    m_saveOnEnter.insert(from);
    from->installEventFilter(this);
}

void TRecordDialog::enterFrom(QObject* watched)
{
    QWidget* to = m_next.value(watched);
    if (!to) return;
    // A disabled button is no target: the focus stays where it is, though the Enter is still
    // consumed by the event filter.
    if (auto* b = qobject_cast<QPushButton*>(to); b && !to->isEnabled()) return;
    to->setFocus();
    if (auto* e = qobject_cast<QLineEdit*>(to)) e->selectAll();
}

bool TRecordDialog::eventFilter(QObject* watched, QEvent* event)
{
    // Tested before the chain, so a widget registered for both saves instead of moving on.
    if (event->type() == QEvent::KeyPress && m_saveOnEnter.contains(watched)) {
        auto* k = static_cast<QKeyEvent*>(event);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            Save();
            return true;
        }
    }
    if (event->type() == QEvent::KeyPress && m_next.contains(watched)) {
        auto* k = static_cast<QKeyEvent*>(event);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            if (auto* b = qobject_cast<QPushButton*>(watched)) {
                b->click();
                return true;
            }
            enterFrom(watched);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TRecordDialog::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_F5: Save(); return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter never presses a default button: it clicks only the button that has the focus
        if (auto* b = qobject_cast<QPushButton*>(focusWidget())) b->click();
        return;
    default: QDialog::keyPressEvent(event); // Esc ends with Cancel
    }
}

// Made to be joined with &&: the first failing check stops the rest, so the user sees one message
// at a time.
bool TRecordDialog::check(bool ok, QWidget* focus, const QString& message)
{
    if (ok) return true;
    tp::Msg::Info(message);
    if (focus) focus->setFocus();
    return false;
}

void TRecordDialog::Save()
{
    if (!checkInputs()) return;
    const bool editing = isEditMode();
    bool stored = false;
    {
        tp::BusyCursor busy;
        stored = store(editing ? 1 : 0);
    }
    if (!stored) return;
    // Taken before resetForNext() and the new proposal can replace the text in the code box.
    if (m_code) m_lastStored = m_code->text().trimmed();
    // isHidden() tells whether the box was hidden explicitly; unlike isVisible() it does not
    // depend on the dialog being on screen.
    if (editing || CheckBox3->isHidden() || !CheckBox3->isChecked()) {
        accept();
        return;
    }
    resetForNext();
    fetchProposedCode();
    if (m_code) m_code->setFocus();
}

// Accepting and rejecting both end here, so category edits are passed on even when the record
// itself is cancelled.
void TRecordDialog::done(int result)
{
    // category edits made here reach every other window through the main window's tree
    if (m_typePanel)
        if (QTreeWidget* main = CategoryTrees::cached(m_typePanel->kind())) U_Public::CopyTreeView(m_typePanel->RzTreeView1, main);
    QDialog::done(result);
}
