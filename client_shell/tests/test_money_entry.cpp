// The money boxes' typing: what each key, paste and Enter does to the text the box shows, and how
// far an amount's digits go.
#include "client_shell/widgets/DecimalEdit.h"
#include "client_shell/widgets/MoneyEntry.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDoubleSpinBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

namespace {

struct Typing {
    const char* start;   // text in the box before the keys
    int caret;           // caret before the first key; -1 the whole text selected
    const char* keys;    // keys typed, '\b' for Backspace
    const char* shown;   // text the box shows afterwards
};

class MoneyEntryBox : public ::testing::TestWithParam<Typing> {};

TEST_P(MoneyEntryBox, ShowsOnlyWhatCanBecomeAnAmount)
{
    const Typing t = GetParam();
    QWidget window;
    auto* box = new QLineEdit(&window);
    auto* next = new QLineEdit(&window);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(box);
    layout->addWidget(next);
    tp::installMoneyEntry(box, next);
    window.show();
    box->setText(QString::fromUtf8(t.start));
    if (t.caret < 0)
        box->selectAll();
    else
        box->setCursorPosition(t.caret);
    for (const QChar k : QString::fromUtf8(t.keys)) {
        if (k == QLatin1Char('\b')) {
            QTest::keyClick(box, Qt::Key_Backspace);
        } else { // as the keyboard sends it, also for characters QTest has no key for
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(k));
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(k));
            QApplication::sendEvent(box, &press);
            QApplication::sendEvent(box, &release);
        }
    }
    EXPECT_EQ(box->text().toStdString(), std::string(t.shown)) << "start '" << t.start << "' keys '" << t.keys << "'";
}

INSTANTIATE_TEST_SUITE_P(Keys, MoneyEntryBox, ::testing::Values(
    Typing{"", 0, "123.45", "123.45"},
    Typing{"", 0, "12.345", "12.34"},          // a third decimal is refused
    Typing{"12.34", 5, "\b5", "12.35"},        // Backspace frees the second decimal again
    Typing{"0.00", 1, "5", "05.00"},           // a digit before the point is taken in a full box
    Typing{"0.00", 0, "1", "10.00"},
    Typing{"0.00", 4, "1", "0.00"},            // but not a third decimal
    Typing{"", 0, ".5", "5"},                  // no point in an empty box
    Typing{"1.2", 3, ".", "1.2"},              // no second point
    Typing{"", 0, "-50", "-50"},               // a negative amount
    Typing{"5", 1, "-", "5"},                  // minus only at the start
    Typing{"-5", 2, "-", "-5"},
    Typing{"80", -1, "-3", "-3"},              // typing over a selection replaces it
    Typing{"1.25", -1, "7", "7"},
    Typing{"", 0, "1a2 b+", "12"},             // letters, spaces and signs are refused
    Typing{"", 0, "１２", ""},                 // full-width digits are not digits here
    // the whole digits stop where the currency's range does (922,337,203,685,477.5807)
    Typing{"", 0, "9223372036854775", "922337203685477"},
    Typing{"", 0, "-922337203685477.58", "-922337203685477.58"},
    Typing{"", 0, "9999999999999999", "99999999999999"}));

