/*
 * Collects the scope of a new stocktaking sheet (warehouse, product category, goods with or
 * without serial numbers, optional limits on stock quantity and value) and fills the caller's
 * sheet from book stock. Button2Click packs the controls into a Snapshot, runs the query that
 * snapshotSql makes of it and hands the rows to fillFromSnapshot. The values behind warehouse(),
 * number() and serial() are set after the fill, right before accept, so they describe a sheet only
 * after OK.
 */
#include "TF_PdNew.h"

#include "StocktakeSheet.h"
#include "Widgets.h"

#include "client_shell/U_Public_Session.h"
#include "server_access/ClientDataSet.h"
#include "server_access/MsgService.h"
#include "server_access/U_Public_Net.h"
#include "client_shell/widgets/MoneyEntry.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <memory>

namespace {

using inv::named;

// The item texts are working values: Button2Click copies the selected one unchanged into the limit
// as its comparison operator. The box starts disabled to match its unticked check box.
QComboBox* operatorBox(const char* name)
{
    auto* c = named(new QComboBox, name);
    c->addItems({QStringLiteral("="), QStringLiteral(">"), QStringLiteral("<"), QStringLiteral("<>"), QStringLiteral(">="),
                 QStringLiteral("<=")});
    c->setEnabled(false);
    return c;
}

// Starts at 0.00, so a limit that is ticked and left alone compares with zero. The validator is a
// child of the edit and is deleted with it.
QLineEdit* numberBox(const char* name)
{
    auto* e = named(new QLineEdit(QStringLiteral("0.00")), name);
    // an amount: no exponent, no more whole digits than an amount holds
    e->setValidator(new tp::AmountValidator(-1, true, e));
    tp::selectOnEntry(e);
    e->setEnabled(false);
    return e;
}

} // namespace

// The sheet is held by reference and must outlive the dialog.
TF_PdNew::TF_PdNew(tp::ClientDataSet& sheet, QWidget* parent) : QDialog(parent), m_sheet(sheet)
{
    setObjectName(QStringLiteral("F_PdNew"));
    setWindowTitle(QStringLiteral("新增盘点单"));
    auto* grid = new QGridLayout;
    AdvComboBox1 = named(new QComboBox, "AdvComboBox1");
    AdvComboBox1->addItems(U_Public::Ware_Name);
    if (AdvComboBox1->count()) AdvComboBox1->setCurrentIndex(0);
    AdvComboBox2 = named(new QComboBox, "AdvComboBox2");
    {
        tp::BusyCursor busy;
        tp::ClientDataSet cls;
        // If the read fails, the box and m_codes both stay empty, and Button2Click then passes an
        // empty category.
        if (U_Public::Select_SQL(QStringLiteral("select Child_Num,NoteName from Part_Class order by id"), cls))
            for (cls.First(); !cls.Eof(); cls.Next()) {
                // Code and caption are added in the same step, so index i of the box belongs to
                // m_codes[i]. An extra entry in just one of them would shift the categories that
                // follow.
                m_codes << cls.FieldByName(QStringLiteral("Child_Num")).AsString();
                AdvComboBox2->addItem(cls.FieldByName(QStringLiteral("NoteName")).AsString());
            }
    }
    if (AdvComboBox2->count()) AdvComboBox2->setCurrentIndex(0);
    grid->addWidget(new QLabel(QStringLiteral("仓库名称：")), 0, 0);
    grid->addWidget(AdvComboBox1, 0, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("商品类型：")), 1, 0);
    grid->addWidget(AdvComboBox2, 1, 1, 1, 2);
    CheckBox1 = named(new QCheckBox(QStringLiteral("库存数量")), "CheckBox1");
    ComboBox1 = operatorBox("ComboBox1");
    AdvEdit1 = numberBox("AdvEdit1");
    CheckBox2 = named(new QCheckBox(QStringLiteral("库存金额")), "CheckBox2");
    ComboBox2 = operatorBox("ComboBox2");
    AdvEdit2 = numberBox("AdvEdit2");
    grid->addWidget(CheckBox1, 2, 0);
    grid->addWidget(ComboBox1, 2, 1);
    grid->addWidget(AdvEdit1, 2, 2);
    grid->addWidget(CheckBox2, 3, 0);
    grid->addWidget(ComboBox2, 3, 1);
    grid->addWidget(AdvEdit2, 3, 2);
    for (auto [box, op, value] : {std::tuple{CheckBox1, ComboBox1, AdvEdit1}, std::tuple{CheckBox2, ComboBox2, AdvEdit2}})
        connect(box, &QCheckBox::toggled, this, [op = op, value = value](bool on) {
            op->setEnabled(on);
            value->setEnabled(on);
        });

    RadioButton1 = named(new QRadioButton(QStringLiteral("盘点数量默认为0")), "RadioButton1");
    RadioButton2 = named(new QRadioButton(QStringLiteral("盘点数量默认为库存数量")), "RadioButton2");
    RadioButton3 = named(new QRadioButton(QStringLiteral("盘点无串号的商品")), "RadioButton3");
    RadioButton4 = named(new QRadioButton(QStringLiteral("盘点有串号的商品")), "RadioButton4");
    // Radio buttons with the same parent exclude one another. Without the two groups the four
    // buttons would form a single choice, and picking the default count would undo the choice of
    // goods.
    auto* g1 = new QButtonGroup(this);
    g1->addButton(RadioButton1);
    g1->addButton(RadioButton2);
    auto* g2 = new QButtonGroup(this);
    g2->addButton(RadioButton3);
    g2->addButton(RadioButton4);
    RadioButton2->setChecked(true);
    // Serial goods are the default, and in that mode Button2Click leaves both limits out.
    RadioButton4->setChecked(true);
    grid->addWidget(RadioButton1, 4, 0, 1, 2);
    grid->addWidget(RadioButton2, 4, 2);
    grid->addWidget(RadioButton3, 5, 0, 1, 2);
    grid->addWidget(RadioButton4, 5, 2);

    Button2 = named(new QPushButton(QStringLiteral("确定")), "Button2");
    Button2->setToolTip(QStringLiteral("创建满足以上条件的所有商品的盘点单"));
    Button1 = named(new QPushButton(QStringLiteral("取消")), "Button1");
    connect(Button2, &QPushButton::clicked, this, &TF_PdNew::Button2Click);
    connect(Button1, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button2);
    buttons->addWidget(Button1);
    auto* v = new QVBoxLayout(this);
    v->addLayout(grid);
    v->addLayout(buttons);
}

