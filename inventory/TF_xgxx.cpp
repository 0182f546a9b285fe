/*
 * Collects corrected colour, configuration and price for a serial unit, without storing them
 * itself. The caller runs fill, then exec, and after acceptance reads the answers through colour,
 * configuration, price and allUnits. What the dialog does save is the list of configurations
 * offered for ticking, which is edited in a panel that opens inside the window. The word lists are
 * loaded in the constructor, so fill finds them in place.
 */
#include "TF_xgxx.h"

#include "client_shell/widgets/CheckListEdit.h"
#include "client_shell/widgets/DecimalEdit.h"
#include "client_shell/widgets/PickerSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

TF_xgxx::TF_xgxx(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_xgxx"));
    setWindowTitle(QStringLiteral("修改信息"));
    setModal(true);
    auto label = [this](const char* name) {
        auto* l = new QLabel(this);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    Label_spbm = label("Label_spbm");
    Label_spmc = label("Label_spmc");
    Label_gn = label("Label_gn");
    AdvEdit_ch = new QLineEdit(this);
    AdvEdit_ch->setObjectName(QStringLiteral("AdvEdit_ch"));
    // The serial number is shown for reference only; no getter returns it.
    AdvEdit_ch->setEnabled(false);
    AdvComboBox_ys = new QComboBox(this);
    AdvComboBox_ys->setObjectName(QStringLiteral("AdvComboBox_ys"));
    // A colour missing from the list can be typed. NoInsert keeps such a colour out of the list,
    // so it applies to this edit alone.
    AdvComboBox_ys->setEditable(true);
    AdvComboBox_ys->setInsertPolicy(QComboBox::NoInsert);
    CheckListEdit_pz = new CheckListEdit(this);
    CheckListEdit_pz->setObjectName(QStringLiteral("CheckListEdit_pz"));
    SpeedButton_pz = new QToolButton(this);
    SpeedButton_pz->setObjectName(QStringLiteral("SpeedButton_pz"));
    SpeedButton_pz->setText(QStringLiteral("编辑内容"));
    AdvEdit_dj = Picker::decimal(this, "AdvEdit_dj", 2);
    CheckBox_all = new QCheckBox(QStringLiteral("同时修改本商品所有串号"), this);
    CheckBox_all->setObjectName(QStringLiteral("CheckBox_all"));
    CheckBox_all->setToolTip(QStringLiteral("不选中时只修改本串号，选中时修改本商品所有串号。"));

    Panel_pz = new QGroupBox(QStringLiteral("编辑基本配置"), this);
    Panel_pz->setObjectName(QStringLiteral("Panel_pz"));
    Memo_pz = new QPlainTextEdit(Panel_pz);
    Memo_pz->setObjectName(QStringLiteral("Memo_pz"));
    Button_pzSave = Picker::button(Panel_pz, "Button_pzSave", QStringLiteral("保存"));
    Button_pzExit = Picker::button(Panel_pz, "Button_pzExit", QStringLiteral("退出"));
    {
        auto* pv = new QVBoxLayout(Panel_pz);
        pv->addWidget(new QLabel(QStringLiteral("每行输入一个配置："), Panel_pz));
        pv->addWidget(Memo_pz, 1);
        auto* ph = new QHBoxLayout;
        ph->addStretch();
        ph->addWidget(Button_pzSave);
        ph->addWidget(Button_pzExit);
        pv->addLayout(ph);
    }
    // A hidden widget takes no room in the layout, so the dialog stays small until editConfigList
    // shows the panel.
    Panel_pz->hide();
    Button_save = Picker::button(this, "Button_save", QStringLiteral("保存(F5)"));
    Button_exit = Picker::button(this, "Button_exit", QStringLiteral("退出(Esc)"));

    auto* goods = new QGroupBox(QStringLiteral("商品信息"), this);
    auto* gf = new QFormLayout(goods);
    gf->addRow(QStringLiteral("商品编码："), Label_spbm);
    gf->addRow(QStringLiteral("商品名称："), Label_spmc);
    gf->addRow(QStringLiteral("主要功能："), Label_gn);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("串号："), AdvEdit_ch);
    form->addRow(QStringLiteral("颜色："), AdvComboBox_ys);
    auto* pz = new QHBoxLayout;
    pz->addWidget(CheckListEdit_pz, 1);
    pz->addWidget(SpeedButton_pz);
    form->addRow(QStringLiteral("配置："), pz);
    form->addRow(QStringLiteral("成本单价："), AdvEdit_dj);
    form->addRow(CheckBox_all);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button_save);
    buttons->addWidget(Button_exit);
    auto* v = new QVBoxLayout(this);
    v->addWidget(goods);
    v->addLayout(form);
    v->addWidget(Panel_pz);
    v->addLayout(buttons);

    // accept just ends the dialog with the Accepted result, which the caller must test before it
    // reads the answers.
    connect(Button_save, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button_exit, &QPushButton::clicked, this, &QDialog::reject);
    connect(SpeedButton_pz, &QToolButton::clicked, this, &TF_xgxx::editConfigList);
    connect(Button_pzSave, &QPushButton::clicked, this, &TF_xgxx::saveConfigList);
    // Leaving the panel only hides it. Text typed but not saved is lost, because editConfigList
    // fills the memo afresh at the next opening.
    connect(Button_pzExit, &QPushButton::clicked, Panel_pz, &QWidget::hide);

    // a failed read leaves both lists empty
    QStringList colours, configs;
    if (Picker::loadWordLists(&colours, &configs)) {
        AdvComboBox_ys->addItems(colours);
        CheckListEdit_pz->setItems(configs);
    }
    // Adding items to an empty combo box makes the first one current. Without this reset, a dialog
    // not yet filled would report that colour as its answer.
    AdvComboBox_ys->setCurrentIndex(-1);
    AdvComboBox_ys->setEditText(QString());
}

