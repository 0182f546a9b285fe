#include "TF_khhh.h"

#include "client_shell/widgets/CheckListEdit.h"
#include "client_shell/widgets/WidgetHelpers.h"
#include "client_shell/widgets/DBGridEh.h"
#include "client_shell/widgets/DecimalEdit.h"
#include "client_shell/documents/DocumentFrame.h"
#include "client_shell/documents/DocumentPackets.h"
#include "client_shell/documents/SheetClosing.h"
#include "client_shell/F_XG_SL.h"
#include "client_shell/U_Public_Helpers.h"
#include "client_shell/U_Public_Lookups.h"
#include "client_shell/U_Public_Session.h"
#include "client_shell/WindowSize.h"
#include "client_shell/documents/AmountsRow.h"
#include "client_shell/documents/LineEditor.h"
#include "client_shell/U_Public_Setup.h"
#include "server_access/ClientDataSet.h"
#include "server_access/DataSetModel.h"
#include "server_access/MsgService.h"
#include "server_access/ServerCall.h"
#include "server_access/U_Public_Net.h"
#include "server_access/pCCU.h"
#include "protocol/IniFile.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextCursor>
#include <QToolButton>
#include <QVBoxLayout>

using tp::ClientDataSet;
using tp::Currency;
using Box = tp::doc::DocumentAmounts::Box;

namespace {

QLineEdit* box(QWidget* parent, const char* name, bool readOnly)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setReadOnly(readOnly);
    return e;
}

using tp::ui::button;

} // namespace

void sales::fillLoanLineEditor(TF_XG_SL& dlg, const ClientDataSet& l, bool priceFixed)
{
    auto s = [&l](const char* f) { return l.FieldByName(QString::fromLatin1(f)).AsString(); };
    dlg.Label2->setText(s("P_id"));
    dlg.Label4->setText(s("p_name"));
    dlg.Label6->setText(s("gn"));
    dlg.AdvEdit2->setValue(l.FieldByName(QStringLiteral("dj")).AsFloat());
    dlg.AdvEdit1->setValue(1);
    dlg.AdvEdit3->setValue(l.FieldByName(QStringLiteral("sl")).AsFloat());
    dlg.AdvEdit5->setText(s("bz"));
    dlg.AdvEdit6->setText(s("ch"));
    dlg.AdvComboBox1->addItem(s("ys"));
    dlg.CheckListEdit1->setText(s("PZ"));
    for (QWidget* w : {static_cast<QWidget*>(dlg.AdvEdit6), static_cast<QWidget*>(dlg.AdvComboBox1),
                       static_cast<QWidget*>(dlg.CheckListEdit1), static_cast<QWidget*>(dlg.AdvEdit1)})
        w->setEnabled(false);
    dlg.AdvEdit2->setEnabled(!priceFixed);
}

