/*
 * Builds the widgets that dialogs share: a grid of captions and boxes, named input boxes, the text
 * message options and the closing row of buttons. The helpers give each widget a parent, so Qt
 * deletes it with its dialog, and an object name by which it can be found. A dialog places its
 * boxes through FieldGrid and adds the button row, whose save button runs the dialog's own
 * function. After a save attempt, held() turns the outcome into closing the dialog or staying
 * open.
 */
#include "DialogParts.h"

#include "TF_Wx_Sms.h"

#include "client_shell/widgets/DecimalEdit.h"
#include "client_shell/U_Public_Setup.h"
#include "client_shell/U_Public_Lookups.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace repair {

// A pair takes two columns, the caption in 2p and the box in 2p + 1. Only box columns stretch, so
// captions keep their natural width.
FieldGrid::FieldGrid(QWidget* owner, int pairs) : m_owner(owner), m_grid(new QGridLayout(owner))
{
    for (int p = 0; p < pairs; ++p) m_grid->setColumnStretch(2 * p + 1, 1);
}

// span counts pairs. A box in pair 0 with span 2 covers columns 1 to 3, including the caption
// column of the next pair.
void FieldGrid::add(int row, int pair, const QString& caption, QWidget* box, int span)
{
    m_grid->addWidget(new QLabel(caption, m_owner), row, 2 * pair);
    m_grid->addWidget(box, row, 2 * pair + 1, 1, 2 * span - 1);
}

void FieldGrid::add(int row, int pair, const QString& caption, QLayout* boxes, int span)
{
    m_grid->addWidget(new QLabel(caption, m_owner), row, 2 * pair);
    m_grid->addLayout(boxes, row, 2 * pair + 1, 1, 2 * span - 1);
}

// Without a caption the widget starts in the caption column and takes whole pairs: span 2 covers
// four columns.
void FieldGrid::addPlain(int row, int pair, QWidget* w, int span) { m_grid->addWidget(w, row, 2 * pair, 1, 2 * span); }

void FieldGrid::addPlain(int row, int pair, QLayout* l, int span) { m_grid->addLayout(l, row, 2 * pair, 1, 2 * span); }

void readable(QComboBox* box)
{
    // eight characters and the drop-down's button
    box->setMinimumWidth(box->fontMetrics().horizontalAdvance(QStringLiteral("汉字汉字汉字汉字")) + 30);
}

QComboBox* comboBox(QWidget* parent, const QString& name)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(name);
    readable(box);
    return box;
}

QComboBox* employeeBox(QWidget* parent, const QString& name)
{
    QComboBox* box = comboBox(parent, name);
    U_Public::Load_Ygxx(box, 0);
    // Must follow the loading, because a combo box selects the first item added to it. With −1
    // nobody is preselected.
    box->setCurrentIndex(-1);
    return box;
}

QDateEdit* dateBox(QWidget* parent, const QString& name, bool calendar)
{
    auto* d = new QDateEdit(QDate::currentDate(), parent);
    d->setObjectName(name);
    d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    d->setCalendarPopup(calendar);
    return d;
}

QLineEdit* lineBox(QWidget* parent, const QString& name, bool readOnly)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setReadOnly(readOnly);
    return e;
}

QPushButton* button(QWidget* parent, const QString& name, const QString& text)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    // Otherwise pressing Enter in a field of the dialog could click this button.
    b->setAutoDefault(false);
    return b;
}

// Cuts off a time part: "2026-02-03 10:00" gives 3 February 2026. Empty or malformed text gives an
// invalid date.
QDate storedDate(const QString& text) { return QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd")); }

DecimalEdit* moneyBox(QWidget* parent, const QString& name)
{
    auto* e = new DecimalEdit(2, parent);
    e->setObjectName(name);
    e->setValue(0);
    return e;
}

SmsChoice smsChoice(QDialog* dialog, const QString& form)
{
    SmsChoice c;
    c.settings = button(dialog, QStringLiteral("Button_Sms"), QStringLiteral("短信设置"));
    c.send = new QCheckBox(QStringLiteral("保存后自动发提示短信"), dialog);
    c.send->setObjectName(QStringLiteral("CheckBox2"));
    QObject::connect(c.settings, &QPushButton::clicked, dialog, [dialog] {
        TF_Wx_Sms d(dialog);
        d.exec();
    });
    // clicked fires for the user's clicks and not for setChecked, so restoring the stored choice
    // does not write it back. form is captured by value because the handler outlives this call.
    QObject::connect(c.send, &QCheckBox::clicked, dialog, [form](bool on) { U_Public::SysSetupIni().WriteBool(form, QStringLiteral("CheckBox2"), on); });
    return c;
}

// True only for Moved::Done. A stale record also closes the dialog as rejected; other outcomes
// leave it open.
bool held(QDialog* dialog, Moved moved)
{
    if (moved == Moved::Stale) dialog->done(QDialog::Rejected); // ends without asking: nothing can be saved
    return moved == Moved::Done;
}

ButtonRow addButtonRow(QDialog* dialog, QBoxLayout* into, const std::function<void()>& save, const QList<QWidget*>& leading,
                       const QList<QPushButton*>& extra, const QString& saveText)
{
    auto* row = new QHBoxLayout;
    for (QWidget* w : leading) row->addWidget(w);
    row->addStretch(1);
    ButtonRow b;
    b.save = button(dialog, QStringLiteral("Button1"), saveText);
    b.quit = button(dialog, QStringLiteral("Button2"), QStringLiteral("退出(Esc)"));
    for (QPushButton* p : extra) {
        p->setAutoDefault(false);
        row->addWidget(p);
    }
    row->addWidget(b.save);
    row->addWidget(b.quit);
    // The function is copied into the handler, since the caller's object may be gone by the time
    // of the click.
    QObject::connect(b.save, &QPushButton::clicked, dialog, [save] { save(); });
    QObject::connect(b.quit, &QPushButton::clicked, dialog, &QDialog::reject);
    // Leading widgets need not be buttons; the cast gives null for the others and they are left
    // alone.
    for (QWidget* w : leading)
        if (auto* p = qobject_cast<QPushButton*>(w)) p->setAutoDefault(false);
    into->addLayout(row);
    return b;
}

} // namespace repair
