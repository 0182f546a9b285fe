/*
 * Pop-up dialogs of the sale: price, quantity, discount, kind and remark of a line, the choice of
 * a serial unit or a member, the member password and the lock screen. The line dialogs copy what
 * they show from the dataset's current row while being built and do not write it back; an accepted
 * dialog offers its result through value(), mode(), kind() or text(). The member search works on
 * the shared DM().CDS_hy instead, and its result is the row left current there. Most of the care
 * goes into the Enter key, which may reach an edit box, a button, an event filter or the dialog's
 * own key handler.
 */
#include "F_LineDialogs.h"
#include "U_Pos.h"
#include "U_Pos_Login.h"
#include "U_Pos_Sale.h"
#include "client_shell/widgets/DBGridEh.h"
#include "client_shell/U_Public_Session.h"
#include "protocol/StatementsTill.h"
#include "server_access/MsgService.h"
#include "server_access/U_Public_Net.h"
#include "client_shell/widgets/MoneyEntry.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace pos {

// A push button inside a QDialog is autoDefault unless told otherwise, and the dialog would click
// one on Enter. Turning that off leaves Enter to the dialogs' own handlers; in TF_hymm, for
// example, returnPressed would otherwise be joined by a click on "确定" and the password checked
// twice. okCancel() turns it on again where it is wanted.
static QPushButton* addButton(QLayout* l, const QString& text, QWidget* parent)
{
    auto* b = new QPushButton(text, parent);
    b->setAutoDefault(false);
    l->addWidget(b);
    return b;
}

// The type test must come before the cast, since event filters pass in events of all kinds. Both
// the main Return key and the keypad Enter count.
static bool isEnter(QEvent* e)
{
    if (e->type() != QEvent::KeyPress) return false;
    const int k = static_cast<QKeyEvent*>(e)->key();
    return k == Qt::Key_Return || k == Qt::Key_Enter;
}

// Builds the shared upper part from the line's current row, so the dataset must stand on the line
// to be edited. The labels hold copied text and do not follow later changes. m_box is left without
// a layout: the derived constructor sets its own layout there.
LineDialog::LineDialog(const QString& caption, tp::ClientDataSet& line, const QString& valueCaption, const QString& value, QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(caption);
    auto* top = new QVBoxLayout(this);
    auto* g = new QGroupBox(QStringLiteral("商品信息"), this);
    auto* f = new QFormLayout(g);
    f->addRow(QStringLiteral("商品编号："), new QLabel(line.FieldByName(QStringLiteral("P_id")).AsString(), g));
    f->addRow(QStringLiteral("商品名称："), new QLabel(line.FieldByName(QStringLiteral("p_name")).AsString(), g));
    f->addRow(QStringLiteral("单    位："), new QLabel(line.FieldByName(QStringLiteral("T_P_Unit")).AsString(), g));
    f->addRow(valueCaption, new QLabel(value, g));
    top->addWidget(g);
    m_box = new QWidget(this);
    top->addWidget(m_box);
}

static QDoubleSpinBox* numberBox(QWidget* parent, int decimals, double value)
{
    auto* s = new QDoubleSpinBox(parent);
    s->setDecimals(decimals);
    s->setRange(-1e9, 1e9);
    s->setValue(value);
    s->selectAll();
    tp::selectOnEntry(s);
    return s;
}

// Enter confirms: in the value box and on "确定" (the default button); on the focused cancel
// button it cancels.
static void okCancel(QDialog* d, QLayout* l, const QString& ok = QStringLiteral("确定"), const QString& cancel = QStringLiteral("取消"))
{
    auto* row = new QHBoxLayout;
    QPushButton* okButton = addButton(row, ok, d);
    QPushButton* cancelButton = addButton(row, cancel, d);
    okButton->setAutoDefault(true);
    cancelButton->setAutoDefault(true);
    okButton->setDefault(true);
    QObject::connect(okButton, &QPushButton::clicked, d, &QDialog::accept);
    QObject::connect(cancelButton, &QPushButton::clicked, d, &QDialog::reject);
    // The cast is unchecked, so the layout passed in must be a QBoxLayout; the callers here pass a
    // QVBoxLayout.
    static_cast<QBoxLayout*>(l)->addLayout(row);
}

