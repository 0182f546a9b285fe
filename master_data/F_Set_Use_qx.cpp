/*
 * Builds and runs the modal editor for one operator's rights. Authorize is the way in: it fills
 * the dialog from the current row of the operator dataset, then shows it. The rights catalogue
 * drives the trees, so a catalogue column name links a tree group, a dataset field and a saved
 * string. Check marks live only in the trees: LoadRights writes them, GroupString reads them back
 * as text, and CopyFrom overwrites them with another operator's. Nothing reaches the server before
 * Save, which packs the groups, handlers and discount into one record.
 */
#include "F_Set_Use_qx.h"
#include "client_shell/widgets/PickerSupport.h"

#include "MasterCommon.h"
#include "client_shell/widgets/DecimalEdit.h"
#include "client_shell/U_Public_Lookups.h"
#include "client_shell/U_Public_Session.h"
#include "server_access/ClientDataSet.h"
#include "server_access/MsgService.h"
#include "server_access/ServerCall.h"
#include "server_access/U_Public_Net.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace U_Public;
using tp::Rights::Family;

namespace {

using md::kNone;

// Builds one tree for a rights family: a top-level node per group and a child per right. Children
// stand in catalogue order, and that order must hold, because a right is known only by its
// position when strings are read or written.
QTreeWidget* makeTree(QWidget* parent, const QString& name, Family family)
{
    auto* t = new QTreeWidget(parent);
    t->setObjectName(name);
    t->setHeaderHidden(true);
    for (const tp::Rights::Group& g : tp::Rights::groups(family)) {
        auto* group = new QTreeWidgetItem(t, {g.caption});
        // The column name is kept on the node as its key; groupItem searches for it, so the
        // visible caption can differ freely.
        group->setData(0, Qt::UserRole, QString(g.column));
        // the group node shows checked, partly checked or unchecked from its items
        group->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsAutoTristate);
        for (const QString& caption : g.items) {
            auto* item = new QTreeWidgetItem(group, {caption});
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
            // Qt draws a check box only once an item has a check state, so the flag alone would
            // not do. The group's own state is also worked out from these values.
            item->setCheckState(0, Qt::Unchecked);
        }
    }
    return t;
}

} // namespace

