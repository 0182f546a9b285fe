#pragma once
// Shared by the modules' tables of document dialogs: a dialog holding unsaved lines asks its
// question on Esc, on the window's close button and on its quit button, and No keeps the dialog
// and its lines, Yes ends it; without lines it ends at once.
#include "server_access/ClientDataSet.h"
#include "server_access/MsgService.h"

#include <QCoreApplication>
#include <QDialog>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

namespace shelltest {

struct ClosingDialog {
    const char* name;
    std::function<QDialog*(QWidget*)> make; // as its opener makes it
    const char* lines;    // the dataset whose rows are the unsaved lines
    const char* quit;     // its quit button
    const char* question; // asked before the lines are lost
};

// A line as the dialog's commands put one in: a goods or document code, the row ticked where the
// dialog ticks its rows.
inline void addClosingLine(tp::ClientDataSet& lines)
{
    lines.Append();
    for (int f = 0; f < lines.FieldCount(); ++f)
        if (lines.Fields(f).DataType() == tp::FieldType::String) {
            lines.Fields(f).setAsString(QStringLiteral("P001"));
            break;
        }
    if (lines.FieldIndex(QStringLiteral("fk_zt")) >= 0) lines.FieldByName(QStringLiteral("fk_zt")).setAsBoolean(true);
    lines.Post();
}

inline void expectAsksBeforeLinesAreLost(const ClosingDialog& d, QWidget* parent)
{
    SCOPED_TRACE(d.name);
    const auto settle = [] {
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    };
    std::unique_ptr<QDialog> dlg(d.make(parent));
    auto* lines = dlg->findChild<tp::ClientDataSet*>(QString::fromLatin1(d.lines));
    auto* quit = dlg->findChild<QPushButton*>(QString::fromLatin1(d.quit));
    ASSERT_TRUE(lines && lines->Active() && quit);
    tp::MessageRecorder rec;

    dlg->show();
    settle();
    QTest::keyClick(dlg.get(), Qt::Key_Escape);
    settle();
    EXPECT_TRUE(rec.texts().isEmpty()) << "without lines no question: " << rec.texts().join(u'|').toStdString();
    EXPECT_FALSE(dlg->isVisible());

    addClosingLine(*lines);
    dlg->show();
    settle();
    const std::pair<const char*, std::function<void()>> roads[] = {
        {"Esc", [&] { QTest::keyClick(dlg.get(), Qt::Key_Escape); }},
        {"the close button", [&] { dlg->close(); }},
        {"the quit button", [&] { QTest::mouseClick(quit, Qt::LeftButton); }},
    };
    for (const auto& [road, go] : roads) {
        SCOPED_TRACE(road);
        rec.clear();
        rec.answerNo();
        go();
        settle();
        EXPECT_EQ(rec.texts(), QStringList{QString::fromUtf8(d.question)});
        EXPECT_TRUE(dlg->isVisible()) << "No keeps the dialog";
        EXPECT_EQ(lines->RecordCount(), 1) << "and its lines";
    }
    rec.clear();
    rec.answerYes();
    QTest::mouseClick(quit, Qt::LeftButton);
    settle();
    EXPECT_EQ(rec.texts(), QStringList{QString::fromUtf8(d.question)});
    EXPECT_FALSE(dlg->isVisible()) << "Yes ends it";
    EXPECT_EQ(dlg->result(), QDialog::Rejected);
}

} // namespace shelltest
