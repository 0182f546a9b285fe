/*
 * Runs the add and change cycle of a record dialog, leaving to its subclass how the record is
 * stored and how the boxes are emptied. The save button, F5 and Enter in the last chained box lead
 * to save(), which checks code and name, calls store() and then either prepares the next record or
 * accepts. Whether the dialog is a change is read from the code box being disabled, so AdvEdit1's
 * enabled state decides what isChange() answers.
 */
#include "MasterDialog.h"

#include "DialogParts.h"
#include "RepairOrder.h"

#include "client_shell/U_Public_Setup.h"
#include "server_access/MsgService.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TRepairMasterDialog::TRepairMasterDialog(const Setup& setup, QWidget* parent) : QDialog(parent), m_setup(setup)
{
    setObjectName(setup.form);
    setWindowTitle(setup.caption);
    auto* v = new QVBoxLayout(this);
    m_grid = new QGridLayout;
    v->addLayout(m_grid);
    AdvEdit1 = new QLineEdit(this);
    AdvEdit1->setObjectName(QStringLiteral("AdvEdit1"));
    AdvEdit2 = new QLineEdit(this);
    AdvEdit2->setObjectName(QStringLiteral("AdvEdit2"));
    CheckBox3 = new QCheckBox(QStringLiteral("保存后继续添加"), this);
    CheckBox3->setObjectName(QStringLiteral("CheckBox3"));
    CheckBox3->setChecked(U_Public::SysSetupIni().ReadBool(setup.form, QStringLiteral("CheckBox3"), true));
    // Bound to clicked and not toggled, so setting the box from code writes nothing to the setup.
    connect(CheckBox3, &QCheckBox::clicked, this,
            [this](bool on) { U_Public::SysSetupIni().WriteBool(m_setup.form, QStringLiteral("CheckBox3"), on); });
    const repair::ButtonRow row = repair::addButtonRow(this, v, [this] { save(); }, {CheckBox3}, {}, QStringLiteral("保存(F5)"));
    Button1 = row.save;
    Button2 = row.quit;
    AdvEdit1->setText(repair::nextCode(setup.table, setup.codeColumn));
}

void TRepairMasterDialog::setChange(const QString& code)
{
    setWindowTitle(m_setup.changeCaption);
    AdvEdit1->setText(code);
    AdvEdit1->setEnabled(false);
    CheckBox3->hide();
}

bool TRepairMasterDialog::isChange() const { return !AdvEdit1->isEnabled(); }

void TRepairMasterDialog::setEnterChain(const QList<QWidget*>& chain)
{
    m_chain = chain;
    for (QWidget* w : chain) w->installEventFilter(this);
}

bool TRepairMasterDialog::save()
{
    const struct {
        QLineEdit* box;
        QString message;
    } required[] = {{AdvEdit1, m_setup.noCode}, {AdvEdit2, m_setup.noName}};
    for (const auto& r : required) {
        if (!r.box->text().trimmed().isEmpty()) continue;
        tp::Msg::Info(r.message);
        r.box->setFocus();
        return false;
    }
    if (!store()) return false;
    // setChange() hides the box but leaves its tick, so the isHidden() test is what makes a saved
    // change close instead of emptying itself for a next record.
    if (!CheckBox3->isHidden() && CheckBox3->isChecked()) {
        resetForNext();
        AdvEdit1->setText(repair::nextCode(m_setup.table, m_setup.codeColumn));
        AdvEdit1->setFocus();
    } else {
        accept();
    }
    return true;
}

bool TRepairMasterDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        // With three boxes chained, Enter at 0 or 1 focuses the next and Enter at 2 saves;
        // returning true keeps the key from the box and from QDialog.
        const qsizetype at = m_chain.indexOf(static_cast<QWidget*>(watched));
        if (at >= 0 && (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter)) {
            if (at + 1 < m_chain.size()) m_chain.at(at + 1)->setFocus();
            else save();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TRepairMasterDialog::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F5) {
        save();
        return;
    }
    QDialog::keyPressEvent(event);
}