TF_Set_Use_qx::TF_Set_Use_qx(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Set_Use_qx"));
    setWindowTitle(QStringLiteral("操作员授权"));
    setModal(true);

    RzPageControl1 = new QTabWidget(this);
    RzPageControl1->setObjectName(QStringLiteral("RzPageControl1"));
    auto page = [this](const char* name, const QString& caption) {
        // Created without a parent because addTab hands the page over to the tab widget.
        auto* w = new QWidget;
        w->setObjectName(QString::fromLatin1(name));
        RzPageControl1->addTab(w, caption);
        return w;
    };
    TabSheet1 = page("TabSheet1", QStringLiteral("后台操作权限"));
    TabSheet2 = page("TabSheet2", QStringLiteral("前台操作权限"));
    TabSheet3 = page("TabSheet3", QStringLiteral("手机端权限"));
    RzCheckTree1 = makeTree(TabSheet1, QStringLiteral("RzCheckTree1"), Family::BackOffice);
    RzCheckTree2 = makeTree(TabSheet2, QStringLiteral("RzCheckTree2"), Family::Terminal);
    RzCheckTree3 = makeTree(TabSheet3, QStringLiteral("RzCheckTree3"), Family::Mobile);
    RzCheckTree2->expandAll();

    auto combo = [this](const char* name) {
        auto* c = new QComboBox(this);
        c->setObjectName(QString::fromLatin1(name));
        return c;
    };
    ComboBox1 = combo("ComboBox1");
    ComboBox2 = combo("ComboBox2");
    ComboBox3 = combo("ComboBox3");
    AdvEdit1 = new DecimalEdit(2, this);
    AdvEdit1->setObjectName(QStringLiteral("AdvEdit1"));
    AdvEdit1->setValue(0);

    // handlers: "无", then the active employees of every branch
    Load_Ygxx(ComboBox1, 1);
    // Entry 0 must stay the "none" entry: handlerOf treats index 0 as no handler, and Authorize
    // falls back to it.
    ComboBox1->insertItem(0, kNone);
    QStringList entries;
    // The list is loaded once and copied from the first box, "none" entry included, so the three
    // boxes share the same entries and indexes.
    for (int i = 0; i < ComboBox1->count(); ++i) entries << ComboBox1->itemText(i);
    ComboBox2->addItems(entries);
    ComboBox3->addItems(entries);
    for (QComboBox* c : {ComboBox1, ComboBox2, ComboBox3}) c->setCurrentIndex(0);

    auto pageLayout = [](QWidget* p, QTreeWidget* tree, const QList<QPair<QString, QWidget*>>& rows) {
        auto* v = new QVBoxLayout(p);
        v->addWidget(tree, 1);
        auto* g = new QGridLayout;
        for (int i = 0; i < rows.size(); ++i) {
            g->addWidget(new QLabel(rows[i].first, p), i, 0);
            g->addWidget(rows[i].second, i, 1);
        }
        // The boxes were created as children of the dialog; adding the grid to the page's layout
        // moves them onto that page, so they hide along with its tab.
        v->addLayout(g);
    };
    pageLayout(TabSheet1, RzCheckTree1, {{QStringLiteral("默认业务员："), ComboBox3}});
    pageLayout(TabSheet2, RzCheckTree2, {{QStringLiteral("默认业务员："), ComboBox1}, {QStringLiteral("最大优惠金额："), AdvEdit1}});
    pageLayout(TabSheet3, RzCheckTree3, {{QStringLiteral("默认业务员："), ComboBox2}});

    BitBtn3 = new QToolButton(this);
    BitBtn3->setObjectName(QStringLiteral("BitBtn3"));
    BitBtn3->setText(QStringLiteral("复制权限"));
    BitBtn3->setToolTip(QStringLiteral("复制其它操作员的权限"));
    PopupMenu1 = new QMenu(BitBtn3);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    BitBtn3->setMenu(PopupMenu1);
    // The button has no action of its own; a press opens the menu at once, and the chosen entry's
    // data gives the id to copy from.
    BitBtn3->setPopupMode(QToolButton::InstantPopup);
    connect(PopupMenu1, &QMenu::triggered, this, [this](QAction* a) { CopyFrom(a->data().toString()); });

    BitBtn1 = Picker::button(this, "BitBtn1", QStringLiteral("保存(F5)"));
    BitBtn2 = Picker::button(this, "BitBtn2", QStringLiteral("退出(Esc)"));
    connect(BitBtn1, &QPushButton::clicked, this, &TF_Set_Use_qx::Save);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(BitBtn3);
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    auto* v = new QVBoxLayout(this);
    v->addWidget(RzPageControl1, 1);
    v->addLayout(buttons);
    resize(460, 560);
}

