/*
 * Maintains the member types through an edit dialog, a list widget with the add, change and delete
 * commands, and a docked form that puts buttons around that list. A command opens the dialog or
 * calls the server, and the list is brought up to date only after the server has accepted the
 * change. The list then emits a signal with the type's name, so that a host can follow. The
 * dialog's Tag decides between adding (0) and changing (the type's id), and must be set before
 * save runs.
 */
#include "MemberTypes.h"

#include "MemberCommon.h"

#include "client_shell/widgets/DBGridEh.h"
#include "client_shell/widgets/DecimalEdit.h"
#include "client_shell/widgets/WidgetHelpers.h"
#include "server_access/MsgService.h"
#include "server_access/ServerCall.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

using tp::ui::named;

// ---- TF_M_TypeBasic ----------------------------------------------------------------------------

TF_M_TypeBasic::TF_M_TypeBasic(QWidget* parent) : QDialog(parent)
{
    // The presets describe a new type: rate 1 and zeros elsewhere. changeType overwrites them with
    // the stored values before it shows the dialog.
    setObjectName(QStringLiteral("F_M_TypeBasic"));
    setWindowTitle(QStringLiteral("添加会员类型"));
    auto* v = new QVBoxLayout(this);
    auto* group = named(new QGroupBox(QStringLiteral("会员类型"), this), "GroupBox1");
    auto* g = new QGridLayout(group);
    AdvEdit1 = named(new QLineEdit(group), "AdvEdit1");
    AdvEdit1->setMaxLength(50);
    AdvEdit2 = named(new DecimalEdit(2, group), "AdvEdit2");
    AdvEdit2->setValue(1);
    AdvEdit4 = named(new DecimalEdit(2, group), "AdvEdit4");
    AdvEdit5 = named(new DecimalEdit(2, group), "AdvEdit5");
    AdvEdit4->setValue(0);
    AdvEdit5->setValue(0);
    AdvEdit3 = named(new DecimalEdit(2, group), "AdvEdit3");
    AdvEdit3->setValue(0);

    g->addWidget(tp::ui::caption(QStringLiteral("类型名称："), group), 0, 0);
    g->addWidget(AdvEdit1, 0, 1, 1, 3);
    g->addWidget(tp::ui::caption(QStringLiteral("折 扣 率："), group), 1, 0);
    g->addWidget(AdvEdit2, 1, 1, 1, 3);
    g->addWidget(tp::ui::caption(QStringLiteral("升级区间："), group), 2, 0);
    auto* band = new QHBoxLayout;
    band->addWidget(AdvEdit4);
    band->addWidget(new QLabel(QStringLiteral("至"), group));
    band->addWidget(AdvEdit5);
    band->addWidget(new QLabel(QStringLiteral("元"), group));
    g->addLayout(band, 2, 1, 1, 3);
    auto* points = new QHBoxLayout;
    points->addWidget(new QLabel(QStringLiteral("该类型会员消费"), group));
    points->addWidget(AdvEdit3);
    points->addWidget(new QLabel(QStringLiteral("元积一分"), group));
    g->addLayout(points, 3, 0, 1, 4);
    auto* note = named(new QLabel(QStringLiteral("升级区间是会员的消费金额达到该区间时自动\r\n升级为该类型，在会员信息中必须选中“该会员\r\n"
                                                 "根据消费金额自动升级”选项。"),
                                  group),
                       "Label6");
    g->addWidget(note, 4, 0, 1, 4);
    v->addWidget(group);

    auto* buttons = new QHBoxLayout;
    Button1 = tp::ui::button(this, "Button1", QStringLiteral("保存"));
    Button2 = tp::ui::button(this, "Button2", QStringLiteral("退出"));
    connect(Button1, &QPushButton::clicked, this, &TF_M_TypeBasic::save);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addStretch(1);
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    v->addLayout(buttons);
    // Enter follows the boxes as they stand on screen, so AdvEdit3 comes after AdvEdit4 and
    // AdvEdit5 despite its number.
    members::installEnterChain(this, {AdvEdit1, AdvEdit2, AdvEdit4, AdvEdit5, AdvEdit3, Button1});
}

