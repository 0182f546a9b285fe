/*
 * Enters or changes one expense or other-income record, with MoneyKind supplying the texts and
 * codes in which the two differ. The constructor builds the boxes, fills them from the lookups and
 * then restores the remembered choices; an opener may afterwards overwrite them and set Tag for a
 * change. save() checks the amount and then the three choices, and hands the posting road a call
 * that packs the boxes' values with packet(). Once the road has posted, its afterPosting hook
 * accepts the dialog.
 */
#include "MoneyRecordDialog.h"

#include "MoneyDialogs.h"

#include "client_shell/FormNames.h"
#include "client_shell/FormRegistry.h"
#include "client_shell/widgets/MoneyEntry.h"
#include "client_shell/U_Public_Lookups.h"
#include "client_shell/U_Public_Session.h"
#include "client_shell/U_Public_Setup.h"

#include "protocol/Currency.h"
#include "server_access/ClientDataSet.h"
#include "server_access/MsgService.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

const MoneyKind& MoneyKind::expense()
{
    // One shared object for the whole run: the dialog and the registered makers keep references to
    // it. The initialisers must stand in the member order of MoneyKind, and a member left out here
    // would silently become empty or 0.
    static const MoneyKind k{.zt = 0,
                             .nameKind = QStringLiteral("费用"),
                             .form = QStringLiteral("F_Money_OutAdd"),
                             .caption = QStringLiteral("添加支出费用"),
                             .changeCaption = QStringLiteral("修改费用支出"),
                             .group = QStringLiteral("支出费用"),
                             .nameLabel = QStringLiteral("费用名称："),
                             .amountLabel = QStringLiteral("付款金额："),
                             .settlementLabel = QStringLiteral("付款方式："),
                             .noName = QStringLiteral("费用名称不能为空，请选择！"),
                             .noSettlement = QStringLiteral("付款方式不能为空，请选择！"),
                             .setupCaption = QString(),
                             .listForm = QStringLiteral("F_Money_Out"),
                             .listCaption = QStringLiteral("费用支出"),
                             .add = QStringLiteral("添加支出"),
                             .change = QStringLiteral("修改支出"),
                             .remove = QStringLiteral("删除支出"),
                             .summaryPage = QStringLiteral("费用汇总"),
                             .detailPage = QStringLiteral("费用明细"),
                             .nameTitle = QStringLiteral("费用名称"),
                             .amountTitle = QStringLiteral("付款金额"),
                             .settlementTitle = QStringLiteral("付款方式"),
                             .status = QStringLiteral("  F2-添加支出 F3-导出 F4-打印 Esc-退出"),
                             .changeRight = 5,
                             .deleteRight = 6,
                             .deleteQuestion = QStringLiteral("是否要删除该费用支出记录?"),
                             .logName = QStringLiteral("删除费用支出:[费用名称"),
                             .logAmount = QStringLiteral("];[付款金额")};
    return k;
}

const MoneyKind& MoneyKind::income()
{
    // The rights items differ from those of expense() (7 and 8 against 5 and 6), so changing and
    // deleting income can be granted apart from expenses. The filled setupCaption makes
    // setUpNames() retitle the list.
    static const MoneyKind k{.zt = 1,
                             .nameKind = QStringLiteral("收入"),
                             .form = QStringLiteral("F_Money_InAdd"),
                             .caption = QStringLiteral("添加其它收入"),
                             .changeCaption = QStringLiteral("修改其它收入"),
                             .group = QStringLiteral("其它收入"),
                             .nameLabel = QStringLiteral("收入名称："),
                             .amountLabel = QStringLiteral("收款金额："),
                             .settlementLabel = QStringLiteral("收款方式："),
                             .noName = QStringLiteral("收入名称不能为空，请选择！"),
                             .noSettlement = QStringLiteral("收款方式不能为空，请选择！"),
                             .setupCaption = QStringLiteral("收入设置"),
                             .listForm = QStringLiteral("F_Money_In"),
                             .listCaption = QStringLiteral("其它收入"),
                             .add = QStringLiteral("添加收入"),
                             .change = QStringLiteral("修改收入"),
                             .remove = QStringLiteral("删除收入"),
                             .summaryPage = QStringLiteral("收入汇总"),
                             .detailPage = QStringLiteral("收入明细"),
                             .nameTitle = QStringLiteral("收入名称"),
                             .amountTitle = QStringLiteral("收款金额"),
                             .settlementTitle = QStringLiteral("收款方式"),
                             .status = QStringLiteral("  F2-添加收入 F3-导出 F4-打印 Esc-退出"),
                             .changeRight = 7,
                             .deleteRight = 8,
                             .deleteQuestion = QStringLiteral("是否要删除该其它收入记录?"),
                             .logName = QStringLiteral("删除费用收入:[收入名称"),
                             .logAmount = QStringLiteral("];[收入金额")};
    return k;
}