// Checks the input before it reads anything. Each early return leaves the dialog open and the
// caller's sheet unchanged.
void TF_PdNew::Button2Click()
{
    if (AdvComboBox1->currentText().isEmpty()) {
        tp::Msg::Info(QStringLiteral("请先选择盘点仓库！"));
        AdvComboBox1->setFocus();
        return;
    }
    stocktake::Snapshot s;
    s.warehouse = AdvComboBox1->currentText();
    const int c = AdvComboBox2->currentIndex();
    // currentIndex is -1 for an empty box; the range check turns that into an empty category.
    s.category = c >= 0 && c < m_codes.size() ? m_codes.at(c) : QString();
    s.serial = RadioButton4->isChecked();
    // Handles both limits alike; test points at the member of s to fill. With CheckBox1 ticked,
    // ">" chosen and 5.00 entered, s.quantity becomes on, ">" and 5.0.
    for (auto [box, op, value, test] : {std::tuple{CheckBox1, ComboBox1, AdvEdit1, &s.quantity},
                                        std::tuple{CheckBox2, ComboBox2, AdvEdit2, &s.cost}}) {
        // Limits apply to goods without serial numbers only; for serial goods even a ticked one is
        // skipped, and its number is not checked.
        if (s.serial || !box->isChecked()) continue;
        bool ok = false;
        test->on = true;
        test->op = op->currentText();
        test->value = value->text().trimmed().toDouble(&ok);
        if (!ok) {
            tp::Msg::Info(QStringLiteral("请输入正确的数字！"));
            value->setFocus();
            return;
        }
    }
    // Stays in a local until the sheet is filled, so a failed query does not change number().
    const QString number = stocktake::newNumber();
    tp::BusyCursor busy;
    tp::ClientDataSet rows;
    // a failed query leaves the sheet and its header as they were
    if (!U_Public::Select_SQL(stocktake::snapshotSql(s), rows)) return;
    // rights item 4.24 granted: the cost price, refused: the retail price
    stocktake::fillFromSnapshot(rows, m_sheet, U_Public::HasRight(tp::Rights::StocktakeHideCost), RadioButton2->isChecked());
    m_warehouse = s.warehouse;
    m_number = number;
    m_serial = s.serial;
    // Puts the normal cursor back before the dialog reports that it is closing.
    busy.restore();
    accept();
}
