/*
 * Builds a grid of buttons from a table, each row pairing a number and caption with an action.
 * Most actions press an existing menu item or settings button, so opening a window stays in one
 * place; two go through OpenGuarded with a right and a form name. Entries without an action get a
 * hidden button that can still be found by name.
 */
#include "F_Set_Other.h"

#include "client_shell/F_Main.h"
#include "client_shell/FormNames.h"
#include "client_shell/Frames.h"

#include <QAbstractButton>
#include <QAction>
#include <QGridLayout>
#include <QPushButton>

namespace {

// Does nothing when there is no main window, no item with this caption, or the item is disabled.
// The caption is the key, so it must match the menu text exactly.
void pressMenu(const QString& caption)
{
    if (!Form1) return;
    if (QAction* a = Form1->menuAction(caption))
        if (a->isEnabled()) a->trigger();
}

// The lookup name is the page and the control, for example F_Setup1.AdvShapeButton13. An unknown
// name or a control that is not a button gives a null cast and is ignored.
void pressSetup(const QString& name)
{
    if (auto* b = qobject_cast<QAbstractButton*>(U_Public::ShellControl(QStringLiteral("F_Setup1.") + name)))
        if (b->isEnabled()) b->click();
}

} // namespace

TF_Set_Other::TF_Set_Other(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Set_Other"));
    setWindowTitle(QStringLiteral("其它设置"));
    setModal(true);

    struct Row {
        int n;
        const char* caption;
        std::function<void()> action;
    };
    // The inner lambda owns a copy of the caption, as it runs long after the constructor has
    // ended.
    const auto menu = [](const char* caption) { return [c = QString::fromUtf8(caption)] { pressMenu(c); }; };
    const QList<Row> rows{
        {1, "修改密码", menu("修改密码")},
        {2, "数据备份", [] { pressSetup(QStringLiteral("AdvShapeButton13")); }},
        {3, "数据恢复", [] { pressSetup(QStringLiteral("AdvShapeButton14")); }},
        {4, "本单位信息", menu("本单位信息")},
        {5, "参数设置", [] { U_Public::OpenGuarded(tp::Rights::Parameters, tp::forms::TF_Set_Parameter); }},
        {6, "系统初始化", menu("系统初始化")},
        {7, "报表设计", menu("报表设计")},
        {8, "查看日志", menu("查看日志")},
        {9, "期初建账", [] { U_Public::OpenGuarded(tp::Rights::OpeningBalances, tp::forms::TF_PartBegin); }},
        {10, "付款方式", menu("付款方式设置")},
        {11, "商品调价", {}},
        {12, "升级数据库", menu("升级数据库")},
        {13, "分店设置", menu("分店设置")},
        {14, "颜色设置", menu("颜色设置")},
        {15, "手机配置", menu("手机配置")},
        {16, "手机功能", menu("手机功能")},
        {17, "账套管理", {}},
    };
    auto* grid = new QGridLayout(this);
    int shown = 0;
    for (const Row& r : rows) {
        auto* b = new QPushButton(QString::fromUtf8(r.caption), this);
        b->setObjectName(QStringLiteral("Button") + QString::number(r.n));
        b->setAutoDefault(false);
        b->setMinimumSize(110, 36);
        m_buttons.append(b);
        if (!r.action) {
            b->hide(); // kept without an action
            continue;
        }
        connect(b, &QPushButton::clicked, this, r.action);
        // Three buttons to a row, counting only visible ones. Button12 follows ten visible buttons
        // because 11 is hidden, so shown is 10 and it lands in row 3, column 1, both counted from
        // 0.
        grid->addWidget(b, shown / 3, shown % 3);
        ++shown;
    }
}

QPushButton* TF_Set_Other::button(int n) const
{
    return findChild<QPushButton*>(QStringLiteral("Button") + QString::number(n));
}
