/*
 * Lets the user pick which columns of a grid are visible. SeTtitle() checks the right first, fills
 * the dialog's check list from the grid's own columns, runs it modally and writes the ticks back
 * only after it was accepted. The dialog itself knows nothing of the grid, so leaving it any other
 * way changes no column.
 */
#include "F_SeTtitle.h"

#include "client_shell/widgets/DBGridEh.h"
#include "server_access/MsgService.h"
#include "U_Public_Session.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

TF_SeTtitle::TF_SeTtitle(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_SeTtitle"));
    setWindowTitle(QStringLiteral("设置显示列"));
    setModal(true);

    CheckListBox1 = new QListWidget(this);
    CheckListBox1->setObjectName(QStringLiteral("CheckListBox1"));
    BitBtn1 = new QPushButton(QStringLiteral("保存"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn2 = new QPushButton(QStringLiteral("退出"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    auto* v = new QVBoxLayout(this);
    v->addWidget(CheckListBox1, 1);
    v->addLayout(buttons);
    resize(260, 380);
}

namespace U_Public {

void SeTtitle(DBGridEh* grid, const std::function<bool()>& rightsGranted)
{
    if (!grid) return;
    // A supplied test replaces the session check rather than adding to it.
    const bool granted = rightsGranted ? rightsGranted() : CheckRight(tp::Rights::GridColumns);
    if (!granted) return;

    tp::BusyCursor busy;
    TF_SeTtitle dlg(grid->window());
    const QStringList fields = grid->columnFields();
    for (const QString& f : fields) {
        auto* item = new QListWidgetItem(grid->columnTitle(f), dlg.CheckListBox1);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(grid->isColumnVisible(f) ? Qt::Checked : Qt::Unchecked);
    }
    // The list is ready, so the busy cursor has to go before the modal loop; left to the
    // destructor it would stay over the open dialog.
    busy.restore();

    if (dlg.exec() != QDialog::Accepted) return;
    // Items were created in the order of fields, so item i still belongs to fields[i]; sorting the
    // list or adding other items would break that pairing.
    for (int i = 0; i < fields.size() && i < dlg.CheckListBox1->count(); ++i)
        grid->setColumnVisible(fields[i], dlg.CheckListBox1->item(i)->checkState() == Qt::Checked);
}

} // namespace U_Public