TLoanEnd::TLoanEnd(bool sale, QWidget* parent) : QDialog(parent), m_sale(sale)
{
    setObjectName(sale ? QStringLiteral("F_jzxs") : QStringLiteral("F_khhh"));
    setWindowTitle(sale ? QStringLiteral("客户借货转销售") : QStringLiteral("客户还货"));
    // the dialog ends with its posting: the next sheet is the loan window's
    m_road.afterPosting = [this](const QString&) { accept(); };
    ClientDataSet1 = new ClientDataSet(QStringLiteral("ClientDataSet1"), this);
    ClientDataSet2 = new ClientDataSet(QStringLiteral("ClientDataSet2"), this);
    header = new ClientDataSet(sale ? QStringLiteral("CDS_XS_DJ") : QStringLiteral("CDS_hh_DJ"), this);
    tp::doc::declare(*ClientDataSet1, sale ? tp::doc::loanSaleLineFields() : tp::doc::loanReturnLineFields());
    QList<tp::FieldDef> units = {{QStringLiteral("ch"), tp::FieldType::String, 50},     {QStringLiteral("ys"), tp::FieldType::String, 20},
                                 {QStringLiteral("pz"), tp::FieldType::String, 200},    {QStringLiteral("xz"), tp::FieldType::Boolean, 0},
                                 {QStringLiteral("bh"), tp::FieldType::Integer, 0},     {QStringLiteral("p_id"), tp::FieldType::String, 20},
                                 {QStringLiteral("p_name"), tp::FieldType::String, 50}, {QStringLiteral("P_Unit"), tp::FieldType::String, 20},
                                 {QStringLiteral("bz"), tp::FieldType::String, 200}};
    if (sale) units.append({QStringLiteral("dj"), tp::FieldType::Currency, 0});
    tp::doc::declare(*ClientDataSet2, units);

    auto* v = new QVBoxLayout(this);
    auto* top = new QGridLayout;
    AdvEdit1 = box(this, "AdvEdit1", true);
    AdvEdit2 = box(this, "AdvEdit2", true);
    AdvEdit3 = box(this, "AdvEdit3", true);
    AdvEdit15 = box(this, "AdvEdit15", true);
    DateTimePicker1 = new QDateEdit(QDate::currentDate(), this);
    DateTimePicker1->setObjectName(QStringLiteral("DateTimePicker1"));
    DateTimePicker1->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    DateTimePicker1->setCalendarPopup(true);
    AdvComboBox1 = new QComboBox(this);
    AdvComboBox1->setObjectName(QStringLiteral("AdvComboBox1"));
    AdvComboBox2 = new QComboBox(this);
    AdvComboBox2->setObjectName(QStringLiteral("AdvComboBox2"));
    top->addWidget(new QLabel(QStringLiteral("客户名称："), this), 0, 0);
    top->addWidget(AdvEdit1, 0, 1);
    top->addWidget(new QLabel(QStringLiteral("联系电话："), this), 0, 2);
    top->addWidget(AdvEdit2, 0, 3);
    top->addWidget(new QLabel(QStringLiteral("联系人："), this), 0, 4);
    top->addWidget(AdvEdit3, 0, 5);
    top->addWidget(new QLabel(QStringLiteral("联系地址："), this), 1, 0);
    top->addWidget(AdvEdit15, 1, 1, 1, 5);
    top->addWidget(new QLabel(QStringLiteral("单据日期："), this), 2, 0);
    top->addWidget(DateTimePicker1, 2, 1);
    top->addWidget(new QLabel(sale ? QStringLiteral("销售仓库：") : QStringLiteral("还入仓库："), this), 2, 2);
    top->addWidget(AdvComboBox1, 2, 3);
    top->addWidget(new QLabel(QStringLiteral("经办人："), this), 2, 4);
    top->addWidget(AdvComboBox2, 2, 5);
    if (sale) {
        SpeedButton_jbr = new QToolButton(this);
        SpeedButton_jbr->setObjectName(QStringLiteral("SpeedButton_jbr"));
        SpeedButton_jbr->setText(QStringLiteral("+"));
        top->addWidget(SpeedButton_jbr, 2, 6);
        AdvComboBox3 = new QComboBox(this);
        AdvComboBox3->setObjectName(QStringLiteral("AdvComboBox3"));
        top->addWidget(new QLabel(QStringLiteral("付款方式："), this), 3, 0);
        top->addWidget(AdvComboBox3, 3, 1);
    }
    v->addLayout(top);

    auto* tools = new QHBoxLayout;
    SpeedButton_del = button(this, "SpeedButton_del", QStringLiteral("删除商品"));
    SpeedButton_scan = button(this, "SpeedButton_scan", QStringLiteral("扫描串号"));
    if (sale) {
        SpeedButton_edit = button(this, "SpeedButton_edit", QStringLiteral("修改商品"));
        tools->addWidget(SpeedButton_edit);
    }
    tools->addWidget(SpeedButton_del);
    tools->addWidget(SpeedButton_scan);
    tools->addStretch();
    v->addLayout(tools);

    DBGridEh1 = new DBGridEh(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    tp::doc::LineLayout layout;
    const struct {
        const char* field;
        const char* title;
        bool edit;
    } cols[] = {{"P_id", "商品编码", false}, {"p_name", "商品名称", false}, {"ys", "颜色", false}, {"ch", "串号", false},
                {"P_Unit", "单位", false},   {"dj", "单价", true},        {"sl", "数量", true},   {"zje", "总金额", false},
                {"PZ", "配置", false},       {"bz", "备注", true}};
    for (const auto& c : cols) {
        const QString f = QString::fromLatin1(c.field);
        if (!sale && (f == QLatin1String("dj") || f == QLatin1String("zje"))) continue;
        layout.columns.append({f, QString::fromUtf8(c.title), c.edit});
    }
    layout.labelColumn = QStringLiteral("P_id");
    layout.countColumn = QStringLiteral("p_name");
    layout.sumColumns = {QStringLiteral("sl")};
    if (sale) layout.sumColumns << QStringLiteral("zje");
    auto* lineEditor = m_editor = new tp::doc::LineEditor(DBGridEh1, ClientDataSet1, layout, this);
    lineEditor->cellTyped = [this](int row, const QString& field, const QVariant& v) {
        ClientDataSet1->setRecNo(row + 1);
        EditCell(field, v);
    };
    v->addWidget(DBGridEh1, 1);

    // the serial panel, hidden until "扫描串号"
    Panel_ch = new QWidget(this);
    Panel_ch->setObjectName(QStringLiteral("Panel_ch"));
    auto* pv = new QVBoxLayout(Panel_ch);
    PageControl_ch = new QTabWidget(Panel_ch);
    PageControl_ch->setObjectName(QStringLiteral("PageControl_ch"));
    DBGridEh2 = new DBGridEh(Panel_ch);
    DBGridEh2->setObjectName(QStringLiteral("DBGridEh2"));
    DBGridEh2->setDataSet(ClientDataSet2);
    DBGridEh2->addColumn(QStringLiteral("xz"), QStringLiteral("选择"));
    DBGridEh2->addColumn(QStringLiteral("ch"), QStringLiteral("串号"));
    DBGridEh2->addColumn(QStringLiteral("p_name"), QStringLiteral("商品名称"));
    DBGridEh2->addColumn(QStringLiteral("ys"), QStringLiteral("颜色"));
    DBGridEh2->addColumn(QStringLiteral("pz"), QStringLiteral("配置"));
    for (const char* f : {"ch", "p_name", "ys", "pz"}) DBGridEh2->dataModel()->setColumnReadOnly(QString::fromLatin1(f), true);
    Memo1 = new QPlainTextEdit(Panel_ch);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    PageControl_ch->addTab(DBGridEh2, QStringLiteral("选择串号"));
    PageControl_ch->addTab(Memo1, QStringLiteral("粘贴串号"));
    auto* pb = new QHBoxLayout;
    CheckBox_all = new QCheckBox(QStringLiteral("全选"), Panel_ch);
    CheckBox_all->setObjectName(QStringLiteral("CheckBox_all"));
    Button_ok = button(Panel_ch, "Button_ok", QStringLiteral("确定"));
    Button_cancel = button(Panel_ch, "Button_cancel", QStringLiteral("取消"));
    pb->addWidget(CheckBox_all);
    pb->addStretch();
    pb->addWidget(Button_ok);
    pb->addWidget(Button_cancel);
    pv->addWidget(PageControl_ch, 1);
    pv->addLayout(pb);
    Panel_ch->hide();
    v->addWidget(Panel_ch, 1);

    if (sale) {
        auto* am = new QHBoxLayout;
        auto* row = new tp::doc::AmountsRow(m_amounts,
                                            {QStringLiteral("应收金额："), QStringLiteral("实收金额："), QStringLiteral("优惠金额："),
                                             QStringLiteral("欠款金额：")},
                                            false, this, am);
        AdvEdit_ys = row->AdvEdit_ys;
        AdvEdit_ss = row->AdvEdit_ss;
        AdvEdit_yh = row->AdvEdit_yh;
        AdvEdit_qkje = row->AdvEdit_qkje;
        v->addLayout(am);
        QList<bool> credit; // the loan-to-sale takes the whole amount due as paid, whatever the method
        {
            const QSignalBlocker block(AdvComboBox3);
            U_Public::Load_Settlement(AdvComboBox3, credit, 1);
            AdvComboBox3->setCurrentIndex(
                AdvComboBox3->findText(U_Public::SysSetupIni().ReadString(QStringLiteral("F_jzxs"), QStringLiteral("AdvComboBox3"))));
        }
        connect(AdvComboBox3, &QComboBox::currentIndexChanged, this, [this] {
            U_Public::SysSetupIni().WriteString(QStringLiteral("F_jzxs"), QStringLiteral("AdvComboBox3"), AdvComboBox3->currentText());
        });
        connect(SpeedButton_jbr, &QToolButton::clicked, this, [this] { TDocumentForm::addEmployee(this, AdvComboBox2, true); });
        connect(SpeedButton_edit, &QPushButton::clicked, this, &TLoanEnd::EditLine);
        connect(ClientDataSet1, &ClientDataSet::afterPost, this, &TLoanEnd::refreshDue);
        connect(ClientDataSet1, &ClientDataSet::rowsRemoved, this, &TLoanEnd::refreshDue);
        connect(ClientDataSet1, &ClientDataSet::reset, this, &TLoanEnd::refreshDue);
    }

    auto* bottom = new QHBoxLayout;
    AdvEdit_bz = box(this, "AdvEdit_bz", false);
    Button_save = button(this, "Button_save", QStringLiteral("保存(F5)"));
    Button_exit = button(this, "Button_exit", QStringLiteral("退出(Esc)"));
    bottom->addWidget(new QLabel(QStringLiteral("备注："), this));
    bottom->addWidget(AdvEdit_bz, 1);
    bottom->addWidget(Button_save);
    bottom->addWidget(Button_exit);
    v->addLayout(bottom);

    // both grids edit in place (the tick column of the units too)
    DBGridEh1->setTag(1);
    DBGridEh2->setTag(1);
    U_Public::SetDBGrid(this);

    connect(SpeedButton_del, &QPushButton::clicked, this, &TLoanEnd::DeleteLine);
    connect(SpeedButton_scan, &QPushButton::clicked, this, [this] {
        PageControl_ch->setCurrentIndex(0);
        Panel_ch->show();
    });
    connect(Button_cancel, &QPushButton::clicked, Panel_ch, &QWidget::hide);
    connect(Button_ok, &QPushButton::clicked, this, &TLoanEnd::ConfirmSerials);
    connect(PageControl_ch, &QTabWidget::currentChanged, this, [this](int i) { CheckBox_all->setVisible(i == 0); });
    connect(CheckBox_all, &QCheckBox::toggled, this, [this](bool on) {
        ClientDataSet& u = *ClientDataSet2;
        u.DisableControls();
        for (u.First(); !u.Eof(); u.Next()) {
            u.Edit();
            u.FieldByName(QStringLiteral("xz")).setAsBoolean(on);
            u.Post();
        }
        u.EnableControls();
    });
    connect(Button_save, &QPushButton::clicked, this, [this] { Save(); });
    connect(Button_exit, &QPushButton::clicked, this, &QDialog::reject);
}

void TLoanEnd::refreshDue()
{
    // zje is money in this packet
    const QVariant sum = ClientDataSet1->Active() ? ClientDataSet1->Sum(QStringLiteral("zje")) : QVariant();
    const double v = sum.metaType() == QMetaType::fromType<Currency>() ? sum.value<Currency>().toDouble() : sum.toDouble();
    m_amounts.setDue(tp::doc::roundHalfEven4(v));
}

void TLoanEnd::appendLine(const ClientDataSet& row)
{
    auto f = [&row](const char* n) { return row.FieldByName(QString::fromLatin1(n)); };
    ClientDataSet& l = *ClientDataSet1;
    l.Append();
    l.FieldByName(QStringLiteral("P_id")).setAsString(f("p_id").AsString());
    l.FieldByName(QStringLiteral("p_name")).setAsString(f("p_name").AsString());
    l.FieldByName(QStringLiteral("P_Unit")).setAsString(f("P_Unit").AsString());
    l.FieldByName(QStringLiteral("ys")).setAsString(f("ys").AsString());
    l.FieldByName(QStringLiteral("ch")).setAsString(f("ch").AsString());
    const double sl = f("sl").AsFloat();
    l.FieldByName(QStringLiteral("sl")).setAsFloat(sl);
    l.FieldByName(QStringLiteral("bz")).setAsString(f("bz").AsString());
    l.FieldByName(QStringLiteral("PZ")).setAsString(f("pz").AsString());
    l.FieldByName(QStringLiteral("bh")).setAsInteger(f("bh").AsInteger());
    l.FieldByName(QStringLiteral("dzl")).setAsFloat(1);
    l.FieldByName(QStringLiteral("Kc_SP")).setAsInteger(0);
    if (m_sale) {
        const Currency dj = f("dj").AsCurrency();
        l.FieldByName(QStringLiteral("dj")).setAsCurrency(dj);
        l.FieldByName(QStringLiteral("zje")).setAsFloat(sl * dj.toDouble());
    }
    l.Post();
}

void TLoanEnd::ConfirmSerials()
{
    ClientDataSet& u = *ClientDataSet2;
    if (!Memo1->toPlainText().trimmed().isEmpty()) {
        for (QTextBlock b = Memo1->document()->begin(); b.isValid(); b = b.next()) {
            const QString ch = b.text().trimmed();
            if (ch.isEmpty()) continue;
            if (!u.Locate(QStringLiteral("ch"), ch)) {
                tp::Msg::Info(QStringLiteral("串号[") + ch + QStringLiteral("]不存在，请重新输入！"));
                PageControl_ch->setCurrentIndex(1);
                QTextCursor c(b);
                c.select(QTextCursor::LineUnderCursor);
                Memo1->setTextCursor(c);
                Memo1->setFocus();
                return;
            }
            u.Edit();
            u.FieldByName(QStringLiteral("xz")).setAsBoolean(true);
            u.Post();
        }
    }
    Panel_ch->hide();
    tp::BusyCursor busy;
    QStringList listed;
    ClientDataSet& l = *ClientDataSet1;
    for (l.First(); !l.Eof(); l.Next()) listed << l.FieldByName(QStringLiteral("ch")).AsString();
    l.DisableControls();
    for (u.First(); !u.Eof(); u.Next()) {
        if (!u.FieldByName(QStringLiteral("xz")).AsBoolean()) continue;
        const QString ch = u.FieldByName(QStringLiteral("ch")).AsString();
        if (listed.contains(ch)) continue;
        listed << ch;
        ClientDataSet one;
        tp::doc::declare(one, {{QStringLiteral("p_id"), tp::FieldType::String, 20},   {QStringLiteral("p_name"), tp::FieldType::String, 50},
                               {QStringLiteral("P_Unit"), tp::FieldType::String, 20}, {QStringLiteral("ys"), tp::FieldType::String, 20},
                               {QStringLiteral("ch"), tp::FieldType::String, 50},     {QStringLiteral("sl"), tp::FieldType::Float, 0},
                               {QStringLiteral("bz"), tp::FieldType::String, 200},    {QStringLiteral("pz"), tp::FieldType::String, 200},
                               {QStringLiteral("bh"), tp::FieldType::Integer, 0},     {QStringLiteral("dj"), tp::FieldType::Currency, 0}});
        one.Append();
        for (const char* f : {"p_id", "p_name", "P_Unit", "ys", "ch", "bz", "pz"})
            one.FieldByName(QString::fromLatin1(f)).setAsString(u.FieldByName(QString::fromLatin1(f)).AsString());
        one.FieldByName(QStringLiteral("sl")).setAsFloat(1);
        one.FieldByName(QStringLiteral("bh")).setAsInteger(u.FieldByName(QStringLiteral("bh")).AsInteger());
        if (m_sale) one.FieldByName(QStringLiteral("dj")).setAsCurrency(u.FieldByName(QStringLiteral("dj")).AsCurrency());
        one.Post();
        appendLine(one);
    }
    l.EnableControls();
}

void TLoanEnd::DeleteLine() { m_editor->deleteLine(); }

void TLoanEnd::EditCell(const QString& field, const QVariant& value)
{
    ClientDataSet& l = *ClientDataSet1;
    if (l.IsEmpty()) return;
    const QString f = field.toLower();
    l.Edit();
    if (f == QLatin1String("bz")) {
        l.FieldByName(QStringLiteral("bz")).setAsString(value.toString());
    } else if (f == QLatin1String("sl") || (m_sale && f == QLatin1String("dj"))) {
        const double typed = value.toString().trimmed().toDouble();
        if (f == QLatin1String("sl")) l.FieldByName(QStringLiteral("sl")).setAsFloat(typed);
        else l.FieldByName(QStringLiteral("dj")).setAsCurrency(Currency::fromDouble(typed));
        if (m_sale)
            l.FieldByName(QStringLiteral("zje")).setAsFloat(l.FieldByName(QStringLiteral("dj")).AsFloat() *
                                                            l.FieldByName(QStringLiteral("sl")).AsFloat());
    }
    l.Post();
}

void TLoanEnd::showEvent(QShowEvent* event)
{
    if (!m_sized) {
        tp::ui::applyOpeningSize(this, DBGridEh1, objectName());
        m_sized = true;
    }
    QDialog::showEvent(event);
}

void TLoanEnd::hideEvent(QHideEvent* event)
{
    if (m_sized) tp::ui::keepWindowSize(this, objectName());
    QDialog::hideEvent(event);
}

void TLoanEnd::EditLine()
{
    ClientDataSet& l = *ClientDataSet1;
    if (!m_sale || l.IsEmpty()) return;
    TF_XG_SL dlg(this);
    sales::fillLoanLineEditor(dlg, l, false);
    if (dlg.exec() != QDialog::Accepted) return;
    const double dj = dlg.AdvEdit2->value(), sl = dlg.AdvEdit3->value();
    l.Edit();
    l.FieldByName(QStringLiteral("dj")).setAsCurrency(Currency::fromDouble(dj));
    l.FieldByName(QStringLiteral("sl")).setAsFloat(sl);
    l.FieldByName(QStringLiteral("bz")).setAsString(dlg.AdvEdit5->text());
    l.FieldByName(QStringLiteral("zje")).setAsFloat(dj * sl);
    l.Post();
}

bool TLoanEnd::Save()
{
    auto fail = [](const QString& text, QWidget* focus) {
        tp::Msg::Info(text);
        if (focus && focus->isVisible()) focus->setFocus();
        return false;
    };
    if (ClientDataSet1->IsEmpty()) return fail(QStringLiteral("请选择商品信息！"), DBGridEh1);
    if (khid.isEmpty()) return fail(QStringLiteral("请选择客户！"), AdvEdit1);
    if (AdvComboBox1->currentIndex() < 0)
        return fail(m_sale ? QStringLiteral("请选择销售仓库！") : QStringLiteral("请选择还货仓库！"), AdvComboBox1);
    if (AdvComboBox2->currentIndex() < 0) return fail(QStringLiteral("请选择经办人！"), AdvComboBox2);
    if (m_sale && AdvComboBox3->currentIndex() < 0) return fail(QStringLiteral("请选择付款方式！"), AdvComboBox3);
    Button_save->setFocus();
    return SaveDJ();
}

void TLoanEnd::InsertData()
{
    tp::doc::LoanHeader h;
    h.partyId = khid;
    h.partyName = AdvEdit1->text();
    h.date = DateTimePicker1->date();
    h.withTime = !m_sale;
    h.warehouse = AdvComboBox1->currentText();
    h.handler = AdvComboBox2->currentText();
    h.remark = AdvEdit_bz->text();
    if (m_sale) {
        h.settlement = AdvComboBox3->currentText();
        h.due = m_amounts.due();
        h.paid = m_amounts.paid();
        h.discount = m_amounts.discount();
    }
    h.clientKey = m_road.key();
    tp::doc::buildLoanHeader(h, *header, *ClientDataSet1);
}

bool TLoanEnd::SaveDJ()
{
    const auto method = m_sale ? &TServerMethods1Client::Save_JzXs : &TServerMethods1Client::Update_Khhh;
    return m_road.post(
        [this, method](TServerMethods1Client& s, QString& djid) {
            InsertData();
            return U_Public::Send(s, method, djid, ClientDataSet1->Data(), header->Data());
        },
        false, {ClientDataSet1});
}

void TLoanEnd::reject()
{
    const QString question = m_sale ? QStringLiteral("有商品正在借货转销售是否确认要退出?") : QStringLiteral("有商品正在还货是否确认要退出?");
    if (tp::doc::mayDropSheet(tp::doc::holdsLines(*ClientDataSet1), question)) QDialog::reject();
}

void TLoanEnd::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F5 && event->modifiers() == Qt::NoModifier) {
        Button_save->click();
        return;
    }
    QDialog::keyPressEvent(event);
}