TMoneyRecordDialog::TMoneyRecordDialog(const MoneyKind& kind, QWidget* parent) : QDialog(parent), m_kind(kind)
{
    setObjectName(kind.form);
    setWindowTitle(kind.caption);
    m_road.refusalPrefix = U_Public::ServerPrefix;
    // one record per opening: the dialog ends with its posting
    m_road.afterPosting = [this](const QString&) { accept(); };
    // Has to come first: the loads below work on the boxes it creates.
    build();

    U_Public::Load_FyZc(AdvComboBox1, kind.zt);
    U_Public::Load_Ygxx(AdvComboBox2, 0);
    QList<bool> credit;
    U_Public::Load_Settlement(AdvComboBox3, credit, -1);
    DateTimePicker1->setDate(QDate::currentDate());
    // Comes after the loads, because a remembered text can only be selected once it is listed.
    // Each box is kept under its own object name, so renaming one of the three in build() would
    // lose its saved choice.
    for (QComboBox* box : {AdvComboBox1, AdvComboBox2, AdvComboBox3}) fin::rememberPicks(box, kind.form);
}

void TMoneyRecordDialog::build()
{
    auto* v = new QVBoxLayout(this);
    GroupBox1 = new QGroupBox(m_kind.group, this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    auto* g = new QGridLayout(GroupBox1);

    AdvComboBox1 = fin::dropDownList(GroupBox1, "AdvComboBox1");
    SpeedButton1 = new QToolButton(GroupBox1);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setText(QStringLiteral("..."));
    FormRegistry::bindEnabled(SpeedButton1, tp::forms::TF_Set_Fy_Sr);
    connect(SpeedButton1, &QToolButton::clicked, this, &TMoneyRecordDialog::setUpNames);
    AdvEdit1 = new QLineEdit(QStringLiteral("0.00"), GroupBox1);
    AdvEdit1->setObjectName(QStringLiteral("AdvEdit1"));
    AdvComboBox2 = fin::dropDownList(GroupBox1, "AdvComboBox2");
    AdvComboBox3 = fin::dropDownList(GroupBox1, "AdvComboBox3");
    DateTimePicker1 = new QDateEdit(GroupBox1);
    DateTimePicker1->setObjectName(QStringLiteral("DateTimePicker1"));
    DateTimePicker1->setCalendarPopup(true);
    DateTimePicker1->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    AdvEdit2 = new QLineEdit(GroupBox1);
    AdvEdit2->setObjectName(QStringLiteral("AdvEdit2"));
    // Matches the 100 characters that packet() defines for bz.
    AdvEdit2->setMaxLength(100);

    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(AdvComboBox1, 1);
    nameRow->addWidget(SpeedButton1);
    g->addWidget(new QLabel(m_kind.nameLabel, GroupBox1), 0, 0);
    g->addLayout(nameRow, 0, 1);
    g->addWidget(new QLabel(m_kind.amountLabel, GroupBox1), 1, 0);
    g->addWidget(AdvEdit1, 1, 1);
    g->addWidget(new QLabel(QStringLiteral("经办人："), GroupBox1), 2, 0);
    g->addWidget(AdvComboBox2, 2, 1);
    g->addWidget(new QLabel(m_kind.settlementLabel, GroupBox1), 3, 0);
    g->addWidget(AdvComboBox3, 3, 1);
    g->addWidget(new QLabel(QStringLiteral("日    期："), GroupBox1), 4, 0);
    g->addWidget(DateTimePicker1, 4, 1);
    g->addWidget(new QLabel(QStringLiteral("备注信息："), GroupBox1), 5, 0);
    g->addWidget(AdvEdit2, 5, 1);
    v->addWidget(GroupBox1);

    auto* buttons = new QHBoxLayout;
    Button1 = new QPushButton(QStringLiteral("保存"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2 = new QPushButton(QStringLiteral("退出"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    // Enter follows the chain below, it does not press a default button
    for (QPushButton* b : {Button1, Button2}) b->setAutoDefault(false);
    connect(Button1, &QPushButton::clicked, this, &TMoneyRecordDialog::save);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addStretch(1);
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    v->addLayout(buttons);

    // the amount box's keys and its Enter are the money boxes' filter
    tp::installMoneyEntry(AdvEdit1, AdvComboBox2);
    // The chain follows the order of this list and not of the grid: Enter in AdvComboBox3 goes to
    // AdvEdit2 and passes over DateTimePicker1. From AdvEdit2 it focuses Button1, and a further
    // Enter there saves. Its parent, the dialog, deletes the filter.
    new fin::EnterChain({AdvComboBox1, AdvEdit1, AdvComboBox2, AdvComboBox3, AdvEdit2}, Button1, this);
}

void TMoneyRecordDialog::setUpNames()
{
    // Kept as text, since the reload can put the same name at another index.
    const QString kept = AdvComboBox1->currentText();
    // The form is registered as modal, and the reload below counts on that: it is meant to run
    // once the user has finished with the names.
    FormRegistry::open(tp::forms::TF_Set_Fy_Sr, [this](QWidget* list) {
        // the list reads the names of the kind it is given
        list->setProperty("zt", m_kind.nameKind);
        if (!m_kind.setupCaption.isEmpty()) list->setWindowTitle(m_kind.setupCaption);
    });
    U_Public::Load_FyZc(AdvComboBox1, m_kind.zt);
    // A name deleted or renamed in the meantime gives -1 and a blank box, which save() then
    // refuses with noName. Selecting by code does not touch the remembered choice.
    AdvComboBox1->setCurrentIndex(AdvComboBox1->findText(kept));
}

// ---- saving ----

tp::OleVariant TMoneyRecordDialog::packet() const
{
    using FT = tp::FieldType;
    tp::ClientDataSet cds(QStringLiteral("CDS"));
    // The row is built afresh from the boxes on each call, so nothing is left over from an earlier
    // attempt.
    fin::newPacketRow(cds, {{"add", FT::Integer, 0},           {"mc", FT::String, 50},         {"je", FT::Currency, 0},
                            {"rq", FT::String, 20},            {"Personnel_Name", FT::String, 20}, {"Settlement", FT::String, 20},
                            {"bz", FT::String, 100},           {"zt", FT::Integer, 0},         {"U_Name", FT::String, 20},
                            {"dqje", FT::Currency, 0},         {"Chain_name", FT::String, 100}, {"id", FT::Integer, 0}});
    auto field = [&cds](const char* name) { return cds.FieldByName(QString::fromLatin1(name)); };
    // 0 stands for a new record and 1 for a change, the reverse of what the name suggests: Tag 37
    // sends add=1 with id=37, Tag 0 sends add=0 with id=0.
    field("add").setAsInteger(m_tag != 0 ? 1 : 0);
    field("mc").setAsString(AdvComboBox1->currentText());
    // save() screens the text with holdsAmount before it gets here; text that still did not parse
    // would go out as zero.
    field("je").setAsCurrency(tp::Currency::parse(AdvEdit1->text().trimmed()).value_or(tp::Currency()));
    field("rq").setAsString(DateTimePicker1->date().toString(QStringLiteral("yyyy-MM-dd")));
    field("Personnel_Name").setAsString(AdvComboBox2->currentText());
    field("Settlement").setAsString(AdvComboBox3->currentText());
    field("bz").setAsString(AdvEdit2->text());
    field("zt").setAsInteger(m_kind.zt);
    field("U_Name").setAsString(U_Public::U_Name);
    field("Chain_name").setAsString(U_Public::Chain_Name);
    field("id").setAsInteger(m_tag);
    // The road's key and not a new one, so that a repeated save from this dialog counts as the
    // same record.
    field("Client_Key").setAsString(m_road.key());
    cds.Post();
    return cds.Data();
}

bool TMoneyRecordDialog::save()
{
    // Empty counts as zero and is filled in before the check below, so a blank amount is stored as
    // 0 while a lone minus sign is refused.
    if (AdvEdit1->text().trimmed().isEmpty()) AdvEdit1->setText(QStringLiteral("0"));
    // a box left with a lone "-" holds no amount: it is not booked as 0
    if (!tp::holdsAmount(AdvEdit1)) {
        tp::Msg::Info(QStringLiteral("请输入正确的金额！"));
        AdvEdit1->setFocus();
        return false;
    }
    // Checked in the order listed: with both name and handler empty, only the noName message shows
    // and the focus goes to AdvComboBox1.
    if (!fin::allChosen({{AdvComboBox1, m_kind.noName},
                         {AdvComboBox2, QStringLiteral("经办人不能为空，请选择！")},
                         {AdvComboBox3, m_kind.noSettlement}}))
        return false;
    // packet() runs inside the call, so it reads the boxes and the road's key at the time of
    // sending. The result is the road's own: true goes with the dialog being accepted, and after
    // false the boxes keep their values for another try.
    return m_road.post([this](TServerMethods1Client& server, QString&) {
        return U_Public::Send(server, &TServerMethods1Client::Update_Money_FyZc, packet());
    }, false);
}