TF_xgdj::TF_xgdj(tp::ClientDataSet& line, QWidget* parent)
    : LineDialog(QStringLiteral("修改单价"), line, QStringLiteral("原始单价："), line.FieldByName(QStringLiteral("dj")).AsCurrency().toString(2) + QStringLiteral("元"), parent)
{
    auto* l = new QVBoxLayout(m_box);
    l->addWidget(new QLabel(QStringLiteral("请输入修改后的单价："), m_box));
    Edit = numberBox(m_box, 2, line.FieldByName(QStringLiteral("dj")).AsFloat());
    l->addWidget(Edit);
    okCancel(this, l);
    // editingFinished fires on Enter and also when the box loses focus. The hasFocus() test tells
    // them apart: without it, moving to the cancel button would accept the price.
    connect(Edit, &QDoubleSpinBox::editingFinished, this, [this] { if (Edit->hasFocus()) accept(); });
}
tp::Currency TF_xgdj::value() const { return tp::Currency::fromDouble(Edit->value()); }

TF_xgsl::TF_xgsl(tp::ClientDataSet& line, QWidget* parent)
    : LineDialog(QStringLiteral("修改数量"), line, QStringLiteral("原始数量："), QString::number(line.FieldByName(QStringLiteral("sl")).AsFloat(), 'f', 3), parent)
{
    auto* l = new QVBoxLayout(m_box);
    l->addWidget(new QLabel(QStringLiteral("请输入修改后的数量："), m_box));
    Edit = numberBox(m_box, 3, line.FieldByName(QStringLiteral("sl")).AsFloat());
    l->addWidget(Edit);
    // No editingFinished connection is needed here: the spin box lets Enter pass on to the dialog,
    // which clicks the default button.
    okCancel(this, l);
}
double TF_xgsl::value() const { return Edit->value(); }

TF_xgzk::TF_xgzk(tp::ClientDataSet& line, QWidget* parent)
    : LineDialog(QStringLiteral("修改折扣"), line, QStringLiteral("原始折扣："), QString::number(line.FieldByName(QStringLiteral("DZL")).AsFloat(), 'f', 2), parent)
{
    auto* l = new QVBoxLayout(m_box);
    l->addWidget(new QLabel(QStringLiteral("请输入修改后的折扣："), m_box));
    Edit = new QLineEdit(QString::number(line.FieldByName(QStringLiteral("DZL")).AsFloat(), 'f', 2), m_box);
    Edit->selectAll();
    tp::selectOnEntry(Edit);
    l->addWidget(Edit);
    // The order of the names is a contract: mode() returns the index, F1 to F4 select by it, and
    // it runs parallel to TForm1::DiscountMode, from 0 SingleRate to 3 AllOnRate.
    const char* names[4] = {"单品打折(F1)", "全部打折(F2)", "单品折上折(F3)", "全部折上折(F4)"};
    for (int i = 0; i < 4; ++i) {
        Modes[i] = new QRadioButton(QString::fromUtf8(names[i]), m_box);
        l->addWidget(Modes[i]);
    }
    // The four buttons share the parent m_box, which makes them mutually exclusive, so checking
    // one clears the others.
    Modes[0]->setChecked(true);
    auto* row = new QHBoxLayout;
    connect(addButton(row, QStringLiteral("确定"), this), &QPushButton::clicked, this, &TF_xgzk::confirm);
    connect(addButton(row, QStringLiteral("取消"), this), &QPushButton::clicked, this, &QDialog::reject);
    l->addLayout(row);
}
// Parses the text afresh and gives 0 for text that is not a number, so the result has meaning only
// after confirm() has accepted it.
double TF_xgzk::value() const { return Edit->text().trimmed().toDouble(); }
int TF_xgzk::mode() const
{
    for (int i = 0; i < 4; ++i)
        if (Modes[i]->isChecked()) return i;
    return 0;
}
void TF_xgzk::confirm()
{
    bool ok = false;
    const double r = Edit->text().trimmed().toDouble(&ok);
    if (!ok || r < 0 || r > 1) {
        tp::Msg::Info(QStringLiteral("折扣率不在正确的范围内，请重新输入！"));
        Edit->setFocus();
        return;
    }
    accept();
}
void TF_xgzk::keyPressEvent(QKeyEvent* e)
{
    // The F-key codes are consecutive, so the difference is the index: F3 gives 2, "单品折上折". The
    // key just selects the mode; the rate still has to be confirmed, unlike in TF_xsms, where an F
    // key also accepts.
    if (e->key() >= Qt::Key_F1 && e->key() <= Qt::Key_F4) { Modes[e->key() - Qt::Key_F1]->setChecked(true); return; }
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) { confirm(); return; }
    QDialog::keyPressEvent(e);
}

