// The party row part: the balance as the operator reads it on either side, and choosing a party
// from the name box.
#include "client_shell/documents/PartyRow.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidget>

using tp::Currency;
using tp::doc::PartyRow;
using tp::doc::PartySide;

TEST(PartyRow, TheBalanceShowsAsADebtOrAPrepaymentOnEachSide)
{
    const struct {
        PartySide side;
        double money;
        const char* caption;
        const char* shown;
    } cases[] = {{PartySide::Customer, 120.5, "客户欠款：", "120.50"},
                 {PartySide::Customer, -80, "客户预付：", "80.00"},
                 {PartySide::Supplier, 0, "我方欠款：", "0.00"},
                 {PartySide::Supplier, -15.25, "我方预付：", "15.25"}};
    for (const auto& c : cases) {
        QWidget owner;
        auto* v = new QVBoxLayout(&owner);
        PartyRow row(c.side, &owner, v);
        row.showBalance(Currency::fromDouble(c.money));
        EXPECT_EQ(row.Label_qk->text(), QString::fromUtf8(c.caption)) << c.money;
        EXPECT_EQ(row.AdvEdit_qk->text(), QString::fromLatin1(c.shown)) << c.money;
        EXPECT_EQ(row.prepaid(), c.money < 0);
        // The signed value survives although the box drops the sign: -80 is displayed as 80.00 and
        // still comes back as -80.
        EXPECT_EQ(row.shownBalance(), Currency::fromDouble(c.money));
        row.clear();
        EXPECT_FALSE(row.prepaid());
        EXPECT_EQ(row.AdvEdit_qk->text(), "0.00");
    }
}

// All ways to open the picker end in the choose callback, so one counter covers them.
TEST(PartyRow, TheNameBoxIsNotTypedButOpensThePicker)
{
    QWidget owner;
    auto* v = new QVBoxLayout(&owner);
    PartyRow row(PartySide::Customer, &owner, v);
    int chosen = 0;
    row.choose = [&chosen] { ++chosen; };
    EXPECT_TRUE(row.AdvEdit_khmc->isReadOnly());
    for (const int key : {int(Qt::Key_Return), int(Qt::Key_Space), int(Qt::Key_A)}) {
        // The letter key carries its text as a real key press does, so a box that accepted typing
        // would hold "a" at the end.
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, key == Qt::Key_A ? QStringLiteral("a") : QString());
        QCoreApplication::sendEvent(row.AdvEdit_khmc, &press);
    }
    QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(row.AdvEdit_khmc, &dbl);
    row.SpeedButton_kh->click();
    // Runs what the events may have queued, so that a callback arriving late is counted too.
    QCoreApplication::processEvents();
    EXPECT_EQ(chosen, 4); // Enter, Space, the double click and the find button; a letter does nothing
    EXPECT_TRUE(row.AdvEdit_khmc->text().isEmpty());
}
