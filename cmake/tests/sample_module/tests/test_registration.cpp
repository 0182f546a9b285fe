// A module's registration, through its own registerXxxForms() as the program's main calls it.
#include "sample_module/Module.h"

#include "client_shell/FormNames.h"
#include "client_shell/Frames.h"
#include "client_shell/tests/test_shell_support.h"
#include "server_access/MsgService.h"

#include <QTabWidget>

using namespace shelltest;

TEST(ModuleRegistration, TheModulesCallEnablesItsTileAndTheTileDocksItsForm)
{
    resetSession();
    // The tile starts disabled only while no form is registered for it, so a registration left by
    // an earlier test must go first.
    clearRegistry();
    U_Public::U_Name = QStringLiteral("admin"); // every right
    tp::MessageRecorder boxes;
    TForm1 form;
    form.show();
    QAbstractButton* tile = form.F_Sale1->control(QStringLiteral("AdvShapeButton1"));
    ASSERT_TRUE(tile);
    EXPECT_FALSE(tile->isEnabled());

    // Registered after the window is shown: the tile has to follow the registry, not just read it
    // at construction.
    registerSampleModuleForms();
    EXPECT_TRUE(tile->isEnabled());
    for (const QString& n : FormRegistry::names()) EXPECT_TRUE(tp::forms::known(n)) << qPrintable(n);

    tile->click();
    // One page was open already, so the docked form is the second, at index 1.
    ASSERT_EQ(form.AdvPageControl1->count(), 2);
    EXPECT_EQ(form.AdvPageControl1->tabText(1), QStringLiteral("商品销售"));
    EXPECT_EQ(form.AdvPageControl1->widget(1)->objectName(), QStringLiteral("F_S_XS"));
    EXPECT_TRUE(boxes.texts().isEmpty()) << qPrintable(boxes.texts().join(u'|'));
    // Leaves no sample form behind for the next test.
    clearRegistry();
}