void TF_Set_Use_qx::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F5) {
        Save();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Records the flag and hides or shows the tab together. The flag is what LoadRights and Save ask,
// so a page should be switched here and not on the tab widget directly. Numbers outside 0 to 2 are
// ignored, which keeps the array access in range.
void TF_Set_Use_qx::setPageShown(int page, bool shown)
{
    if (page < 0 || page > 2) return;
    m_shown[page] = shown;
    RzPageControl1->setTabVisible(page, shown);
}

bool TF_Set_Use_qx::isPageShown(int page) const { return page >= 0 && page <= 2 && m_shown[page]; }

QTreeWidget* TF_Set_Use_qx::treeOf(Family f) const
{
    switch (f) {
    case Family::BackOffice: return RzCheckTree1;
    case Family::Terminal: return RzCheckTree2;
    case Family::Mobile: return RzCheckTree3;
    }
    return nullptr;
}

// Finds the tree node for a column in two steps: the catalogue names the family and so the tree,
// then the stored key picks the node. The result is null for a column the catalogue doesn't know.
QTreeWidgetItem* TF_Set_Use_qx::groupItem(const QString& column) const
{
    const tp::Rights::Group* g = tp::Rights::groupOf(column);
    if (!g) return nullptr;
    QTreeWidget* t = treeOf(g->family);
    for (int i = 0; i < t->topLevelItemCount(); ++i)
        if (t->topLevelItem(i)->data(0, Qt::UserRole).toString() == QString(g->column)) return t->topLevelItem(i);
    return nullptr;
}

void TF_Set_Use_qx::LoadRights(const tp::ClientDataSet& row)
{
    for (const tp::Rights::Group& g : tp::Rights::catalogue()) {
        // Page visibility must therefore be set before loading. With the mobile page hidden its
        // items keep their current state, which is unchecked in a new dialog.
        if (g.family == Family::Mobile && !isPageShown(2)) continue;
        const tp::Field f = row.FindField(QString(g.column));
        const QString s = f ? f.AsString() : QString();
        QTreeWidgetItem* group = groupItem(QString(g.column));
        // an item shows as the rights test grants it, so saving never takes a right away
        for (int n = 1; n <= g.size(); ++n)
            group->child(n - 1)->setCheckState(0, tp::Rights::granted(s, n) ? Qt::Checked : Qt::Unchecked);
    }
}

// Walks the children in order and writes 1 for checked, 0 otherwise. A group of three with the
// first and last checked gives "101". An unknown column gives an empty string.
QString TF_Set_Use_qx::GroupString(const QString& column) const
{
    QTreeWidgetItem* group = groupItem(column);
    if (!group) return QString();
    QString s;
    for (int i = 0; i < group->childCount(); ++i) s += group->child(i)->checkState(0) == Qt::Checked ? u'1' : u'0';
    return s;
}

// Replaces the check marks only; the handlers, the discount and UID stay those of the edited
// operator. The copy is not stored until Save, so closing the dialog drops it.
void TF_Set_Use_qx::CopyFrom(const QString& id)
{
    tp::ClientDataSet ds;
    {
        // The inner block ends the busy cursor as soon as the read is over, on the failure path
        // too.
        tp::BusyCursor busy;
        if (!Select_SQL(QStringLiteral("select ") + md::UserColumns() + QStringLiteral(" from Users where id=") + QuotedStr(id), ds)) return;
    }
    if (!ds.Active() || ds.IsEmpty()) return;
    ds.First();
    LoadRights(ds);
}

// Turns a box into the value to store: no selection or the "none" entry becomes an empty string,
// never the caption itself.
QString TF_Set_Use_qx::handlerOf(QComboBox* box) const
{
    if (box->currentIndex() <= 0) return QString();
    const QString t = box->currentText();
    return t == kNone ? QString() : t;
}

void TF_Set_Use_qx::Save()
{
    md::RecordPacket p;
    // Stays false unless the server call reports success, so a save that ends early leaves the
    // dialog open with its edits.
    bool ok = false;
    md::Guarded([&] {
        tp::BusyCursor busy;
        const bool terminal = isPageShown(1), mobile = isPageShown(2);
        // every group in full: a group whose log-in the operator lacks holds no item (an empty
        // string would grant every one by the rights rule)
        auto str = [&](const char* column, bool shown) {
            // The back-office groups are passed as shown whatever the state of their page, so
            // hiding that tab doesn't clear them. Terminal and mobile groups follow their page
            // flags.
            const QString c = QString::fromLatin1(column);
            const tp::Rights::Group* g = tp::Rights::groupOf(c);
            p.text(c, 50, shown ? GroupString(c) : (g ? tp::Rights::none(*g) : QString()));
        };
        str("U_Setup", true);
        str("U_Purchase", true);
        str("U_Sale", true);
        str("U_Kc", true);
        str("U_Money", true);
        str("U_Other", true);
        str("U_POS", terminal);
        str("U_Member", true);
        // Handler and discount of the terminal are kept only with its page shown; the mobile and
        // back-office handlers below are written either way.
        p.text(QStringLiteral("mryg"), 50, terminal ? handlerOf(ComboBox1) : QString());
        p.currency(QStringLiteral("yhje"), QVariant::fromValue(terminal ? tp::Currency::fromDouble(AdvEdit1->value()) : tp::Currency()));
        str("Mobile_Jbxx", mobile);
        str("Mobile_Xsgl", mobile);
        str("Mobile_Jhgl", mobile);
        str("Mobile_Kcgl", mobile);
        p.text(QStringLiteral("ID"), 50, UID);
        str("U_Wx", true);
        p.text(QStringLiteral("Mobile_Myyg"), 50, handlerOf(ComboBox2));
        p.text(QStringLiteral("Ht_Myyg"), 50, handlerOf(ComboBox3));
        // The wait cursor set for building the packet is taken off before the call goes out.
        busy.restore();
        ok = ServerCall(&TServerMethods1Client::Update_User_qx, p.data());
    });
    if (!ok) return;
    // the logged-in operator's back-office handler changes at once, once it is stored
    if (UID == Uses_ID) Ht_Myyg = handlerOf(ComboBox3);
    accept();
}

// The order of steps matters: page flags come before LoadRights, which checks the mobile one, and
// UID is set before the copy menu is filled, which leaves that operator out. Returns false with no
// current row, for the admin, and when the dialog is cancelled.
bool TF_Set_Use_qx::Authorize(tp::ClientDataSet& users, QWidget* parent)
{
    if (!md::HasRow(users)) return false;
    const QString name = users.FieldByName(QStringLiteral("U_Name")).AsString();
    if (tp::Rights::isAdmin(name)) {
        tp::Msg::Info(QStringLiteral("admin为系统管理员，已有所有权限，不能授权了！"));
        return false;
    }
    tp::BusyCursor busy;
    TF_Set_Use_qx d(parent);
    d.setPageShown(0, users.FieldByName(QStringLiteral("U_Ht")).AsBoolean());
    d.setPageShown(1, users.FieldByName(QStringLiteral("U_Qt")).AsBoolean());
    d.setPageShown(2, users.FieldByName(QStringLiteral("U_Mobile")).AsBoolean());
    d.setWindowTitle(QStringLiteral("[") + name + QStringLiteral("]的权限"));
    d.UID = users.FieldByName(QStringLiteral("id")).AsString();
    d.LoadRights(users);
    auto select = [](QComboBox* box, const QString& v) {
        // An empty name, or one no longer in the box, selects entry 0. For example, a stored
        // handler missing from the list gives findText -1 and shows as none.
        const int i = v.isEmpty() ? -1 : box->findText(v, Qt::MatchExactly);
        box->setCurrentIndex(i < 0 ? 0 : i);
    };
    select(d.ComboBox1, users.FieldByName(QStringLiteral("mryg")).AsString());
    select(d.ComboBox2, users.FieldByName(QStringLiteral("Mobile_Myyg")).AsString());
    select(d.ComboBox3, users.FieldByName(QStringLiteral("Ht_Myyg")).AsString());
    d.AdvEdit1->setValue(users.FieldByName(QStringLiteral("yhje")).AsFloat());
    // the other operators in list order
    const int cId = users.FieldIndex(QStringLiteral("id")), cName = users.FieldIndex(QStringLiteral("U_Name"));
    // Cells are read by row number, so the loop needs no First or Next on the caller's dataset.
    for (int r = 0; r < users.RecordCount(); ++r) {
        const QString id = users.cellAt(r, cId).toString();
        if (id == d.UID) continue;
        QAction* a = d.PopupMenu1->addAction(QStringLiteral("操作员：[") + users.cellAt(r, cName).toString() + QStringLiteral("]"));
        a->setData(id);
    }
    // exec blocks until the dialog closes, so the wait cursor has to go first or it would stay on
    // during editing.
    busy.restore();
    return d.exec() == QDialog::Accepted;
}
