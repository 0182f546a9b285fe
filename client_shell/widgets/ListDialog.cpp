/*
 * Builds a modal window around one dataset and one grid, which a subclass then fills with columns
 * and commands. An action passed to addCommand() is connected to its button and, given a key, also
 * stored in m_keys, where keyPressEvent() finds it.
 */
#include "ListDialog.h"

#include "DBGridEh.h"
#include "PickerSupport.h"
#include "server_access/ClientDataSet.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TListDialog::TListDialog(const QString& form, const QString& caption, const QString& dataSetName, QWidget* parent) : QDialog(parent)
{
    setObjectName(form);
    setWindowTitle(caption);
    setModal(true);
    m_ds = new tp::ClientDataSet(dataSetName, this);
    DBGridEh1 = new DBGridEh(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setTag(0);
    DBGridEh1->setDataSet(m_ds);
    StatusBar1 = new QLabel(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    m_bar = new QHBoxLayout;
    m_bar->addStretch();
    auto* v = new QVBoxLayout(this);
    v->addLayout(m_bar);
    v->addWidget(DBGridEh1, 1);
    v->addWidget(StatusBar1);
}

QPushButton* TListDialog::addCommand(const char* name, const QString& text, int key, const std::function<void()>& action)
{
    QPushButton* b = Picker::button(this, name, text);
    b->setFocusPolicy(Qt::NoFocus);
    connect(b, &QPushButton::clicked, this, action);
    addToBar(b);
    // A later command with the same key replaces the earlier one here, though both buttons keep
    // working.
    if (key) m_keys.insert(key, action);
    return b;
}

void TListDialog::addToBar(QWidget* w)
{
    // The constructor's stretch stays last and holds the controls to the left: with two buttons
    // count() is 3, so the next goes in at 2.
    m_bar->insertWidget(m_bar->count() - 1, w);
}

void TListDialog::setStatus(const QString& text)
{
    StatusBar1->setText(text);
}

void TListDialog::keyPressEvent(QKeyEvent* event)
{
    const auto it = m_keys.constFind(event->key());
    if (it != m_keys.constEnd()) {
        // A bound key ends here, so binding Escape or Enter replaces what QDialog does with it.
        it.value()();
        return;
    }
    QDialog::keyPressEvent(event);
}
