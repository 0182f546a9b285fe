#pragma once
// The parts every repair dialog is built of, so each looks and behaves alike and fits a
// 1366×768 screen: a grid of captioned boxes whose box columns share the width, the employee and
// other drop-downs wide enough to read a name, the date boxes, line grids that show a few lines
// whole, and the button row that closes a dialog (leading widgets at the left, the buttons at the
// right, none of them a default button, so Enter stays with the boxes).
#include "RepairOrder.h"

#include <QDate>
#include <QList>
#include <QString>

#include <functional>

class DecimalEdit;
class QBoxLayout;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QDialog;
class QGridLayout;
class QHBoxLayout;
class QLayout;
class QLineEdit;
class QPushButton;
class QWidget;

namespace repair {

// Captions and boxes on `owner`, `pairs` caption-box pairs to a row.
class FieldGrid {
public:
    FieldGrid(QWidget* owner, int pairs);
    // The caption and its box in row `row` at pair `pair`, the box spanning `span` pairs.
    void add(int row, int pair, const QString& caption, QWidget* box, int span = 1);
    void add(int row, int pair, const QString& caption, QLayout* boxes, int span = 1);
    // A widget without caption (a check box, a row of radio buttons) over the pair's two cells.
    void addPlain(int row, int pair, QWidget* w, int span = 1);
    void addPlain(int row, int pair, QLayout* l, int span = 1);
    QGridLayout* layout() const { return m_grid; }

private:
    QWidget* m_owner;
    QGridLayout* m_grid;
};

// A drop-down at least as wide as a name of eight characters.
QComboBox* comboBox(QWidget* parent, const QString& name);
void readable(QComboBox* box);
// The active employees (the branch limit as set), none chosen.
QComboBox* employeeBox(QWidget* parent, const QString& name);
// A date box showing yyyy-MM-dd, today, with the calendar.
QDateEdit* dateBox(QWidget* parent, const QString& name, bool calendar = true);
QLineEdit* lineBox(QWidget* parent, const QString& name, bool readOnly = false);
QPushButton* button(QWidget* parent, const QString& name, const QString& text);
// A money box: two decimals, 0.00.
DecimalEdit* moneyBox(QWidget* parent, const QString& name);
// "短信设置" (Button_Sms, opening the repair SMS settings) and "保存后自动发提示短信" (CheckBox2),
// whose clicks are kept in the setup under `form`; reading the kept choice is the caller's.
struct SmsChoice {
    QPushButton* settings = nullptr;
    QCheckBox* send = nullptr;
};
SmsChoice smsChoice(QDialog* dialog, const QString& form);
// A date as stored (its first ten characters, yyyy-MM-dd).
QDate storedDate(const QString& text);

// How many lines a stage dialog's line grids show at the least.
inline constexpr int kDialogLines = 4;

// Whether a stage dialog's checked move held: a failed statement keeps the dialog open with its
// values (nothing more is sent); an order moved on meanwhile ends it with Cancel.
bool held(QDialog* dialog, Moved moved);

// The last row of a dialog: the leading widgets, a stretch, the extra buttons, then "保存" (or the
// save caption) running `save` and "退出(Esc)" rejecting the dialog: Button1 and Button2.
struct ButtonRow {
    QPushButton* save = nullptr;
    QPushButton* quit = nullptr;
};
ButtonRow addButtonRow(QDialog* dialog, QBoxLayout* into, const std::function<void()>& save, const QList<QWidget*>& leading = {},
                       const QList<QPushButton*>& extra = {}, const QString& saveText = QStringLiteral("保存"));

} // namespace repair
