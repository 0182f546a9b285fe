/*
 * Sets price, discount and quantity for one goods and lets units be chosen by ticking rows of an
 * in-memory data set. No rows are created here; they have to be supplied from outside, and
 * hideUnits reduces the dialog to a plain quantity form. Ticks come from the grid, the select-all
 * box, quickSelect or the pasted memo, which save resolves. A posted tick reaches recount through
 * the data set's signals, and recount puts the number of ticked units into the quantity box, which
 * refreshes the total. Loops over many rows set m_bulk to hold recount back. tickedUnits returns
 * the chosen units.
 */
#include "F_Temp_SL2.h"

#include "server_access/ClientDataSet.h"
#include "client_shell/widgets/DBGridEh.h"
#include "client_shell/widgets/DecimalEdit.h"
#include "server_access/MsgService.h"
#include "client_shell/widgets/PickerSupport.h"
#include "protocol/Currency.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextCursor>
#include <QToolButton>
#include <QVBoxLayout>


TF_Temp_SL2::TF_Temp_SL2(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Temp_SL2"));
    setWindowTitle(QStringLiteral("输入数量"));
    setModal(true);

    // xz holds the tick that recount and tickedUnits go by. Whoever fills the rows has to use
    // these field names.
    ClientDataSet1 = new tp::ClientDataSet(QStringLiteral("ClientDataSet1"), this);
    ClientDataSet1->addFieldDef(QStringLiteral("ch"), tp::FieldType::String, 50);
    ClientDataSet1->addFieldDef(QStringLiteral("dj"), tp::FieldType::Currency);
    ClientDataSet1->addFieldDef(QStringLiteral("ys"), tp::FieldType::String, 20);
    ClientDataSet1->addFieldDef(QStringLiteral("pz"), tp::FieldType::String, 200);
    ClientDataSet1->addFieldDef(QStringLiteral("xz"), tp::FieldType::Boolean);
    ClientDataSet1->CreateDataSet();

    auto label = [this](const char* name, const QString& text = QString()) {
        auto* l = new QLabel(text, this);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    Label2 = label("Label2");
    Label4 = label("Label4");
    Label6 = label("Label6");
    AdvEdit2 = Picker::decimal(this, "AdvEdit2", 2);
    AdvEdit1 = Picker::decimal(this, "AdvEdit1", 3);
    // The discount is a factor on the price: 1 leaves it unchanged, 0.9 takes a tenth off.
    AdvEdit1->setValue(1);
    AdvEdit3 = Picker::decimal(this, "AdvEdit3", 2);
    AdvEdit4 = Picker::decimal(this, "AdvEdit4", 2);
    AdvEdit4->setReadOnly(true);
    AdvEdit4->setFocusPolicy(Qt::NoFocus);
    AdvEdit5 = new QLineEdit(this);
    AdvEdit5->setObjectName(QStringLiteral("AdvEdit5"));
    Label_dj = label("Label_dj", QStringLiteral("单价："));
    SpeedButton10 = new QToolButton(this);
    SpeedButton10->setObjectName(QStringLiteral("SpeedButton10"));
    SpeedButton10->setText(QStringLiteral("…"));
    SpeedButton10->setToolTip(QStringLiteral("选择其它价格"));
    SpeedButton10->setFocusPolicy(Qt::NoFocus);
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Label7 = label("Label7", QStringLiteral("在下面表格中选择要退货的串号"));

    GroupBox2 = new QGroupBox(this);
    GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
    PageControl1 = new QTabWidget(GroupBox2);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    auto* quick = new QWidget;
    quick->setObjectName(QStringLiteral("TabSheet1"));
    Edit1 = new QLineEdit(quick);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    DBGridEh1 = new DBGridEh(quick);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setTag(1);
    DBGridEh1->setDataSet(ClientDataSet1);
    DBGridEh1->addColumn(QStringLiteral("xz"), QStringLiteral("选择"), 40);
    DBGridEh1->addColumn(QStringLiteral("ch"), QStringLiteral("串号"), 160);
    DBGridEh1->addColumn(QStringLiteral("dj"), QStringLiteral("单价"), 80);
    DBGridEh1->addColumn(QStringLiteral("ys"), QStringLiteral("颜色"), 60);
    DBGridEh1->addColumn(QStringLiteral("pz"), QStringLiteral("配置"), 120);
    DBGridEh1->setColumnKind(QStringLiteral("dj"), ColumnKind::Money);
    DBGridEh1->setColumnKind(QStringLiteral("ch"), ColumnKind::Serial);
    DBGridEh1->setFooter(QStringLiteral("ch"), FooterValueType::Count);
    // Leaves the tick and the price as the columns that can be edited in the grid; serial, colour
    // and configuration identify an existing unit and stay as supplied.
    for (const char* f : {"ch", "ys", "pz"}) DBGridEh1->dataModel()->setColumnReadOnly(QString::fromLatin1(f), true);
    CheckBox1 = new QCheckBox(QStringLiteral("全选"), quick);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    {
        auto* qv = new QVBoxLayout(quick);
        auto* qh = new QHBoxLayout;
        qh->addWidget(new QLabel(QStringLiteral("快速选择串号："), quick));
        qh->addWidget(Edit1, 1);
        qh->addWidget(CheckBox1);
        qv->addLayout(qh);
        qv->addWidget(DBGridEh1, 1);
    }
    auto* scan = new QWidget;
    scan->setObjectName(QStringLiteral("TabSheet2"));
    Memo1 = new QPlainTextEdit(scan);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Label8 = new QLabel(QStringLiteral("共0个串号"), scan);
    Label8->setObjectName(QStringLiteral("Label8"));
    {
        auto* sv = new QVBoxLayout(scan);
        sv->addWidget(Memo1, 1);
        auto* sh = new QHBoxLayout;
        sh->addWidget(new QLabel(QStringLiteral("可以用扫描枪输入或直接粘贴。"), scan));
        sh->addStretch();
        sh->addWidget(Label8);
        sv->addLayout(sh);
    }
    // save switches to index 1 to show a serial it can't find, so the scan page has to stay the
    // second tab.
    PageControl1->addTab(quick, QStringLiteral("快速选择模式"));
    PageControl1->addTab(scan, QStringLiteral("扫描粘贴模式"));
    (new QVBoxLayout(GroupBox2))->addWidget(PageControl1);
    U_Public::SetDBGrid(this);

    Button1 = Picker::button(this, "Button1", QStringLiteral("保存(F5)"));
    Button2 = Picker::button(this, "Button2", QStringLiteral("退出(Esc)"));

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("商品编号："), Label2);
    form->addRow(QStringLiteral("商品名称："), Label4);
    form->addRow(QStringLiteral("主要功能："), Label6);
    auto* price = new QHBoxLayout;
    price->addWidget(AdvEdit2, 1);
    price->addWidget(SpeedButton10);
    form->addRow(Label_dj, price);
    form->addRow(QStringLiteral("折扣率："), AdvEdit1);
    form->addRow(QStringLiteral("数量："), AdvEdit3);
    form->addRow(QStringLiteral("总金额："), AdvEdit4);
    form->addRow(QStringLiteral("备注："), AdvEdit5);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    auto* v = new QVBoxLayout(this);
    v->addLayout(form);
    v->addWidget(Label7);
    v->addWidget(GroupBox2, 1);
    v->addLayout(buttons);
    resize(560, 520);

    connect(Button1, &QPushButton::clicked, this, &TF_Temp_SL2::save);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    connect(SpeedButton10, &QToolButton::clicked, this, [this] {
        PopupMenu1->popup(SpeedButton10->mapToGlobal(QPoint(0, SpeedButton10->height())));
    });
    // The pick is passed to the units at once, because the price box needn't have the focus and
    // would then give no left signal.
    connect(PopupMenu1, &QMenu::triggered, this, [this](QAction* a) {
        if (AdvEdit2->isReadOnly()) return;
        AdvEdit2->setText(a->toolTip());
        applyPriceToUnits();
    });
    // The total follows each keystroke, whereas the units get the price when the box is left,
    // which spares a pass over the rows for every digit.
    for (DecimalEdit* e : {AdvEdit2, AdvEdit1, AdvEdit3}) connect(e, &QLineEdit::textChanged, this, &TF_Temp_SL2::updateTotal);
    connect(AdvEdit2, &DecimalEdit::left, this, &TF_Temp_SL2::applyPriceToUnits);
    connect(AdvEdit2, &QLineEdit::returnPressed, this, [this] {
        (AdvEdit1->isReadOnly() ? AdvEdit3 : AdvEdit1)->setFocus();
    });
    connect(AdvEdit1, &QLineEdit::returnPressed, this, [this] { AdvEdit3->setFocus(); });
    connect(AdvEdit3, &QLineEdit::returnPressed, Button1, &QPushButton::click);
    connect(Edit1, &QLineEdit::returnPressed, this, &TF_Temp_SL2::quickSelect);
    connect(CheckBox1, &QCheckBox::toggled, this, &TF_Temp_SL2::selectAll);
    // Just counts lines while typing; the serials are looked up in save.
    connect(Memo1, &QPlainTextEdit::textChanged, this, [this] {
        Label8->setText(QStringLiteral("共%1个串号").arg(Picker::memoLines(Memo1->toPlainText()).size()));
    });
    // Ticks in the grid (and every other change of a unit) keep the quantity with the ticked units.
    connect(ClientDataSet1, &tp::ClientDataSet::rowsChanged, this, [this] { recount(); });
    // One edit can raise more than one of these signals. recount stops when the number of ticks is
    // unchanged, so repeats leave the quantity alone.
    connect(ClientDataSet1, &tp::ClientDataSet::reset, this, [this] { recount(); });
    connect(ClientDataSet1, &tp::ClientDataSet::afterPost, this, [this] { recount(); });
    updateTotal();
}

