/*
 * Collects price, quantity and remark for one goods and, when the serial box is ticked, a list of
 * units in an in-memory data set. The price box feeds the unit price and the total. Single entry
 * (addUnit) and batch entry (saveBatch) do their own duplicate checks and then share insertUnit,
 * which reads the remaining unit editors. After the rows change, showUnitCount writes their number
 * into the quantity box, and that box's change signal refreshes the total. save checks and accepts
 * without storing anything, so the results stay in the widgets and the data set for whoever opened
 * the dialog.
 */
#include "F_Temp_SL1.h"

#include "client_shell/widgets/CheckListEdit.h"
#include "server_access/ClientDataSet.h"
#include "client_shell/widgets/DBGridEh.h"
#include "client_shell/widgets/DecimalEdit.h"
#include "server_access/MsgService.h"
#include "client_shell/widgets/PickerSupport.h"
#include "protocol/Currency.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSet>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>


TF_Temp_SL1::TF_Temp_SL1(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Temp_SL1"));
    setWindowTitle(QStringLiteral("输入数量"));
    setModal(true);

    // The field definitions have to come before CreateDataSet. The names ch, dj, ys and pz are
    // repeated in the grid columns and in insertUnit, so a rename has to reach all of these
    // places.
    ClientDataSet1 = new tp::ClientDataSet(QStringLiteral("ClientDataSet1"), this);
    ClientDataSet1->addFieldDef(QStringLiteral("ch"), tp::FieldType::String, 50);
    ClientDataSet1->addFieldDef(QStringLiteral("dj"), tp::FieldType::Currency);
    ClientDataSet1->addFieldDef(QStringLiteral("ys"), tp::FieldType::String, 20);
    ClientDataSet1->addFieldDef(QStringLiteral("pz"), tp::FieldType::String, 200);
    ClientDataSet1->CreateDataSet();

    auto label = [this](const char* name, const QString& text = QString(), QWidget* p = nullptr) {
        auto* l = new QLabel(text, p ? p : this);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    Label2 = label("Label2");
    Label4 = label("Label4");
    Label6 = label("Label6");
    Label_dj = label("Label_dj", QStringLiteral("进价："));
    AdvEdit2 = Picker::decimal(this, "AdvEdit2", 2);
    AdvEdit3 = Picker::decimal(this, "AdvEdit3", 3);
    AdvEdit4 = Picker::decimal(this, "AdvEdit4", 2);
    // The total is derived by updateTotal, so it can't be typed into and takes no focus.
    AdvEdit4->setReadOnly(true);
    AdvEdit4->setFocusPolicy(Qt::NoFocus);
    AdvEdit5 = new QLineEdit(this);
    AdvEdit5->setObjectName(QStringLiteral("AdvEdit5"));
    SpeedButton10 = new QToolButton(this);
    SpeedButton10->setObjectName(QStringLiteral("SpeedButton10"));
    SpeedButton10->setText(QStringLiteral("…"));
    SpeedButton10->setToolTip(QStringLiteral("选择其它价格"));
    SpeedButton10->setFocusPolicy(Qt::NoFocus);
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    CheckBox1 = new QCheckBox(QStringLiteral("该商品有串号"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));

    GroupBox1 = new QGroupBox(QStringLiteral("串号录入"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    RadioButton1 = new QRadioButton(QStringLiteral("单个"), GroupBox1);
    RadioButton1->setObjectName(QStringLiteral("RadioButton1"));
    RadioButton1->setChecked(true);
    RadioButton2 = new QRadioButton(QStringLiteral("批量"), GroupBox1);
    RadioButton2->setObjectName(QStringLiteral("RadioButton2"));
    Label_dj2 = label("Label_dj2", QStringLiteral("进价："), GroupBox1);
    AdvEdit6 = Picker::decimal(GroupBox1, "AdvEdit6", 2);
    AdvComboBox1 = new QComboBox(GroupBox1);
    AdvComboBox1->setObjectName(QStringLiteral("AdvComboBox1"));
    // A colour that isn't in the list can be typed and reaches the unit through currentText;
    // NoInsert keeps it from becoming a list entry.
    AdvComboBox1->setEditable(true);
    AdvComboBox1->setInsertPolicy(QComboBox::NoInsert);
    CheckListEdit1 = new CheckListEdit(GroupBox1);
    CheckListEdit1->setObjectName(QStringLiteral("CheckListEdit1"));

    Pages = new QStackedWidget(GroupBox1);
    Pages->setObjectName(QStringLiteral("Pages"));
    // Both pages start without a parent and are taken over by Pages in addWidget. Their order
    // there matters, because the mode switch selects index 0 for single and 1 for batch.
    auto* single = new QWidget;
    AdvEdit7 = new QLineEdit(single);
    AdvEdit7->setObjectName(QStringLiteral("AdvEdit7"));
    SpeedButton1 = new QToolButton(single);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setText(QStringLiteral("+"));
    SpeedButton1->setToolTip(QStringLiteral("添加串号"));
    CheckBox2 = new QCheckBox(QStringLiteral("锁定下列内容"), single);
    CheckBox2->setObjectName(QStringLiteral("CheckBox2"));
    {
        auto* h = new QHBoxLayout(single);
        h->setContentsMargins(0, 0, 0, 0);
        h->addWidget(new QLabel(QStringLiteral("串号："), single));
        h->addWidget(AdvEdit7, 1);
        h->addWidget(SpeedButton1);
        h->addWidget(CheckBox2);
    }
    auto* batch = new QWidget;
    Button3 = Picker::button(batch, "Button3", QStringLiteral("编辑串号"));
    Button4 = Picker::button(batch, "Button4", QStringLiteral("保存串号"));
    Label9 = label("Label9", QString(), batch);
    {
        auto* h = new QHBoxLayout(batch);
        h->setContentsMargins(0, 0, 0, 0);
        h->addWidget(Button3);
        h->addWidget(Button4);
        h->addWidget(Label9, 1);
    }
    Pages->addWidget(single);
    Pages->addWidget(batch);

    Panel1 = new QGroupBox(GroupBox1);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Label10 = label("Label10", QStringLiteral("共0个串号"), Panel1);
    Memo1 = new QPlainTextEdit(Panel1);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Button5 = Picker::button(Panel1, "Button5", QStringLiteral("保存"));
    Button6 = Picker::button(Panel1, "Button6", QStringLiteral("退出"));
    {
        auto* pv = new QVBoxLayout(Panel1);
        pv->addWidget(Label10);
        pv->addWidget(Memo1, 1);
        auto* ph = new QHBoxLayout;
        ph->addStretch();
        ph->addWidget(Button5);
        ph->addWidget(Button6);
        pv->addLayout(ph);
    }
    Panel1->hide();

    DBGridEh1 = new DBGridEh(GroupBox1);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setTag(0);
    DBGridEh1->setDataSet(ClientDataSet1);
    DBGridEh1->addColumn(QStringLiteral("ch"), QStringLiteral("串号"), 160);
    DBGridEh1->addColumn(QStringLiteral("dj"), QStringLiteral("进价"), 80);
    DBGridEh1->addColumn(QStringLiteral("ys"), QStringLiteral("颜色"), 60);
    DBGridEh1->addColumn(QStringLiteral("pz"), QStringLiteral("配置"), 140);
    DBGridEh1->setColumnKind(QStringLiteral("dj"), ColumnKind::Money);
    DBGridEh1->setColumnKind(QStringLiteral("ch"), ColumnKind::Serial);
    // The count sits under the price column but counts rows; it isn't a sum of prices. Its caption
    // takes up the footer of the ch column.
    DBGridEh1->setFooter(QStringLiteral("ch"), FooterValueType::StaticText, QStringLiteral("记录数："));
    DBGridEh1->setFooter(QStringLiteral("dj"), FooterValueType::Count);
    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    PopupMenu2->addAction(QStringLiteral("删除"), this, &TF_Temp_SL1::deleteUnit)->setObjectName(QStringLiteral("N1"));
    PopupMenu2->addAction(QStringLiteral("删除所有"), this, &TF_Temp_SL1::deleteAll)->setObjectName(QStringLiteral("N2"));
    DBGridEh1->setContextMenuPolicy(Qt::CustomContextMenu);
    // The position arrives in viewport coordinates, as usual for a scroll area, so it is mapped
    // from the viewport and not from the grid widget.
    connect(DBGridEh1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { PopupMenu2->popup(DBGridEh1->viewport()->mapToGlobal(p)); });
    U_Public::SetDBGrid(this);

    {
        auto* gv = new QVBoxLayout(GroupBox1);
        auto* modes = new QHBoxLayout;
        modes->addWidget(RadioButton1);
        modes->addWidget(RadioButton2);
        modes->addStretch();
        gv->addLayout(modes);
        auto* gf = new QFormLayout;
        gf->addRow(Label_dj2, AdvEdit6);
        gf->addRow(QStringLiteral("颜色："), AdvComboBox1);
        gf->addRow(QStringLiteral("配置："), CheckListEdit1);
        gv->addLayout(gf);
        gv->addWidget(Pages);
        gv->addWidget(Panel1);
        gv->addWidget(DBGridEh1, 1);
    }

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
    form->addRow(QStringLiteral("数量："), AdvEdit3);
    form->addRow(QStringLiteral("总金额："), AdvEdit4);
    form->addRow(QStringLiteral("备注："), AdvEdit5);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(CheckBox1);
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    auto* v = new QVBoxLayout(this);
    v->addLayout(form);
    v->addLayout(buttons);
    v->addWidget(GroupBox1, 1);
    GroupBox1->hide();

    connect(Button1, &QPushButton::clicked, this, &TF_Temp_SL1::save);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    connect(SpeedButton10, &QToolButton::clicked, this, [this] {
        PopupMenu1->popup(SpeedButton10->mapToGlobal(QPoint(0, SpeedButton10->height())));
    });
    // The tool tip carries the bare number, while the action's text has the price name in front. A
    // read-only price box refuses the pick; otherwise setText fires textChanged, and unit price
    // and total follow.
    connect(PopupMenu1, &QMenu::triggered, this, [this](QAction* a) {
        if (!AdvEdit2->isReadOnly()) AdvEdit2->setText(a->toolTip());
    });
    // textChanged also fires for values set by code, so a price filled in by the opener gets here
    // too. A change overwrites a unit price typed in AdvEdit6, while units already in the grid
    // keep theirs.
    connect(AdvEdit2, &QLineEdit::textChanged, this, [this] {
        AdvEdit6->setValue(AdvEdit2->value());
        updateTotal();
    });
    connect(AdvEdit3, &QLineEdit::textChanged, this, &TF_Temp_SL1::updateTotal);
    connect(CheckBox1, &QCheckBox::toggled, this, [this] { layoutForSerials(); });
    // The lock freezes price, colour and configuration for a run of units that share them.
    // Unlocking frees the unit price only if the main price is editable, so a read-only main price
    // carries over.
    connect(CheckBox2, &QCheckBox::toggled, this, [this](bool locked) {
        AdvEdit6->setReadOnly(locked || AdvEdit2->isReadOnly());
        AdvComboBox1->setEnabled(!locked);
        CheckListEdit1->setReadOnly(locked);
    });
    // The two buttons exclude each other, so watching RadioButton1 covers both directions. Going
    // back to single mode closes the memo panel but leaves its text in place.
    connect(RadioButton1, &QRadioButton::toggled, this, [this](bool single) {
        Pages->setCurrentIndex(single ? 0 : 1);
        if (single) Panel1->hide();
    });
    connect(SpeedButton1, &QToolButton::clicked, this, &TF_Temp_SL1::addUnit);
    connect(Button3, &QPushButton::clicked, this, [this] {
        Panel1->show();
        Memo1->setFocus();
    });
    // No rows are made here: the panel closes and the line count is copied beside the batch
    // buttons. Button4 makes the rows through saveBatch, which reads the memo whichever way the
    // panel was closed.
    connect(Button5, &QPushButton::clicked, this, [this] {
        Panel1->hide();
        Label9->setText(Label10->text());
    });
    connect(Button6, &QPushButton::clicked, Panel1, &QWidget::hide);
    connect(Button4, &QPushButton::clicked, this, &TF_Temp_SL1::saveBatch);
    connect(Memo1, &QPlainTextEdit::textChanged, this, [this] {
        Label10->setText(QStringLiteral("共%1个串号").arg(Picker::memoLines(Memo1->toPlainText()).size()));
    });

    // Enter moves along; the unit chain ends by adding the unit.
    connect(AdvEdit2, &QLineEdit::returnPressed, this, [this] { AdvEdit3->setFocus(); });
    connect(AdvEdit3, &QLineEdit::returnPressed, Button1, &QPushButton::click);
    connect(AdvEdit5, &QLineEdit::returnPressed, Button1, &QPushButton::click);
    // With the lock on, Enter after a serial adds the unit at once, which suits a scanner that
    // ends its input with Enter. Without the lock Enter walks on through price, colour and
    // configuration.
    connect(AdvEdit7, &QLineEdit::returnPressed, this, [this] {
        if (CheckBox2->isChecked()) addUnit();
        else AdvEdit6->setFocus();
    });
    connect(AdvEdit6, &QLineEdit::returnPressed, this, [this] { AdvComboBox1->setFocus(); });
    if (AdvComboBox1->lineEdit())
        connect(AdvComboBox1->lineEdit(), &QLineEdit::returnPressed, this, [this] { CheckListEdit1->setFocus(); });
    // Last stop of the chain. The popup is closed before addUnit, which may open a message, and
    // the focus goes back to the serial box for the next unit.
    connect(CheckListEdit1, &CheckListEdit::returnPressed, this, [this] {
        CheckListEdit1->hidePopup();
        addUnit();
        AdvEdit7->setFocus();
    });
    updateTotal();
}

// The price is fixed to two decimals and also kept alone in the tool tip, where the menu handler
// reads it. With the name "A " and 12.5 the entry reads "A 12.50" and the tool tip "12.50".
void TF_Temp_SL1::addPrice(const QString& name, double price)
{
    const QString p = QString::number(price, 'f', 2);
    QAction* a = PopupMenu1->addAction(name + p);
    a->setToolTip(p);
    a->setStatusTip(p);
}

// toggled fires only when the state changes, and its handler does the layout. If the box already
// has the wanted state, as with false on a new dialog, the layout is run directly, so it happens
// once either way.
void TF_Temp_SL1::setHasSerials(bool on)
{
    const bool was = CheckBox1->isChecked();
    CheckBox1->setChecked(on);
    if (was == on) layoutForSerials();
}

bool TF_Temp_SL1::hasSerials() const { return CheckBox1->isChecked(); }

// isHidden reports an explicit hide, so the test also works before the dialog is on screen, when
// isVisible would still be false. A hidden check box keeps the serial area closed even if it is
// ticked.
void TF_Temp_SL1::layoutForSerials()
{
    GroupBox1->setVisible(CheckBox1->isChecked() && !CheckBox1->isHidden());
    setMinimumHeight(0);
    // The new height decides the position, so the size is settled before the move. The dialog is
    // centred vertically and keeps its x: in an available area with top 0 and height 1040, a
    // dialog 640 high goes to y 200.
    adjustSize();
    if (const QScreen* s = screen()) {
        const QRect r = s->availableGeometry();
        move(x(), r.top() + (r.height() - height()) / 2);
    }
}

void TF_Temp_SL1::showEvent(QShowEvent* event)
{
    // Tag can only be set after construction, so the lists wait for the first show. The flag is
    // set on that show in any case: a failed load isn't repeated, and neither is one skipped for
    // Tag 2.
    if (!m_listsLoaded && Tag != 2) {
        QStringList colours, configs;
        if (Picker::loadWordLists(&colours, &configs)) {
            AdvComboBox1->addItems(colours);
            CheckListEdit1->setItems(configs);
        }
        // A combo box selects its first entry when items are added to an empty one. Without this
        // reset, units would get that colour unasked.
        AdvComboBox1->setCurrentIndex(-1);
        AdvComboBox1->setEditText(QString());
    }
    m_listsLoaded = true;
    // A show starts in single mode, but rows captured before and text in the memo aren't cleared.
    RadioButton1->setChecked(true);
    QDialog::showEvent(event);
    AdvEdit2->setFocus();
}

// F5 moves the focus to the button first, so the field being edited sees its focus-out before the
// save. Enter ends here because line edits pass it on after returnPressed, and QDialog would then
// press a default button on top of the field's own action. Esc still reaches QDialog, which
// rejects.
void TF_Temp_SL1::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F5) {
        Button1->setFocus();
        Button1->click();
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) return;
    QDialog::keyPressEvent(event);
}

// Runs on each change of price or quantity: 12.50 times 3 gives 37.50.
void TF_Temp_SL1::updateTotal() { AdvEdit4->setValue(AdvEdit2->value() * AdvEdit3->value()); }

// Replaces a typed quantity with the number of rows. Nothing else links the two, so code that adds
// or removes rows has to call this afterwards.
void TF_Temp_SL1::showUnitCount() { AdvEdit3->setValue(ClientDataSet1->RecordCount()); }

// Takes price, colour and configuration from the editors as they stand, so the units of one batch
// share them. ch isn't checked here: callers pass a trimmed, non-empty serial that the data set
// doesn't hold yet.
void TF_Temp_SL1::insertUnit(const QString& ch)
{
    // Insert works at the current row, so going to the first row puts the newest unit on top.
    ClientDataSet1->First();
    ClientDataSet1->Insert();
    ClientDataSet1->FieldByName(QStringLiteral("ch")).setAsString(ch);
    ClientDataSet1->FieldByName(QStringLiteral("dj")).setAsCurrency(tp::Currency::fromDouble(AdvEdit6->value()));
    ClientDataSet1->FieldByName(QStringLiteral("ys")).setAsString(AdvComboBox1->currentText());
    ClientDataSet1->FieldByName(QStringLiteral("pz")).setAsString(CheckListEdit1->text());
    ClientDataSet1->Post();
}

// Success clears just the serial box; price, colour and configuration stay for the next unit. On a
// duplicate the text is selected instead, so the next scan overwrites it.
void TF_Temp_SL1::addUnit()
{
    const QString ch = AdvEdit7->text().trimmed();
    if (ch.isEmpty()) {
        tp::Msg::Info(QStringLiteral("串号不能为空，请重新输入！"));
        AdvEdit7->setFocus();
        return;
    }
    if (ClientDataSet1->Locate(QStringLiteral("ch"), ch)) {
        tp::Msg::Info(QStringLiteral("该串号已经录入过了，请重新输入！"));
        AdvEdit7->setFocus();
        AdvEdit7->selectAll();
        return;
    }
    insertUnit(ch);
    showUnitCount();
    AdvEdit7->clear();
    AdvEdit7->setFocus();
}

void TF_Temp_SL1::saveBatch()
{
    const QStringList lines = Picker::memoLines(Memo1->toPlainText());
    if (lines.isEmpty()) {
        tp::Msg::Info(QStringLiteral("请输入要保存的串号！"));
        Panel1->show();
        Memo1->setFocus();
        return;
    }
    {
        tp::BusyCursor busy;
        // Serials are gathered once into a set, which spares a Locate per line, and new ones are
        // added to it to catch repeats within the memo. Blank and duplicate lines are skipped
        // without a message: with A1 in the grid and A1, B2, B2 in the memo, only B2 is added and
        // the quantity becomes 2.
        QSet<QString> have;
        const tp::DataPacket p = ClientDataSet1->ToPacket();
        const int col = p.indexOf(QStringLiteral("ch"));
        for (int r = 0; r < p.rowCount(); ++r) have.insert(p.cell(r, col).toString());
        // The grid is detached while rows go in, so it doesn't have to follow each insert.
        ClientDataSet1->DisableControls();
        for (const QString& l : lines) {
            const QString ch = l.trimmed();
            if (ch.isEmpty() || have.contains(ch)) continue;
            have.insert(ch);
            insertUnit(ch);
        }
        ClientDataSet1->EnableControls();
        ClientDataSet1->First();
    }
    showUnitCount();
    Memo1->clear();
    Label9->clear();
    Label10->setText(QStringLiteral("共0个串号"));
}

// Removes the data set's current row without asking. The guard covers the menu being opened on an
// empty grid.
void TF_Temp_SL1::deleteUnit()
{
    if (ClientDataSet1->IsEmpty()) return;
    ClientDataSet1->Delete();
    showUnitCount();
}

void TF_Temp_SL1::deleteAll()
{
    ClientDataSet1->EmptyDataSet();
    showUnitCount();
}

// Price and quantity are range-checked first; then a ticked serial box demands at least one unit.
// Unticking the box doesn't delete captured rows, so hasSerials has to be asked before the rows
// are used.
void TF_Temp_SL1::save()
{
    if (!Picker::entriesInRange(AdvEdit2, QStringLiteral("价格金额过大，请重新输入！"), AdvEdit3)) return;
    if (hasSerials() && ClientDataSet1->IsEmpty()) {
        tp::Msg::Info(QStringLiteral("请输入要保存的串号！"));
        AdvEdit7->setFocus();
        return;
    }
    accept();
}
