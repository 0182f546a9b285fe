// Every form name the shell binds or opens is one of FormNames.h, written once there.
#include "test_shell_support.h"
#include "client_shell/FormNames.h"

#include <QAction>
#include <QSet>

using namespace shelltest;

TEST(FormNames, AreWrittenOnce)
{
    const QStringList all = tp::forms::all();
    EXPECT_EQ(QSet<QString>(all.begin(), all.end()).size(), all.size());
    for (const QString& n : all) EXPECT_FALSE(n.isEmpty());
}

TEST(FormNames, EveryNameBoundByAControlOfTheMainWindowIsKnown)
{
    resetSession();
    clearRegistry();
    TForm1 form;
    int bound = 0;
    for (QObject* o : form.findChildren<QObject*>()) {
        for (const QString& n : FormRegistry::boundNames(o)) {
            ++bound;
            EXPECT_TRUE(tp::forms::known(n)) << qPrintable(o->objectName()) << " is bound to " << qPrintable(n);
        }
    }
    // the frames, toolbar and menus are bound, not just a few controls
    EXPECT_GT(bound, 90);
}