// The tool tip is what the menu handler copies into the price box, so it holds the bare number: 8
// becomes "8.00".
void TF_Temp_SL2::addPrice(const QString& name, double price)
{
    const QString p = QString::number(price, 'f', 2);
    QAction* a = PopupMenu1->addAction(name + p);
    a->setToolTip(p);
    a->setStatusTip(p);
}

// For goods without units to choose. The dialog is squeezed to a tiny height before adjustSize so
// that it gives up the room of the hidden table. From here on unitsShown is false, which makes
// recount, applyPriceToUnits and the memo part of save leave the entry alone.
void TF_Temp_SL2::hideUnits()
{
    Label7->hide();
    GroupBox2->hide();
    AdvEdit3->setValue(1);
    setMinimumHeight(0);
    resize(width(), 10);
    adjustSize();
}

// isHidden reports an explicit hide, so the answer also holds before the dialog is first shown,
// when isVisible would be false.
bool TF_Temp_SL2::unitsShown() const { return !GroupBox2->isHidden(); }

// Works on a packet of the rows instead of moving the cursor, with column positions looked up once
// by name. An empty list means that nothing is ticked.
QList<TF_Temp_SL2::Unit> TF_Temp_SL2::tickedUnits() const
{
    QList<Unit> out;
    const tp::DataPacket p = ClientDataSet1->ToPacket();
    const int ch = p.indexOf(QStringLiteral("ch")), dj = p.indexOf(QStringLiteral("dj")), ys = p.indexOf(QStringLiteral("ys")),
              pz = p.indexOf(QStringLiteral("pz")), xz = p.indexOf(QStringLiteral("xz"));
    for (int r = 0; r < p.rowCount(); ++r) {
        if (!p.cell(r, xz).toBool()) continue;
        Unit u;
        u.ch = p.cell(r, ch).toString();
        u.ys = p.cell(r, ys).toString();
        u.pz = p.cell(r, pz).toString();
        const QVariant& d = p.cell(r, dj);
        u.dj = d.metaType() == QMetaType::fromType<tp::Currency>() ? d.value<tp::Currency>().toDouble() : d.toDouble();
        out << u;
    }
    return out;
}