// Builds the one-record data set that Update_hylx takes. The band text is passed in because save
// composes it; the numeric ends travel beside it, sx as the lower and xx as the upper.
tp::OleVariant TF_M_TypeBasic::packet(const QString& band) const
{
    using FT = tp::FieldType;
    tp::ClientDataSet cds(QStringLiteral("CDS"));
    members::beginPacket(cds, {{"id", FT::String, 20},
                               {"M_T_Name", FT::String, 50},
                               {"Dzl", FT::Float, 0},
                               {"M_T_Jf", FT::Float, 0},
                               {"sx", FT::Float, 0},
                               {"xx", FT::Float, 0},
                               {"sjbz", FT::String, 100}});
    // The id travels as text, and is "0" for a new type.
    cds.FieldByName(QStringLiteral("id")).setAsString(QString::number(Tag));
    cds.FieldByName(QStringLiteral("M_T_Name")).setAsString(AdvEdit1->text().trimmed());
    cds.FieldByName(QStringLiteral("Dzl")).setAsFloat(AdvEdit2->value());
    cds.FieldByName(QStringLiteral("M_T_Jf")).setAsFloat(AdvEdit3->value());
    cds.FieldByName(QStringLiteral("sx")).setAsFloat(AdvEdit4->value());
    cds.FieldByName(QStringLiteral("xx")).setAsFloat(AdvEdit5->value());
    cds.FieldByName(QStringLiteral("sjbz")).setAsString(band);
    // The record has to be posted before Data is taken, or the values set above would still be a
    // pending edit.
    cds.Post();
    return cds.Data();
}

// Checks the boxes in order and stops at the first failure, leaving the dialog open with its
// input. After the checks it sends the packet, and closes the dialog only when the server call
// succeeds.
bool TF_M_TypeBasic::save()
{
    // Runs first because the checks read the values and the band text below reads the displayed
    // text; both should see the boxes in the same state.
    for (DecimalEdit* e : {AdvEdit2, AdvEdit3, AdvEdit4, AdvEdit5}) e->normalise();
    // Returns false so that a failed check can report, move the focus and leave save in one
    // statement.
    auto refuse = [](const QString& text, QWidget* focus) {
        tp::Msg::Info(text);
        focus->setFocus();
        return false;
    };
    if (AdvEdit1->text().trimmed().isEmpty()) return refuse(QStringLiteral("会员类型不能为空！"), AdvEdit1);
    const double rate = AdvEdit2->value();
    // Both ends of the range pass: 0, 0.85 and 1 are accepted, 1.5 is refused.
    if (rate > 1 || rate < 0) return refuse(QStringLiteral("折扣率应该大于0小于1，请重新输入！"), AdvEdit2);
    // Equal ends pass, which the preset 0 and 0 needs.
    if (AdvEdit5->value() < AdvEdit4->value())
        return refuse(QStringLiteral("升级区间上限不能大于下限，请重新输入！"), AdvEdit4);
    // The band is stored as readable text too, which the list shows in its sjbz column. Ends of
    // 1000 and 5000 give a sentence with both box texts; 0 and 0 give "无". One end other than 0 is
    // enough for the sentence.
    const QString band = AdvEdit4->value() != 0 || AdvEdit5->value() != 0
                             ? QStringLiteral("升级区间为：") + AdvEdit4->text() + QStringLiteral("元至") + AdvEdit5->text() +
                                   QStringLiteral("元")
                             : QStringLiteral("无");
    // The last argument tells the server what to do: 1 changes the type whose id is in the packet,
    // 0 adds one.
    const bool saved = U_Public::ServerCall(U_Public::ServerPrefix, [&](TServerMethods1Client& s) {
        return U_Public::Send(s, &TServerMethods1Client::Update_hylx, packet(band), Tag != 0 ? 1 : 0);
    });
    if (saved) accept();
    return saved;
}

// ---- TMemberTypeList ---------------------------------------------------------------------------

TMemberTypeList::TMemberTypeList(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("MemberTypeList"));
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    DBGridEh3 = named(new DBGridEh(this), "DBGridEh3");
    DBGridEh3->setDataSet(&CDS_Hylx);
    DBGridEh3->setColumns({{QStringLiteral("M_T_Name"), QStringLiteral("会员类型名称"), 120, FooterValueType::StaticText,
                            QStringLiteral("记录数：")},
                           {QStringLiteral("Dzl"), QStringLiteral("折扣率"), 70},
                           {QStringLiteral("M_T_Jf"), QStringLiteral("多少元积一分"), 90},
                           {QStringLiteral("sjbz"), QStringLiteral("升级区间"), 220}});
    v->addWidget(DBGridEh3);
    connect(DBGridEh3, &QAbstractItemView::doubleClicked, this, [this] { changeType(); });
}

// Emits reloaded only when the select succeeded. The select takes all columns because changeType
// also needs id, sx and xx, which the grid does not show.
bool TMemberTypeList::reload()
{
    if (!U_Public::Select_SQL(QStringLiteral("select * from Member_Type order by id"), CDS_Hylx)) return false;
    emit reloaded();
    return true;
}

void TMemberTypeList::addType()
{
    if (!mayRun()) return;
    // The busy cursor covers building the dialog only; it is restored before exec so that the user
    // does not type under it.
    tp::BusyCursor busy;
    TF_M_TypeBasic d(this);
    busy.restore();
    if (d.exec() != QDialog::Accepted) return;
    const QString name = d.AdvEdit1->text().trimmed();
    reload();
    // The rows come in id order, so the last one is the type with the highest id, where a newly
    // added type is expected.
    CDS_Hylx.Last();
    emit typeAdded(name);
}