TF_xsms::TF_xsms(const QString& current, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("选择销售方式"));
    auto* l = new QVBoxLayout(this);
    const char* names[3] = {"销售(F1)", "退货(F2)", "赠送(F3)"};
    for (int i = 0; i < 3; ++i) {
        Modes[i] = new QRadioButton(QString::fromUtf8(names[i]), this);
        l->addWidget(Modes[i]);
    }
    // Any other text, an empty one included, preselects "销售". kind() falls back to the same value,
    // so the two agree.
    const int pre = current == QStringLiteral("退货") ? 1 : current == QStringLiteral("赠送") ? 2 : 0;
    Modes[pre]->setChecked(true);
    okCancel(this, l, QStringLiteral("确定"), QStringLiteral("退出(Esc)"));
}
QString TF_xsms::kind() const
{
    if (Modes[1]->isChecked()) return QStringLiteral("退货");
    if (Modes[2]->isChecked()) return QStringLiteral("赠送");
    return QStringLiteral("销售");
}
void TF_xsms::keyPressEvent(QKeyEvent* e)
{
    // One key press both chooses and closes: F2 checks index 1 and the dialog ends with kind()
    // "退货".
    if (e->key() >= Qt::Key_F1 && e->key() <= Qt::Key_F3) {
        Modes[e->key() - Qt::Key_F1]->setChecked(true);
        accept();
        return;
    }
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) { accept(); return; }
    QDialog::keyPressEvent(e);
}