// Follows the quick-select filter; quickSelect itself uses this count to see whether one row is
// left.
int TF_Temp_SL2::unitsInView() const { return ClientDataSet1->RecordCount(); }

void TF_Temp_SL2::recount()
{
    // Only posted ticks count (reading the rows while a unit is being edited would post it early).
    if (m_bulk || ClientDataSet1->State() != tp::DataSetState::Browse) return;
    int n = 0;
    const tp::DataPacket p = ClientDataSet1->ToPacket();
    const int xz = p.indexOf(QStringLiteral("xz"));
    for (int r = 0; r < p.rowCount(); ++r)
        if (p.cell(r, xz).toBool()) ++n;
    // A changed number of ticks is what touches the quantity, so a typed quantity survives other
    // edits: with 3 units ticked, a new unit price leaves the box alone, while a fourth tick sets
    // it to 4.
    if (n == Select_SL) return;
    Select_SL = n;
    if (unitsShown()) AdvEdit3->setValue(Select_SL);
}

// Price times discount times quantity: 100.00 at 0.9 for 2 gives 180.00.
void TF_Temp_SL2::updateTotal() { AdvEdit4->setValue(AdvEdit2->value() * AdvEdit1->value() * AdvEdit3->value()); }

// Acts on the current row, so the caller has to stand on an existing row. The Post leads to
// recount unless m_bulk is set.
void TF_Temp_SL2::setTick(bool on)
{
    ClientDataSet1->Edit();
    ClientDataSet1->FieldByName(QStringLiteral("xz")).setAsBoolean(on);
    ClientDataSet1->Post();
}

// Walks the rows with the cursor, so while a quick-select filter is on, the rows in view are the
// ones that change. The cursor is put back afterwards if it had a valid position.
void TF_Temp_SL2::selectAll(bool on)
{
    m_bulk = true;
    const int keep = ClientDataSet1->RecNo();
    ClientDataSet1->DisableControls();
    ClientDataSet1->First();
    while (!ClientDataSet1->Eof()) {
        setTick(on);
        ClientDataSet1->Next();
    }
    if (keep > 0) ClientDataSet1->setRecNo(keep);
    ClientDataSet1->EnableControls();
    // The flag has to be cleared before recount, which does nothing while it is set. The whole
    // loop thus costs one count instead of one per row.
    m_bulk = false;
    recount();
}