// Entered by Tab, by Enter from the box before or on opening, the box's text is selected, so the
// amount typed replaces it; the mouse places the caret as usual; Ctrl+A selects all.
TEST(MoneyEntry, EnteredOtherThanByTheMouseItsTextIsSelected)
{
    QWidget window;
    auto* first = new QLineEdit(&window);
    auto* box = new QLineEdit(QStringLiteral("0.00"), &window);
    auto* quantity = new DecimalEdit(2, &window);
    auto* layout = new QVBoxLayout(&window);
    for (QWidget* w : {static_cast<QWidget*>(first), static_cast<QWidget*>(box), static_cast<QWidget*>(quantity)}) layout->addWidget(w);
    tp::installMoneyEntry(first, box);
    tp::installMoneyEntry(box, quantity);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    // on opening (the dialog's first box gets the focus)
    box->setFocus();
    EXPECT_EQ(box->selectedText(), "0.00");
    QTest::keyClicks(box, QStringLiteral("100"));
    EXPECT_EQ(box->text(), "100");
    // by Enter, into a decimal box
    QTest::keyClick(box, Qt::Key_Return);
    ASSERT_TRUE(quantity->hasFocus());
    EXPECT_EQ(box->text(), "100");
    EXPECT_EQ(quantity->selectedText(), "0.00");
    QTest::keyClicks(quantity, QStringLiteral("3"));
    EXPECT_EQ(quantity->text(), "3");
    // by Tab (backwards)
    QTest::keyClick(quantity, Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_TRUE(box->hasFocus());
    EXPECT_EQ(box->selectedText(), "100");
    // the mouse leaves the text unselected
    first->setFocus();
    QTest::mouseClick(box, Qt::LeftButton);
    ASSERT_TRUE(box->hasFocus());
    EXPECT_FALSE(box->hasSelectedText());
    // Ctrl+A, then a key replaces everything
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(box->selectedText(), "100");
    QTest::keyClicks(box, QStringLiteral("7"));
    EXPECT_EQ(box->text(), "7");
    // a paste is judged as typing is
    QApplication::clipboard()->setText(QStringLiteral("12abc"));
    box->selectAll();
    box->paste();
    EXPECT_EQ(box->text(), "7");
    QApplication::clipboard()->setText(QStringLiteral("12.5"));
    box->selectAll();
    box->paste();
    EXPECT_EQ(box->text(), "12.5");
    // the window coming back to the front leaves the caret where the cashier left it
    box->deselect();
    box->setCursorPosition(2);
    QFocusEvent back(QEvent::FocusIn, Qt::ActiveWindowFocusReason);
    QApplication::sendEvent(box, &back);
    EXPECT_FALSE(box->hasSelectedText());
    EXPECT_EQ(box->cursorPosition(), 2);
}

// A spin box (the till's price, quantity and return boxes) selects its text on entry as well.
TEST(MoneyEntry, ASpinBoxSelectsItsTextOnEntry)
{
    QWidget window;
    auto* first = new QLineEdit(&window);
    auto* spin = new QDoubleSpinBox(&window);
    spin->setDecimals(2);
    spin->setRange(-1e9, 1e9);
    spin->setValue(12.5);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(first);
    layout->addWidget(spin);
    tp::selectOnEntry(spin);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    first->setFocus();
    spin->setFocus(); // as a dialog's Enter chain or its opening gives it
    QCoreApplication::processEvents();
    auto* line = spin->findChild<QLineEdit*>();
    ASSERT_TRUE(line);
    EXPECT_EQ(line->selectedText(), "12.50");
    QTest::keyClicks(spin, QStringLiteral("8"));
    EXPECT_EQ(spin->text(), "8");
}

TEST(MoneyEntry, ALoneMinusOrPointIsNoAmount)
{
    QLineEdit box;
    for (const char* t : {"", "0", "-5", "12.", "0.05"}) {
        box.setText(QString::fromLatin1(t));
        EXPECT_TRUE(tp::holdsAmount(&box)) << t;
    }
    for (const char* t : {"-", "-.", ".", "+"}) {
        box.setText(QString::fromLatin1(t));
        EXPECT_FALSE(tp::holdsAmount(&box)) << t;
    }
}

TEST(MoneyEntry, EnterMovesOnWithoutTyping)
{
    QWidget window;
    auto* box = new QLineEdit(&window);
    auto* other = new QLineEdit(&window);
    auto* next = new QLineEdit(&window);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(box);
    layout->addWidget(other);
    layout->addWidget(next);
    tp::installMoneyEntry(box, next);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    box->setFocus();
    QTest::keyClicks(box, QStringLiteral("100"));
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(box->text(), QStringLiteral("100"));
    EXPECT_TRUE(next->hasFocus()); // the named box, not merely the next in the chain
}

} // namespace