TF_xgbz::TF_xgbz(tp::ClientDataSet& line, QWidget* parent)
    : LineDialog(QStringLiteral("修改备注"), line, QStringLiteral("原始单价："), line.FieldByName(QStringLiteral("dj")).AsCurrency().toString(2) + QStringLiteral("元"), parent)
{
    auto* l = new QVBoxLayout(m_box);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("备注信息："), m_box));
    ComboBox_bz = new QComboBox(m_box);
    ComboBox_bz->setEditable(true);
    row->addWidget(ComboBox_bz, 1);
    auto* edit = addButton(row, QStringLiteral("..."), m_box);
    l->addLayout(row);
    auto* panel = new QWidget(m_box);
    auto* pl = new QVBoxLayout(panel);
    Memo = new QPlainTextEdit(panel);
    pl->addWidget(Memo);
    auto* prow = new QHBoxLayout;
    auto* save = addButton(prow, QStringLiteral("保存"), panel);
    auto* quit = addButton(prow, QStringLiteral("退出"), panel);
    pl->addLayout(prow);
    // The list editor stays hidden until "..." is pressed, so the usual case shows just the remark
    // box.
    panel->hide();
    l->addWidget(panel);
    okCancel(this, l, QStringLiteral("确定(F5)"), QStringLiteral("取消(Esc)"));
    tp::ClientDataSet ds;
    // The remarks sit in one text field, one per line, and any style of line break is split. If
    // the query fails or finds no row the list stays empty, and a remark can still be typed
    // because the box is editable.
    if (Select_SQL(QStringLiteral("select POSbz from Sys_Setup"), ds) && !ds.IsEmpty()) {
        ds.First();
        const QStringList items = ds.FieldByName(QStringLiteral("POSbz")).AsString().split(QRegularExpression(QStringLiteral("\r\n|\n|\r")), Qt::SkipEmptyParts);
        ComboBox_bz->addItems(items);
    }
    // Must follow addItems(), which makes the first entry current in an empty box. A line without
    // a remark would otherwise open with the first list entry and take it on confirm.
    ComboBox_bz->setCurrentText(line.FieldByName(QStringLiteral("spbz")).AsString());
    // Fills the memo from the entries now in the box, without another query.
    connect(edit, &QPushButton::clicked, this, [this, panel] {
        QStringList items;
        for (int i = 0; i < ComboBox_bz->count(); ++i) items.append(ComboBox_bz->itemText(i));
        Memo->setPlainText(items.join(u'\n'));
        panel->show();
    });
    // Saving takes effect at once and does not depend on the dialog being accepted: cancelling
    // afterwards keeps the new list. The panel closes whether or not the statement succeeded.
    connect(save, &QPushButton::clicked, this, [this, panel] { saveList(Memo->toPlainText()); panel->hide(); });
    connect(quit, &QPushButton::clicked, panel, &QWidget::hide);
    ComboBox_bz->installEventFilter(this);
}
QString TF_xgbz::text() const { return ComboBox_bz->currentText(); }
// Stores the list first and rebuilds the box only on success, so a failed statement leaves the old
// entries in place. clear() also wipes the edit text, hence the remark being typed is put aside
// and restored. An empty text is stored too and empties the list.
void TF_xgbz::saveList(const QString& text)
{
    const QString t = text.trimmed();
    if (!Exec_SQL(tp::Statements::till::lineRemarks, {t})) return;
    const QString current = ComboBox_bz->currentText();
    ComboBox_bz->clear();
    ComboBox_bz->addItems(t.split(u'\n', Qt::SkipEmptyParts));
    ComboBox_bz->setCurrentText(current);
}
void TF_xgbz::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_F5 || e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) { accept(); return; }
    QDialog::keyPressEvent(e);
}

TF_XSCH::TF_XSCH(const tp::DataPacket& units, QWidget* parent, const QString& caption, const QString& hint) : QDialog(parent)
{
    setWindowTitle(caption);
    auto* l = new QVBoxLayout(this);
    // The units are loaded into the dialog's own dataset, so moving through the grid leaves the
    // caller's datasets where they were.
    CDS.LoadFromPacket(units);
    CDS.First();
    Grid = new DBGridEh(this);
    Grid->setDataSet(&CDS);
    Grid->addColumn(QStringLiteral("ch"), QStringLiteral("串号"));
    Grid->addColumn(QStringLiteral("ys"), QStringLiteral("颜色"));
    Grid->addColumn(QStringLiteral("pz"), QStringLiteral("配置"));
    Grid->setReadOnly(true);
    l->addWidget(Grid);
    l->addWidget(new QLabel(hint, this));
    auto* row = new QHBoxLayout;
    connect(addButton(row, QStringLiteral("退出(Esc)"), this), &QPushButton::clicked, this, &QDialog::reject);
    l->addLayout(row);
    connect(Grid, &QAbstractItemView::doubleClicked, this, &QDialog::accept);
    Grid->installEventFilter(this);
}
// Returns serial, colour and configuration in that order, the order in which TForm1::SelectSP
// takes them. Without a current row the list is empty, which can happen after an accept too, since
// Enter in an empty grid also accepts; test for that before indexing.
QList<QVariant> TF_XSCH::chosen() const
{
    if (CDS.RecNo() < 1) return {};
    return {CDS.FieldByName(QStringLiteral("ch")).AsString(), CDS.FieldByName(QStringLiteral("ys")).AsString(),
            CDS.FieldByName(QStringLiteral("pz")).AsString()};
}
bool TF_XSCH::eventFilter(QObject* o, QEvent* e)
{
    if (o == Grid && isEnter(e)) { accept(); return true; }
    return QDialog::eventFilter(o, e);
}