// Gives the box's price to the rows whether ticked or not, replacing prices edited per unit. Rows
// that already match aren't posted again. No recount follows, since the ticks don't change.
void TF_Temp_SL2::applyPriceToUnits()
{
    if (!unitsShown() || ClientDataSet1->IsEmpty()) return;
    const tp::Currency price = tp::Currency::fromDouble(AdvEdit2->value());
    m_bulk = true;
    const int keep = ClientDataSet1->RecNo();
    ClientDataSet1->DisableControls();
    ClientDataSet1->First();
    while (!ClientDataSet1->Eof()) {
        if (ClientDataSet1->FieldByName(QStringLiteral("dj")).AsCurrency() != price) {
            ClientDataSet1->Edit();
            ClientDataSet1->FieldByName(QStringLiteral("dj")).setAsCurrency(price);
            ClientDataSet1->Post();
        }
        ClientDataSet1->Next();
    }
    if (keep > 0) ClientDataSet1->setRecNo(keep);
    ClientDataSet1->EnableControls();
    m_bulk = false;
}

// Narrows the grid to serials containing the typed text, case-sensitively, and ticks the unit if
// exactly one is left. Among 8601, 8602 and 9701, "97" ticks 9701, while "86" just narrows the
// view to two rows. Blank input brings all rows back.
void TF_Temp_SL2::quickSelect()
{
    const QString text = Edit1->text();
    if (text.trimmed().isEmpty()) {
        ClientDataSet1->setFiltered(false);
    } else {
        const int col = ClientDataSet1->FieldIndex(QStringLiteral("ch"));
        // col and text are captured by copy because the filter stays in use after this call
        // returns.
        ClientDataSet1->setFilter([col, text](const tp::RecordRef& r) { return r.value(col).toString().contains(text); });
        ClientDataSet1->setFiltered(true);
        if (ClientDataSet1->RecordCount() == 1) {
            ClientDataSet1->First();
            setTick(true);
        }
    }
    // The text is left selected so that the next scan replaces it.
    Edit1->setFocus();
    Edit1->selectAll();
}

void TF_Temp_SL2::save()
{
    // The price in the box reaches the units before the dialog ends, also when the focus never left it.
    if (AdvEdit2->hasFocus()) {
        AdvEdit2->normalise();
        applyPriceToUnits();
    }
    if (!Picker::entriesInRange(AdvEdit2, QStringLiteral("单价金额过大，请重新输入！"), AdvEdit3)) return;
    const QString memo = Memo1->toPlainText();
    if (unitsShown() && !memo.trimmed().isEmpty()) {
        // Locate has to find units that quick select may have filtered out, so the filter goes off
        // first. Memo serials add to the ticks already set in the grid; they don't replace them.
        ClientDataSet1->setFiltered(false);
        const QStringList lines = Picker::memoLines(memo);
        // Stops at the first blank or unknown serial, selects its line and keeps the dialog open.
        // Ticks set up to then remain: with A1, B2 and an unknown C3, A1 and B2 are ticked, and
        // the next save passes over them. The index i doubles as text block number, so memoLines
        // has to count lines as the memo does.
        for (int i = 0; i < lines.size(); ++i) {
            const QString ch = lines[i].trimmed();
            if (ch.isEmpty() || !ClientDataSet1->Locate(QStringLiteral("ch"), ch)) {
                tp::Msg::Info(QStringLiteral("串号[") + ch + QStringLiteral("]不存在，请重新输入！"));
                PageControl1->setCurrentIndex(1);
                Memo1->setFocus();
                QTextCursor c(Memo1->document()->findBlockByNumber(i));
                c.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
                Memo1->setTextCursor(c);
                return;
            }
            if (!ClientDataSet1->FieldByName(QStringLiteral("xz")).AsBoolean()) setTick(true);
        }
    }
    accept();
}

// The focus is set after the base handler. Without units it goes to the price, or to the quantity
// when the price is read-only.
void TF_Temp_SL2::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // With units to choose the focus starts in the quick select (scanners type there), so units
    // keep their own prices until the operator works in the price box.
    if (unitsShown()) Edit1->setFocus();
    else if (!AdvEdit2->isReadOnly()) AdvEdit2->setFocus();
    else AdvEdit3->setFocus();
}

// Moving the focus to Button1 before the click makes a price being typed leave its box, which
// hands it to the units. Enter is swallowed, since line edits pass it on after returnPressed and
// QDialog would press a default button as well.
void TF_Temp_SL2::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F5) {
        Button1->setFocus();
        Button1->click();
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) return;
    QDialog::keyPressEvent(event);
}
