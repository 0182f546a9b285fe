// Every document window holding unsaved lines, opened through the real start-up: the tab's close
// button asks the window's question and No keeps the sheet; quitting from the main window asks the
// program's question, then the window's, and No to it keeps the program and the sheet. A sale whose
// line is still being typed (the grid's new row, not posted yet) holds a line as well.
#include "ClientModules.h"

#include "client_shell/DockForm.h"
#include "client_shell/FormRegistry.h"
#include "client_shell/tests/startup_fixture.h"
#include "server_access/ClientDataSet.h"

#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace {

struct Sheet {
    const char* form;     // registered name
    const char* lines;    // its line dataset
    const char* question; // asked before the sheet is lost
    bool typing = false;  // the line is still being typed
};

const Sheet kSheets[] = {
    {"TF_S_XS", "CDS_XS", "有商品正在销售是否确认要退出?"},
    {"TF_S_XS", "CDS_XS", "有商品正在销售是否确认要退出?", true},
    {"TF_S_XSTH", "CDS_XSTH", "有商品正在退货是否确认要退出?"},
    {"TF_Bsd", "CDS_BS", "有商品正在进行报损是否确认要退出?"},
    {"TF_khjh", "ClientDataSet1", "有商品正在借货是否确认要退出?"},
    {"TF_Ghsjb", "ClientDataSet1", "有商品正在价保是否确认要退出?"},
    {"TF_KC_Change", "CDS_DB", "有商品正在进行调拔是否确认要退出?"},
    {"TF_KcPd", "ClientDataSet1", "有商品正在盘点是否确认要退出?"},
};

class SheetClosing : public shelltest::StartupFixtureOf<std::tuple<std::string, int>> {
protected:
    void registerForms() override { registerClientModules(); }
    const Sheet& sheet() const { return kSheets[std::get<1>(GetParam())]; }
};
INSTANTIATE_TEST_SUITE_P(Windows, SheetClosing, ::testing::Combine(::testing::Values(std::string("sqlite")), ::testing::Range(0, int(std::size(kSheets)))));

TEST_P(SheetClosing, TheTabsCloseAndTheQuitAskBeforeTheLinesAreLostAndNoKeepsThem)
{
    const Sheet& s = sheet();
    QTabWidget* pages = main->AdvPageControl1;
    ASSERT_TRUE(FormRegistry::open(QString::fromLatin1(s.form)));
    settle();
    QWidget* form = U_Public::DockTabForm(pages->currentWidget());
    ASSERT_TRUE(form) << s.form << " docks";
    auto* lines = form->findChild<tp::ClientDataSet*>(QString::fromLatin1(s.lines));
    ASSERT_TRUE(lines && lines->Active()) << s.lines;
    // a line as the line commands put one in
    int text = 0;
    while (text < lines->FieldCount() && lines->Fields(text).DataType() != tp::FieldType::String) ++text;
    ASSERT_LT(text, lines->FieldCount());
    lines->Append();
    lines->Fields(text).setAsString(QStringLiteral("P001"));
    if (!s.typing) lines->Post();
    const int count = pages->count();

    tp::MessageRecorder rec;
    rec.answerNo();
    QWidget* close = pages->tabBar()->tabButton(pages->currentIndex(), QTabBar::RightSide);
    ASSERT_TRUE(close) << "the tab's close button";
    QTest::mouseClick(close, Qt::LeftButton);
    settle();
    EXPECT_EQ(rec.texts(), QStringList{QString::fromUtf8(s.question)});
    EXPECT_EQ(pages->count(), count) << "No keeps the sheet";
    EXPECT_EQ(lines->Fields(text).AsString(), QStringLiteral("P001"));

    // the quit: the program's question, then the window's; No keeps both
    rec.clear();
    rec.answerYes();
    rec.answerNo();
    main->close();
    settle();
    EXPECT_EQ(rec.texts(), (QStringList{QStringLiteral("是否要退出该系统?"), QString::fromUtf8(s.question)}));
    EXPECT_TRUE(main->isVisible());
    EXPECT_EQ(pages->count(), count);
    EXPECT_EQ(pages->currentWidget(), U_Public::DockTab(form)) << "the sheet that stays is brought to the front";
    if (s.typing) lines->Cancel();
    else lines->EmptyDataSet();
}

} // namespace
