// Every repair dialog, opened from its list after the program's start-up, fits a 1366×768 screen
// (less a taskbar and the dialog's title bar) with every control inside it, its line grids showing
// the order's lines whole, and its drop-downs wide enough to read a name; the order panels name the
// device's make as the dialog's stage does.
#include "repair_test_support.h"

#include "client_shell/widgets/DBGridEh.h"
#include "client_shell/Frames.h"
#include "client_shell/queries/QueryForm.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDialog>
#include <QGridLayout>
#include <QLabel>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>

using namespace repairtest;
using shelltest::ModalScript;

namespace {

// The room a dialog has on a 1366×768 screen: a 40 px taskbar and a 31 px title bar off its height.
constexpr int kRoomWidth = 1366;
constexpr int kRoomHeight = 768 - 40 - 31;
// Wide enough for a handler's or a settlement method's name of eight characters.
constexpr int kBoxWidth = 110;

struct Opening {
    const char* tile;    // the repair frame's button of the list
    const char* form;    // the list's form name
    int tab;             // the list's tab
    int route, state;    // the order the command acts on
    const char* command; // the list's command (a menu's first entry when it has one)
    const char* dialog;  // the dialog's object name
    const char* make;    // the caption of the device's make in the order panels ("" without them)
    int entry = 0;       // the entry of the command's menu
};

class ScreenFit : public Shop {
protected:
    void seed() override
    {
        Shop::seed();
        ts->exec("insert into PartBasic (P_ID, P_Name, P_Brand, P_Unit, P_StopUse, Kc_SP) values ('P1', '屏幕总成', 'X1', '个', 0, 0), "
                 "('P2', '电池', 'B2', '块', 0, 0)");
    }
    // The order WX1 in the route and state, with two repair items and two parts.
    void lines()
    {
        ts->exec("insert into Wxxmjl (Wxjl_ID, Wxjl_zt, Wxxmjl_ID, Wxxmjl_Mc, Wxxmjl_Cb, Wxxmjl_Je, Wxxmjl_Bz, Wxjl_sl, Wxjl_Ckmc, Wxjl_Ch) values "
                 "('WX1', 0, '00001', '换屏', 30, 80, '', 0, '', ''), ('WX1', 0, '00002', '清洗', 20, 120, '', 0, '', ''), "
                 "('WX1', 1, 'P1', '屏幕总成', 0, 25, '', 2, '', ''), ('WX1', 1, 'P2', '电池', 0, 40, '', 1, '', '')");
    }
};

// The widgets of a dialog a user can see, each of them wholly inside it.
QStringList outside(const QDialog& d)
{
    QStringList out;
    const QRect room = d.rect();
    for (QWidget* w : d.findChildren<QWidget*>()) {
        if (!w->isVisibleTo(&d) || w->isWindow() || !(qobject_cast<QAbstractButton*>(w) || qobject_cast<QComboBox*>(w) ||
                                                       qobject_cast<QLineEdit*>(w) || qobject_cast<DBGridEh*>(w)))
            continue;
        // the line edit inside a drop-down or a spin box is that box's own
        if (qobject_cast<QLineEdit*>(w) && (qobject_cast<QComboBox*>(w->parentWidget()) || qobject_cast<QAbstractSpinBox*>(w->parentWidget()))) continue;
        // a widget on a hidden tab page counts where its page would show
        const QRect r(w->mapTo(&d, QPoint(0, 0)), w->size());
        if (!room.contains(r) || w->height() < w->minimumSizeHint().height())
            out << QStringLiteral("%1 %2,%3 %4x%5").arg(w->objectName()).arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    }
    return out;
}

// The caption left of a box in its grid.
QString captionOf(QWidget* box)
{
    auto* grid = qobject_cast<QGridLayout*>(box->parentWidget()->layout());
    if (!grid) return {};
    int row = 0, column = 0, rows = 0, columns = 0;
    grid->getItemPosition(grid->indexOf(box), &row, &column, &rows, &columns);
    QLayoutItem* item = column > 0 ? grid->itemAtPosition(row, column - 1) : nullptr;
    auto* label = item ? qobject_cast<QLabel*>(item->widget()) : nullptr;
    return label ? label->text() : QString();
}

TEST_P(ScreenFit, EveryRepairDialogFitsTheScreenAndNamesTheDeviceAsItsStageDoes)
{
    const QList<Opening> openings{
        {"AdvShapeButton1", "F_Wx_Wxdj", 0, 0, 0, "SpeedButton_Add", "F_Wxdj_Add", ""},
        {"AdvShapeButton2", "F_Wx_Fcwx", 0, 0, 0, "SpeedButton_Send", "F_Wx_FcwxAdd", "手机品牌："},
        {"AdvShapeButton2", "F_Wx_Fcwx", 0, 0, 0, "SpeedButton_Send", "F_Wx_Plfc", "", 1},
        {"AdvShapeButton3", "F_Wx_Scfh", 0, 0, 1, "SpeedButton_Add", "F_Wx_Fcfh", "手机品牌："},
        {"AdvShapeButton5", "F_Wx_Gjpg", 0, 2, 0, "SpeedButton_Add", "F_Wx_GjAdd", "配件品牌："},
        {"AdvShapeButton6", "F_Wx_Pg", 0, 2, 4, "SpeedButton_Add", "F_Wx_PgAdd", "手机品牌："},
        {"AdvShapeButton7", "F_Wx_Wxwc", 0, 2, 5, "SpeedButton_Add", "F_Wx_WxwcAdd", "手机品牌："},
        {"AdvShapeButton4", "F_Wx_Khqj", 0, 0, 2, "SpeedButton_Qj", "F_Wx_KhqjAdd", "手机品牌："},
        {"AdvShapeButton4", "F_Wx_Khqj", 1, 2, 6, "SpeedButton_Qj", "F_Wx_KhqjAdd1", "手机名称："},
    };
    for (const Opening& o : openings) {
        SCOPED_TRACE(o.dialog);
        ts->exec("delete from Wxjl");
        ts->exec("delete from Wxxmjl");
        order("WX1", o.route, o.state);
        lines();
        auto* b = main->F_Wxgl1->findChild<QAbstractButton*>(QString::fromLatin1(o.tile));
        ASSERT_TRUE(b);
        b->click();
        auto* list = qobject_cast<TQueryForm*>(U_Public::FindFormWidget(QString::fromLatin1(o.form)));
        ASSERT_TRUE(list);
        list->setCurrentTab(o.tab);
        list->BitBtn1->click();
        // a new dispatch holds the estimated parts: its quit asks first
        const QStringList asked = QLatin1String(o.dialog) == QLatin1String("F_Wx_PgAdd") ? QStringList{QStringLiteral("有配件正在派工是否确认要退出?")} : QStringList();
        QSize size, minimum;
        QStringList cut, narrow, gridRows;
        QString make;
        ModalScript script;
        script.then([&](QWidget* d0) {
            auto* d = qobject_cast<QDialog*>(d0);
            if (!d || d->objectName() != QLatin1String(o.dialog)) return false;
            size = d->size();
            if (auto* brand = d->findChild<QLineEdit*>(QStringLiteral("AdvEdit_Spmc")); brand && qstrlen(o.make) > 0) make = captionOf(brand);
            minimum = d->minimumSizeHint();
            d->resize(size.boundedTo(QSize(kRoomWidth, kRoomHeight)));
            QApplication::processEvents();
            cut = outside(*d);
            for (QComboBox* c : d->findChildren<QComboBox*>())
                if (c->isVisibleTo(d) && c->width() < kBoxWidth) narrow << QStringLiteral("%1 %2").arg(c->objectName()).arg(c->width());
            for (DBGridEh* g : d->findChildren<DBGridEh*>()) {
                if (!g->dataSet() || g->dataSet()->RecordCount() == 0) continue;
                // every line whole above the grid's bottom, whichever tab shows it
                const int rows = g->dataSet()->RecordCount();
                const int needed = g->horizontalHeader()->height() + rows * g->verticalHeader()->defaultSectionSize() + g->footerHeight();
                if (g->height() < needed) gridRows << QStringLiteral("%1 %2<%3").arg(g->objectName()).arg(g->height()).arg(needed);
            }
            if (!asked.isEmpty()) boxes.answerYes();
            ModalScript::click(d, "Button2");
            return true;
        });
        QAbstractButton* command = list->findChild<QAbstractButton*>(QString::fromLatin1(o.command));
        ASSERT_TRUE(command);
        if (auto* p = qobject_cast<QPushButton*>(command); p && p->menu()) p->menu()->actions().at(o.entry)->trigger();
        else command->click();
        EXPECT_EQ(script.remaining(), 0);
        EXPECT_LE(minimum.height(), kRoomHeight) << minimum.width() << "x" << minimum.height();
        EXPECT_LE(minimum.width(), kRoomWidth) << minimum.width() << "x" << minimum.height();
        EXPECT_TRUE(cut.isEmpty()) << cut.join(u'|').toStdString();
        EXPECT_TRUE(narrow.isEmpty()) << narrow.join(u'|').toStdString();
        EXPECT_TRUE(gridRows.isEmpty()) << gridRows.join(u'|').toStdString();
        if (qstrlen(o.make) > 0) EXPECT_EQ(make, QString::fromUtf8(o.make));
        EXPECT_EQ(boxes.texts(), asked);
        boxes.clear();
        list->close();
        QApplication::processEvents();
    }
}

// the layout is the same on either engine
INSTANTIATE_TEST_SUITE_P(Engines, ScreenFit, ::testing::Values(std::string("sqlite")));

} // namespace