// Call this before exec. The colour is set as edit text, not by selecting an entry, so a stored
// colour that is no longer in the list is still shown and returned unchanged.
void TF_xgxx::fill(const QString& pid, const QString& name, const QString& function, const QString& serial, const QString& colour,
                   const QString& configuration, double price)
{
    Label_spbm->setText(pid);
    Label_spmc->setText(name);
    Label_gn->setText(function);
    AdvEdit_ch->setText(serial);
    AdvComboBox_ys->setEditText(colour);
    CheckListEdit_pz->setText(configuration);
    AdvEdit_dj->setValue(price);
}

// In an editable box currentText is the text in the edit line, so typed colours are returned as
// well as picked ones.
QString TF_xgxx::colour() const { return AdvComboBox_ys->currentText(); }
QString TF_xgxx::configuration() const { return CheckListEdit_pz->text(); }
double TF_xgxx::price() const { return AdvEdit_dj->value(); }
bool TF_xgxx::allUnits() const { return CheckBox_all->isChecked(); }

void TF_xgxx::editConfigList()
{
    // The memo takes one configuration per line: two items A and B become two lines. It starts
    // from the list as offered now, not from what was typed last time.
    Memo_pz->setPlainText(CheckListEdit_pz->items().join(QLatin1Char('\n')));
    Panel_pz->show();
    Memo_pz->setFocus();
}

void TF_xgxx::saveConfigList()
{
    QStringList saved;
    // When saving fails, the memo keeps the typed text and the offered list stays as it was, so
    // the user can try again.
    if (!Picker::saveConfigurationList(Memo_pz->toPlainText(), saved)) return;
    // the ticks survive: a configuration just added can be ticked at once
    const QString ticked = CheckListEdit_pz->text();
    // The list handed back by the helper is used, not the raw memo text. The ticked text has to be
    // read before this call and set again after it.
    CheckListEdit_pz->setItems(saved);
    CheckListEdit_pz->setText(ticked);
}

void TF_xgxx::keyPressEvent(QKeyEvent* event)
{
    // F5 goes through the button, so it takes the same path as a mouse click and does nothing
    // while the button is disabled.
    if (event->key() == Qt::Key_F5) {
        Button_save->click();
        return;
    }
    // QDialog would answer Enter by clicking its default button and could close the window in the
    // middle of an entry, so the key is dropped. Enter in the memo still starts a new line,
    // because the memo handles the key before it gets here.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) return;
    // The remaining keys keep their usual dialog meaning; Esc rejects, as the exit button's
    // caption promises.
    QDialog::keyPressEvent(event);
}