// Fills the dialog from the current row and saves it as a change. Reached from a double click as
// well as from a host's button, so it must itself check the permission and that a row is current.
void TMemberTypeList::changeType()
{
    if (!mayRun() || CDS_Hylx.IsEmpty() || CDS_Hylx.RecNo() < 1) return;
    TF_M_TypeBasic d(this);
    d.setWindowTitle(QStringLiteral("修改会员类型"));
    auto f = [this](const char* n) { return CDS_Hylx.FieldByName(QString::fromLatin1(n)); };
    d.AdvEdit1->setText(f("M_T_Name").AsString());
    d.AdvEdit2->setValue(f("Dzl").AsFloat());
    d.AdvEdit3->setValue(f("M_T_Jf").AsFloat());
    d.AdvEdit4->setValue(f("sx").AsFloat());
    d.AdvEdit5->setValue(f("xx").AsFloat());
    // The old name is kept apart from the box, which the user may edit, so that typeChanged can
    // report both names.
    d.M_T_Name = f("M_T_Name").AsString();
    // A Tag other than 0 is what turns save into a change; left at 0, the same dialog would add a
    // second type.
    d.Tag = f("id").AsInteger();
    // Read before reload, which replaces the rows and with them the current position.
    const int row = CDS_Hylx.RecNo();
    if (d.exec() != QDialog::Accepted) return;
    const QString newName = d.AdvEdit1->text().trimmed();
    reload();
    // the same row number, whatever order the rows come back in
    if (!CDS_Hylx.IsEmpty()) CDS_Hylx.setRecNo(qMin(row, CDS_Hylx.RecordCount()));
    emit typeChanged(d.M_T_Name, newName);
}

void TMemberTypeList::deleteType()
{
    if (!mayRun() || CDS_Hylx.IsEmpty() || CDS_Hylx.RecNo() < 1) return;
    if (!tp::Msg::Question(QStringLiteral("是否要删除该会员类型?"))) return;
    // Both values are copied while the row is still current; after Delete the cursor stands on
    // another row or on none.
    const QString id = CDS_Hylx.FieldByName(QStringLiteral("id")).AsString();
    const QString name = CDS_Hylx.FieldByName(QStringLiteral("M_T_Name")).AsString();
    // The server goes first: if it refuses, the row stays in the list. On success the local row is
    // removed without a reload, so reloaded is not emitted here.
    if (!U_Public::ServerCall(&TServerMethods1Client::Delete_hylx, id)) return;
    CDS_Hylx.Delete();
    emit typeDeleted(name);
}

// ---- TF_member_hylx ----------------------------------------------------------------------------

TF_member_hylx::TF_member_hylx(QWidget* parent) : TDockForm(parent)
{
    setObjectName(QStringLiteral("F_member_hylx"));
    setWindowTitle(QStringLiteral("会员类型设置"));
    auto* v = new QVBoxLayout(this);
    auto* bar = named(new QToolBar(this), "ToolBar1");
    auto tool = [&](const char* name, const QString& text, const QString& hint) {
        auto* b = named(new QToolButton(bar), name);
        b->setText(text);
        b->setToolTip(hint);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        bar->addWidget(b);
        return b;
    };
    ToolButton1 = tool("ToolButton1", QStringLiteral("添加"), QStringLiteral("添加会员类型(F2)"));
    ToolButton2 = tool("ToolButton2", QStringLiteral("修改"), QStringLiteral("修改会员类型(F3)"));
    ToolButton3 = tool("ToolButton3", QStringLiteral("删除"), QStringLiteral("删除会员类型(F4)"));
    ToolButton4 = tool("ToolButton4", QStringLiteral("退出"), QStringLiteral("退出(Esc)"));
    v->addWidget(bar);
    List = new TMemberTypeList(this);
    v->addWidget(List);
    connect(ToolButton1, &QToolButton::clicked, List, &TMemberTypeList::addType);
    connect(ToolButton2, &QToolButton::clicked, List, &TMemberTypeList::changeType);
    connect(ToolButton3, &QToolButton::clicked, List, &TMemberTypeList::deleteType);
    connect(ToolButton4, &QToolButton::clicked, this, &QWidget::close);
    // The grid layout is restored after List exists, since the grid belongs to it, and before the
    // rows are loaded.
    U_Public::SetDBGrid(this);
    U_Public::RestoreGridLayouts(this);
    List->reload();
}

// The qualifier is needed: inside the class the bare name finds this method, not the function in
// U_Public.
void TF_member_hylx::SaveGridLayouts() { U_Public::SaveGridLayouts(this); }
