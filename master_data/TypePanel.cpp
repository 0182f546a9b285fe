/*
 * Lets the user pick a category from a tree and hands its caption to a line edit and its code to
 * whoever listens to picked(). The panel starts hidden; toggle() opens or closes it, and open()
 * brings the tree to the node matching the box. The OK button, a double click and Enter all end in
 * take(), which works from the tree's selection. The category editor works on the same tree, so
 * Enter has to be told apart from the end of a renaming.
 */
#include "TypePanel.h"

#include "client_shell/CategoryTree.h"
#include "client_shell/widgets/PickerSupport.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

TTypePanel::TTypePanel(QLineEdit* box, CategoryTreeEditor::Kind kind, QWidget* parent)
    : QFrame(parent), m_box(box), m_kind(kind)
{
    setObjectName(QStringLiteral("Panel_Type"));
    setFrameShape(QFrame::StyledPanel);
    RzTreeView1 = new QTreeWidget(this);
    RzTreeView1->setObjectName(QStringLiteral("RzTreeView1"));
    RzTreeView1->setHeaderHidden(true);
    // Keeps the view from starting an edit by itself, which leaves the double click free for
    // taking a node.
    RzTreeView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    RzTreeView1->installEventFilter(this);
    connect(RzTreeView1, &QTreeWidget::itemDoubleClicked, this, &TTypePanel::take);

    m_ok = Picker::button(this, "Button_TypeOk", QStringLiteral("确定"));
    m_cancel = Picker::button(this, "Button_TypeCancel", QStringLiteral("取消"));
    m_edit = Picker::button(this, "Button_TypeEdit", QStringLiteral("编辑"));
    m_editor = new CategoryTreeEditor(RzTreeView1, kind, this);
    m_edit->setMenu(m_editor->menu());
    connect(m_ok, &QPushButton::clicked, this, &TTypePanel::take);
    connect(m_cancel, &QPushButton::clicked, this, &QWidget::hide);

    // A child of the parent, not of the panel, because it must stay visible while the panel is
    // hidden.
    m_toggle = new QToolButton(parent);
    m_toggle->setObjectName(QStringLiteral("Button_Type"));
    m_toggle->setText(QStringLiteral(">"));
    m_toggle->setFocusPolicy(Qt::NoFocus);
    connect(m_toggle, &QToolButton::clicked, this, &TTypePanel::toggle);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_edit);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(2, 2, 2, 2);
    v->addWidget(RzTreeView1, 1);
    v->addLayout(buttons);
    // An explicit hide keeps the panel closed when its parent is shown.
    hide();
}

void TTypePanel::toggle()
{
    if (isVisible()) hide();
    else open();
}

void TTypePanel::open()
{
    show();
    // Puts the panel above sibling widgets that it may overlap.
    raise();
    const QString text = m_box ? m_box->text() : QString();
    QTreeWidgetItem* found = nullptr;
    if (!text.isEmpty()) {
        // Visits a node before its children, so of several equal captions the first from the top
        // wins. Text without a match leaves the current node unchanged.
        for (QTreeWidgetItemIterator it(RzTreeView1); *it; ++it)
            if ((*it)->text(0) == text) {
                found = *it;
                break;
            }
    }
    if (found) {
        RzTreeView1->setCurrentItem(found);
        RzTreeView1->scrollToItem(found);
    } else if (text.isEmpty() && RzTreeView1->topLevelItemCount() > 0) {
        RzTreeView1->topLevelItem(0)->setExpanded(true);
    }
    RzTreeView1->setFocus();
}

void TTypePanel::take()
{
    // Nothing selected leaves the panel open and the box as it was.
    const QList<QTreeWidgetItem*> sel = RzTreeView1->selectedItems();
    if (sel.isEmpty()) return;
    const TTree_NodeDate* d = U_Public::NodeData(sel.first());
    // the top node stands for every type: a record always gets a real one
    if (!d || d->Num == U_Public::TopNodeCode) return;
    // The box is filled before the signal goes out, so a listener already finds the new caption
    // there.
    if (m_box) m_box->setText(d->Caption);
    emit picked(d->Num, d->Caption);
    hide();
}

bool TTypePanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == RzTreeView1 && event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter)) {
            // the Enter that ends naming a category comes here too, before the name is stored:
            // it only ends the naming, the next Enter takes the category under its new name
            if (m_editor->isNaming()) return false;
            take();
            // Consuming the key keeps the same Enter from travelling on to the dialog, where it
            // could click a button.
            return true;
        }
    }
    return QFrame::eventFilter(watched, event);
}