TF_selecthy::TF_selecthy(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("选择会员"));
    auto* l = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("输入会员信息："), this));
    Edit = new QLineEdit(this);
    row->addWidget(Edit);
    l->addLayout(row);
    Grid = new DBGridEh(this);
    // The grid shows the shared member dataset. Nothing is queried here, so until the search text
    // changes it lists whatever the dataset already holds.
    Grid->setDataSet(&DM().CDS_hy);
    const char* cols[][2] = {{"M_ID", "会员编号"}, {"M_Name", "会员姓名"}, {"M_Type", "会员类型"}, {"M_Integral", "会员积分"},
                             {"M_Money", "卡内金额"}, {"M_Consume", "累计消费"}, {"M_Tel", "联系电话"}};
    for (auto& c : cols) Grid->addColumn(QString::fromLatin1(c[0]), QString::fromUtf8(c[1]));
    Grid->setColumnKind({"M_Money", "M_Consume"}, ColumnKind::Money);
    Grid->setFooter(QStringLiteral("M_Name"), FooterValueType::Count);
    Grid->setFooter(QStringLiteral("M_Money"), FooterValueType::Sum);
    Grid->setFooter(QStringLiteral("M_Consume"), FooterValueType::Sum);
    Grid->setReadOnly(true);
    l->addWidget(Grid);
    auto* buttons = new QHBoxLayout;
    connect(addButton(buttons, QStringLiteral("选中"), this), &QPushButton::clicked, this, &TF_selecthy::take);
    connect(addButton(buttons, QStringLiteral("退出"), this), &QPushButton::clicked, this, &QDialog::reject);
    l->addLayout(buttons);
    U_Public::SetDBGrid(this);
    connect(Edit, &QLineEdit::textChanged, this, &TF_selecthy::refilter);
    connect(Grid, &QAbstractItemView::doubleClicked, this, &TF_selecthy::take);
    Edit->installEventFilter(this);
    Grid->installEventFilter(this);
}
// Runs a query for each change of the text and replaces the contents of the shared dataset, so
// other users of DM().CDS_hy see the new rows even if the dialog is cancelled. First() puts the
// current row on the top match.
void TF_selecthy::refilter(const QString& text)
{
    Select_SQL(memberQueryText() + memberFilter(text.trimmed()) + QStringLiteral(" order by Member.M_ID"), DM().CDS_hy);
    DM().CDS_hy.First();
}
// Accepts only with a real current row, so after an accept DM().CDS_hy stands on the chosen
// member. With no match the dialog stays open.
void TF_selecthy::take()
{
    if (DM().CDS_hy.Active() && !DM().CDS_hy.IsEmpty() && DM().CDS_hy.RecNo() > 0) accept();
}
bool TF_selecthy::eventFilter(QObject* o, QEvent* e)
{
    // Up and Down move the current row while the focus stays in the search box. Enter takes a
    // single match directly; with several it moves to the grid, where a second Enter takes the
    // current row. With none it does nothing, yet the key is still consumed.
    if (e->type() == QEvent::KeyPress && o == Edit) {
        const int k = static_cast<QKeyEvent*>(e)->key();
        if (k == Qt::Key_Up) { DM().CDS_hy.Prior(); return true; }
        if (k == Qt::Key_Down) { DM().CDS_hy.Next(); return true; }
        if (isEnter(e)) {
            if (DM().CDS_hy.RecordCount() == 1) take();
            else if (DM().CDS_hy.RecordCount() > 1) Grid->setFocus();
            return true;
        }
    }
    if (o == Grid && isEnter(e)) { take(); return true; }
    return QDialog::eventFilter(o, e);
}

