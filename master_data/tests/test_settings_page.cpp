// The settings page's buttons and the other-settings hub: which right each tests and which window
// it opens through the form registry.
#include "F_Set_Other.h"
#include "client_shell/F_Main.h"
#include "client_shell/F_Popedom.h"
#include "client_shell/FormNames.h"
#include "client_shell/Frames.h"
#include "client_shell/tests/startup_fixture.h"
#include "server_access/MsgService.h"

#include <QPushButton>
#include <QTest>

using namespace shelltest;

namespace {

// One button of the page: its name as control() looks it up, the rights group g with the item n
// counted from 1, and the form name expected in the registry.
struct Row {
    const char* button;
    int g, n;
    QLatin1String form;
};

// Every form name registered as a stand-in that records its opening; the operators a case hands over
// to: per button row "g.n-" (a string ending in a refused item n of group g) and "g.n+" (the same
// string without it), "setup-11", "hub-off" and "hub-12" (rights strings of group 1).
class SettingsPage : public StartupFixture {
protected:
    // Two buttons share right 3.20 and the form TF_cxfa, so their operator names coincide; seed()
    // has to allow for that.
    static const QList<Row>& rows()
    {
        using namespace tp::forms;
        static const QList<Row> all{
            {"AdvShapeButton1", 1, 1, TF_Part},          {"AdvShapeButton3", 1, 7, TF_Set_Provide},
            {"AdvShapeButton4", 1, 8, TF_Set_Customer},  {"AdvShapeButton5", 1, 9, TF_Set_WareHouse},
            {"AdvShapeButton6", 1, 10, TF_Set_Personnel}, {"AdvShapeButton7", 1, 11, TF_Set_Use},
            {"AdvShapeButton9", 3, 20, TF_cxfa},         {"AdvShapeButton10", 1, 20, TF_PartBegin},
            {"AdvShapeButton11", 3, 20, TF_cxfa},        {"AdvShapeButton12", 1, 18, TF_Set_Parameter},
            {"AdvShapeButton15", 1, 14, TF_Report},      {"AdvShapeButton16", 1, 21, TF_Set_Settlement},
            {"AdvShapeButton17", 1, 16, TF_Log},
        };
        return all;
    }
    static QString name(const Row& r, bool granted) { return QStringLiteral("%1.%2%3").arg(r.g).arg(r.n).arg(granted ? u'+' : u'-'); }
    void seed() override
    {
        QSet<QString> made;
        int id = 10;
        auto add = [&](const QString& user, int g, const QString& rights) {
            // Skips a name that was already added, such as "3.20-" when the second button with
            // that right comes along.
            if (made.contains(user)) return;
            made.insert(user);
            // The rows use groups 1 and 3 only, so anything other than 1 goes to U_Sale.
            addOperator(QString::number(id++), user, {{g == 1 ? QStringLiteral("U_Setup") : QStringLiteral("U_Sale"), rights}});
        };
        for (const Row& r : rows()) {
            // For item 7 of group 1 this gives "1111110", whose 7th character refuses, and the
            // next line gives "111111", which ends before the item.
            add(name(r, false), r.g, QString(r.n - 1, u'1') + u'0');
            add(name(r, true), r.g, QString(r.n - 1, u'1')); // the item lies beyond the string: granted
        }
        add(QStringLiteral("setup-11"), 1, QString(11, u'1'));
        // Items 14, 15, 16, 18, 19 and 20 are refused, while 17 is granted between them.
        add(QStringLiteral("hub-off"), 1, QString(13, u'1') + u'0' + u'0' + u'0' + u'1' + u'0' + u'0' + u'0');
        add(QStringLiteral("hub-12"), 1, QStringLiteral("111111111111"));
    }
    void registerForms() override
    {
        for (const QString& n : tp::forms::all())
            FormRegistry::Register(n, n, [this, n](const FormRegistry::Prepare& prepare) {
                QWidget w;
                if (prepare) prepare(&w);
                opened << n + (w.property("Tag").isValid() ? QStringLiteral("#") + w.property("Tag").toString() : QString());
            });
    }
    bool remindersAtStart() const override { return true; }
    void SetUp() override
    {
        StartupFixture::SetUp();
        // A failed ASSERT in the base only leaves the base's SetUp, so without this check the code
        // would go on with a half built fixture.
        if (HasFatalFailure()) return;
        // the reminders the main window opens a second after it shows, before a case counts openings
        const QString remind(tp::forms::TF_Remind);
        // Waits at most 300 times 10 ms, about three seconds, while the event loop runs the timer.
        // Without the wait the reminder could land in the list of openings of a later check.
        for (int i = 0; i < 300 && !opened.contains(remind); ++i) QTest::qWait(10);
        ASSERT_EQ(opened, QStringList{remind});
        opened.clear();
        script.then([this](QWidget* w) { return closeNotice(w); });
    }
    // Closes a rights notice and counts it, then queues itself again, since a step that has
    // returned true is used up and the next notice would otherwise stay open. Other windows are
    // declined with false.
    bool closeNotice(QWidget* w)
    {
        auto* n = qobject_cast<TF_Popedom*>(w);
        if (!n) return false;
        ++notices;
        ModalScript::click(n->Button1);
        script.then([this](QWidget* x) { return closeNotice(x); });
        return true;
    }
    QStringList opened;
    int notices = 0;
    ModalScript script;
};

TEST_P(SettingsPage, EachButtonTestsItsRightAndOpensItsWindowAlsoOnAShortRightsString)
{
    TForm1* form = main.get();
    for (const Row& r : rows()) {
        QAbstractButton* b = form->F_Setup1->control(QString::fromLatin1(r.button));
        ASSERT_TRUE(b) << r.button;
        opened.clear();
        notices = 0;
        // The operator changes while the main window stays as it is, so a button that had kept the
        // rights of the former operator would fail on one of the two clicks.
        handOverTo(name(r, false));
        b->click();
        EXPECT_EQ(notices, 1) << r.button;
        EXPECT_TRUE(opened.isEmpty()) << r.button;
        handOverTo(name(r, true));
        b->click();
        EXPECT_EQ(opened, QStringList{QString(r.form)}) << r.button;
    }
    opened.clear();
    form->F_Setup1->control(QStringLiteral("AdvShapeButton8"))->click();
    EXPECT_EQ(opened, QStringList{QString(tp::forms::TF_Set_Other)});

    tp::MessageRecorder rec;
    // With 11 characters each item from 12 on lies beyond the string and is granted. Both buttons
    // then only refer the user to the server side.
    handOverTo(QStringLiteral("setup-11"));
    form->F_Setup1->control(QStringLiteral("AdvShapeButton13"))->click();
    form->F_Setup1->control(QStringLiteral("AdvShapeButton14"))->click();
    EXPECT_EQ(rec.texts(), (QStringList{"请使用数据服务端备份数据库！", "请使用数据服务端恢复数据库！"}));
}

TEST_P(SettingsPage, HubReachesEveryRemainingWindow)
{
    namespace f = tp::forms;
    ::TF_Set_Other hub;
    // Hides the outer Row within this test. The expected text is a QString because the pick list
    // entries carry their tag: buttons 14 to 16 open the same form and differ only in that suffix.
    struct Row {
        int button;
        QString opens;
    };
    const Row rows[] = {
        {1, f::TF_ChangePassword},      {4, f::TF_Company},      {5, f::TF_Set_Parameter},     {6, f::TF_Set_Initialization},
        {7, f::TF_Report},              {8, f::TF_Log},          {9, f::TF_PartBegin},         {10, f::TF_Set_Settlement},
        {12, f::TF_SET_UpdateDB},       {13, f::TF_Chain},       {14, QString(f::TF_Ys_Set) + "#1"}, {15, QString(f::TF_Ys_Set) + "#2"},
        {16, QString(f::TF_Ys_Set) + "#3"},
    };
    for (const Row& r : rows) {
        opened.clear();
        ASSERT_TRUE(hub.button(r.button)) << r.button;
        hub.button(r.button)->click();
        EXPECT_EQ(opened, QStringList{r.opens}) << r.button;
    }
    // The hub is never shown, so isVisible() would be false for each button; isHidden() is true
    // only for those hidden explicitly.
    EXPECT_TRUE(hub.button(11)->isHidden());
    EXPECT_TRUE(hub.button(17)->isHidden());
    EXPECT_EQ(hub.button(11)->text(), QString("商品调价"));

    // rights: the buttons that test their own and those that press a guarded control
    handOverTo(QStringLiteral("hub-off"));
    opened.clear();
    for (int b : {4, 5, 6, 7, 8, 9}) hub.button(b)->click();
    EXPECT_TRUE(opened.isEmpty()) << opened.join(',').toStdString();
    // The counter has not been reset since SetUp, so six in total means one notice per refused
    // button and none from the loop above.
    EXPECT_EQ(notices, 6);
    tp::MessageRecorder rec;
    handOverTo(QStringLiteral("hub-12"));
    hub.button(2)->click();
    hub.button(3)->click();
    EXPECT_EQ(rec.texts(), (QStringList{"请使用数据服务端备份数据库！", "请使用数据服务端恢复数据库！"}));
}

INSTANTIATE_TEST_SUITE_P(Engines, SettingsPage, ::testing::ValuesIn(testkit::testEngines()));

} // namespace
