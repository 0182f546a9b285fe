// The money boxes' key filter: what each typed key does to the text the box shows.
#include "client_shell/widgets/MoneyEntry.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

namespace {

struct Typing {
    const char* start;   // text in the box before the keys
    bool selectAll;      // the text is selected before the first key
    const char* keys;    // keys typed, '\b' for Backspace
    const char* shown;   // text the box shows afterwards
};

class MoneyEntryBox : public ::testing::TestWithParam<Typing> {};

TEST_P(MoneyEntryBox, ShowsOnlyWhatTheFilterTakes)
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
    if (t.selectAll)
        box->selectAll();
    else
        box->end(false);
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
    Typing{"", false, "123.45", "123.45"},
    Typing{"", false, "12.345", "12.34"},      // a third decimal is refused
    Typing{"12.34", false, "\b5", "12.35"},    // Backspace frees the second decimal again
    Typing{"", false, ".5", "5"},              // no point in an empty box
    Typing{"1.2", false, ".", "1.2"},          // no second point
    Typing{"", false, "-50", "-50"},           // a negative amount
    Typing{"5", false, "-", "5"},              // minus only at the start of an empty box
    Typing{"-5", false, "-", "-5"},
    Typing{"80", true, "-3", "-3"},            // typing over a selection replaces it
    Typing{"1.25", true, "7", "7"},            // a selection lifts the two-decimal block
    Typing{"", false, "1a2 b+", "12"},         // letters, spaces and signs are refused
    Typing{"", false, "１２", ""}));           // full-width digits are not digits here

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
    // Ctrl+V arrives as a control character: the box refuses it like any other key
    EXPECT_FALSE(tp::moneyKeyAccepted(QStringLiteral("1"), false, QChar(0x16)));
}

} // namespace