TF_hymm::TF_hymm(tp::ClientDataSet& m, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("输入密码"));
    // The stored password value and the number are copied now, so the check does not depend on
    // where the dataset stands later.
    m_verifier = m.FieldByName(QStringLiteral("M_Pass")).AsString();
    m_mid = m.FieldByName(QStringLiteral("M_ID")).AsString();
    auto* f = new QFormLayout(this);
    f->addRow(QStringLiteral("会员编号："), new QLabel(m.FieldByName(QStringLiteral("M_ID")).AsString(), this));
    f->addRow(QStringLiteral("会员姓名："), new QLabel(m.FieldByName(QStringLiteral("M_Name")).AsString(), this));
    f->addRow(QStringLiteral("会员类型："), new QLabel(m.FieldByName(QStringLiteral("M_Type")).AsString(), this));
    f->addRow(QStringLiteral("联系电话："), new QLabel(m.FieldByName(QStringLiteral("M_Tel")).AsString(), this));
    Edit = new QLineEdit(this);
    Edit->setEchoMode(QLineEdit::Password);
    f->addRow(QStringLiteral("请输入会员密码："), Edit);
    auto* row = new QHBoxLayout;
    connect(addButton(row, QStringLiteral("确定"), this), &QPushButton::clicked, this, &TF_hymm::confirm);
    connect(addButton(row, QStringLiteral("取消"), this), &QPushButton::clicked, this, &QDialog::reject);
    f->addRow(row);
    connect(Edit, &QLineEdit::returnPressed, this, &TF_hymm::confirm);
}
// A failed check leaves the dialog open for another try; accepted therefore means the password was
// verified.
void TF_hymm::confirm()
{
    if (verifyMemberPassword(m_mid, m_verifier, Edit->text())) { accept(); return; }
    Edit->setFocus();
}

// Frameless, so there is no title bar to close it with, and modal, so the program's other windows
// take no input meanwhile. No cancel button is offered either.
TF_Lock::TF_Lock(QWidget* parent) : QDialog(parent, Qt::FramelessWindowHint | Qt::Dialog)
{
    setWindowTitle(QStringLiteral("锁屏"));
    setModal(true);
    auto* l = new QVBoxLayout(this);
    l->addWidget(new QLabel(QStringLiteral("请输入操作操作员密码："), this));
    Edit = new QLineEdit(this);
    Edit->setEchoMode(QLineEdit::Password);
    l->addWidget(Edit);
    auto* row = new QHBoxLayout;
    connect(addButton(row, QStringLiteral("解锁"), this), &QPushButton::clicked, this, &TF_Lock::unlock);
    l->addLayout(row);
}
// The password is checked for the operator currently logged in, U_Public::U_Name. m_open is set
// before accept() so that closeEvent() no longer refuses from then on.
void TF_Lock::unlock()
{
    if (!verifyOperatorPassword(U_Public::U_Name, Edit->text())) {
        Edit->setFocus();
        return;
    }
    m_open = true;
    accept();
}
void TF_Lock::keyPressEvent(QKeyEvent* e)
{
    // the lock screen keeps every key: no Esc, no command reaches the sale window
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) { unlock(); return; }
    // Typing is unaffected, because the password box handles its characters before the dialog sees
    // them. QDialog's handler is left out on purpose: it would reject the dialog on Esc.
    e->accept();
}
// Covers close requests that come from the window system rather than the keyboard; they are
// ignored until unlock() has succeeded.
void TF_Lock::closeEvent(QCloseEvent* e)
{
    if (!m_open) e->ignore();
}

} // namespace pos
