/*
 * Builds and runs the party part of a document form: a grid of read-only boxes, with a detail row
 * below that starts hidden. A request to pick a party goes out through the choose callback, from
 * the find button or from the event filter on the name box, and the data comes back through
 * showSupplier or the public box pointers. The balance has no field of its own: showBalance writes
 * it as a caption and an unsigned amount, and prepaid and shownBalance read it back from those two
 * widgets.
 */
#include "PartyRow.h"

#include "client_shell/widgets/WidgetHelpers.h"
#include "server_access/ClientDataSet.h"
#include "server_access/MsgService.h"
#include "server_access/U_Public_Net.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using tp::Currency;
using tp::ui::caption;
using tp::ui::named;

namespace {

QLineEdit* partyRowBox(QWidget* parent, const char* name)
{
    // Read-only still lets the box take the focus, which the name box needs to receive the keys
    // handled in eventFilter.
    auto* e = named(new QLineEdit(parent), name);
    e->setReadOnly(true);
    return e;
}

} // namespace

namespace tp::doc {

PartyRow::PartyRow(PartySide side, QWidget* owner, QVBoxLayout* into) : QObject(owner), m_side(side)
{
    const bool supplier = side == PartySide::Supplier;
    auto* kh = new QGridLayout;
    // Kept because setVisible walks this grid, which also reaches the captions that have no member
    // pointer.
    m_grid = kh;
    Label_khmc = named(caption(supplier ? QStringLiteral("供货商名称：") : QStringLiteral("客户名称："), owner), "Label_khmc");
    AdvEdit_khmc = partyRowBox(owner, "AdvEdit_khmc");
    AdvEdit_khmc->installEventFilter(this);
    SpeedButton_kh = named(new QToolButton(owner), "SpeedButton_kh");
    SpeedButton_kh->setText(supplier ? QStringLiteral("查找供货商") : QStringLiteral("查找客户"));
    AdvEdit_lxdh = partyRowBox(owner, "AdvEdit_lxdh");
    AdvEdit_lxr = partyRowBox(owner, "AdvEdit_lxr");
    AdvEdit_lxdz = partyRowBox(owner, "AdvEdit_lxdz");
    Label_qk = named(caption(debtCaption(), owner), "Label_qk");
    AdvEdit_qk = partyRowBox(owner, "AdvEdit_qk");
    SpeedButton_info = named(new QToolButton(owner), "SpeedButton_info");
    SpeedButton_info->setText(QStringLiteral("显示详细信息"));
    SpeedButton_info->setPopupMode(QToolButton::InstantPopup);
    PopupMenu_info = named(new QMenu(owner), "PopupMenu_info");
    SpeedButton_info->setMenu(PopupMenu_info);
    // the menu's arrow is drawn over the caption's end unless the button leaves room for it
    SpeedButton_info->setMinimumWidth(SpeedButton_info->sizeHint().width() +
                                      SpeedButton_info->style()->pixelMetric(QStyle::PM_MenuButtonIndicator, nullptr, SpeedButton_info));
    kh->addWidget(Label_khmc, 0, 0);
    kh->addWidget(AdvEdit_khmc, 0, 1);
    kh->addWidget(SpeedButton_kh, 0, 2);
    kh->addWidget(caption(QStringLiteral("联系电话："), owner), 0, 3);
    kh->addWidget(AdvEdit_lxdh, 0, 4);
    kh->addWidget(caption(QStringLiteral("联系人："), owner), 0, 5);
    kh->addWidget(AdvEdit_lxr, 0, 6);
    kh->addWidget(caption(QStringLiteral("联系地址："), owner), 1, 0);
    kh->addWidget(AdvEdit_lxdz, 1, 1, 1, 4);
    kh->addWidget(Label_qk, 1, 5);
    kh->addWidget(AdvEdit_qk, 1, 6);
    kh->addWidget(SpeedButton_info, 1, 7);
    SpeedButton_info->setVisible(!supplier);
    into->addLayout(kh);

    // the hidden detail row sits just under the party row
    Panel_detail = named(new QWidget(owner), "Panel_detail");
    auto* d = new QHBoxLayout(Panel_detail);
    d->setContentsMargins(0, 0, 0, 0);
    AdvEdit_khlx = partyRowBox(Panel_detail, "AdvEdit_khlx");
    AdvEdit_khbz = partyRowBox(Panel_detail, "AdvEdit_khbz");
    AdvEdit_ywy = partyRowBox(Panel_detail, "AdvEdit_ywy");
    Button_hide = named(new QPushButton(QStringLiteral("隐藏详细信息"), Panel_detail), "Button_hide");
    d->addWidget(caption(QStringLiteral("客户类型："), Panel_detail));
    d->addWidget(AdvEdit_khlx);
    d->addWidget(caption(QStringLiteral("备注："), Panel_detail));
    d->addWidget(AdvEdit_khbz, 2);
    d->addWidget(caption(QStringLiteral("业务员："), Panel_detail));
    d->addWidget(AdvEdit_ywy);
    d->addWidget(Button_hide);
    Panel_detail->hide();
    into->addWidget(Panel_detail);

    // choose is tested at the click, so the window may set it after construction; while it is
    // empty the button does nothing.
    connect(SpeedButton_kh, &QToolButton::clicked, this, [this] {
        if (choose) choose();
    });
    connect(Button_hide, &QPushButton::clicked, Panel_detail, &QWidget::hide);
}

QString PartyRow::debtCaption() const
{
    return m_side == PartySide::Supplier ? QStringLiteral("我方欠款：") : QStringLiteral("客户欠款：");
}

QString PartyRow::prepaidCaption() const
{
    return m_side == PartySide::Supplier ? QStringLiteral("我方预付：") : QStringLiteral("客户预付：");
}

void PartyRow::showBalance(Currency money)
{
    // Zero counts as a debt. For -35.5 the caption changes to the prepayment one and the box shows
    // 35.50, so the sign lives only in the caption.
    const bool below = money < Currency();
    Label_qk->setText(below ? prepaidCaption() : debtCaption());
    AdvEdit_qk->setText((below ? -money : money).toString(2));
}

// The answer rests on the caption text, so code that sets Label_qk to anything else also changes
// the sign that shownBalance returns.
bool PartyRow::prepaid() const { return Label_qk->text() == prepaidCaption(); }

Currency PartyRow::shownBalance() const
{
    // Text that does not parse counts as 0. With 35.50 under the prepayment caption the result is
    // -35.50.
    const Currency v = Currency::parse(AdvEdit_qk->text()).value_or(Currency());
    return prepaid() ? -v : v;
}

void PartyRow::clear()
{
    for (QLineEdit* e : {AdvEdit_khmc, AdvEdit_lxr, AdvEdit_lxdz, AdvEdit_khbz, AdvEdit_khlx, AdvEdit_lxdh, AdvEdit_ywy}) e->clear();
    showBalance(Currency());
}

void PartyRow::setVisible(bool on)
{
    for (int i = 0; i < m_grid->count(); ++i)
        if (QWidget* w = m_grid->itemAt(i)->widget()) w->setVisible(on && (w != SpeedButton_info || m_side == PartySide::Customer));
    // Panel_detail is not part of the grid, so the loop above does not reach it.
    if (!on) Panel_detail->setVisible(false);
}

bool PartyRow::readSupplier(const QString& id, tp::ClientDataSet& ds)
{
    tp::BusyCursor busy;
    QString sql = QStringLiteral("select Provide_id, Provide_Name, Provide_Linkman, Provide_Tel, Provide_Address, Provide_Money "
                                 "from ProvideBasic where Provide_id <> ''");
    // The fixed where clause already holds one condition, so both endings can start with "and".
    sql += id.isEmpty() ? QStringLiteral(" and mr <> 0 order by Provide_id") : QStringLiteral(" and Provide_id = ") + U_Public::QuotedStr(id);
    // A failed query and an empty result both give false, so the caller cannot tell them apart
    // here.
    if (!U_Public::Select_SQL(sql, ds) || ds.IsEmpty()) return false;
    ds.First();
    return true;
}

void PartyRow::showSupplier(const tp::ClientDataSet* record)
{
    if (!record) {
        // Unlike clear(), this leaves the type, remark and salesperson boxes alone, because a
        // supplier record has no such fields.
        for (QLineEdit* e : {AdvEdit_khmc, AdvEdit_lxr, AdvEdit_lxdz, AdvEdit_lxdh}) e->clear();
        showBalance(Currency());
        return;
    }
    auto s = [record](const char* f) { return record->FieldByName(QString::fromLatin1(f)).AsString(); };
    AdvEdit_khmc->setText(s("Provide_Name"));
    AdvEdit_lxr->setText(s("Provide_Linkman"));
    AdvEdit_lxdh->setText(s("Provide_Tel"));
    AdvEdit_lxdz->setText(s("Provide_Address"));
    showBalance(record->FieldByName(QStringLiteral("Provide_Money")).AsCurrency());
}

bool PartyRow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == AdvEdit_khmc && choose) {
        const auto t = event->type();
        const auto* k = t == QEvent::KeyPress ? static_cast<QKeyEvent*>(event) : nullptr;
        if (t == QEvent::MouseButtonDblClick ||
            (k && (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter || k->key() == Qt::Key_Space))) {
            // The zero timer lets the key or mouse event finish before choose runs, since choose
            // may open a window of its own. choose is tested again because it can be reset in
            // between, and with this as context the call is dropped if the row is destroyed first.
            QTimer::singleShot(0, this, [this] { if (choose) choose(); });
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace tp::doc
