#include "TF_Wx_PgAdd.h"

#include "OrderPanels.h"

#include "client_shell/DBGridEh.h"
#include "client_shell/U_Public_Lookups.h"
#include "client_shell/U_Public_Session.h"
#include "protocol/Currency.h"
#include "server_access/ClientDataSet.h"
#include "server_access/MsgService.h"
#include "server_access/U_Public_Net.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

TF_Wx_PgAdd::TF_Wx_PgAdd(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Wx_PgAdd"));
    setWindowTitle(QStringLiteral("添加维修派工"));
    m_road.refusalPrefix = U_Public::PostingPrefix;
    auto* v = new QVBoxLayout(this);
    Panels = new TOrderPanels(TOrderPanels::Wording::Handset, this);
    v->addWidget(Panels);
    auto* pg = new QGroupBox(QStringLiteral("维修派工"), this);
    auto* pv = new QVBoxLayout(pg);
    auto* g = new QGridLayout;
    DateTimePicker_Pgrq = new QDateEdit(QDate::currentDate(), pg);
    DateTimePicker_Pgrq->setObjectName(QStringLiteral("DateTimePicker_Pgrq"));
    DateTimePicker_Pgrq->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    DateTimePicker_Pgrq->setCalendarPopup(true);
    AdvComboBox_Pgyg = new QComboBox(pg);
    AdvComboBox_Pgyg->setObjectName(QStringLiteral("AdvComboBox_Pgyg"));
    U_Public::Load_Ygxx(AdvComboBox_Pgyg, 0);
    AdvComboBox_Pgyg->setCurrentIndex(AdvComboBox_Pgyg->findText(U_Public::U_Name));
    AdvEdit_Pgbz = new QLineEdit(pg);
    AdvEdit_Pgbz->setObjectName(QStringLiteral("AdvEdit_Pgbz"));
    g->addWidget(new QLabel(QStringLiteral("派工日期："), pg), 0, 0);
    g->addWidget(DateTimePicker_Pgrq, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("维修员工："), pg), 0, 2);
    g->addWidget(AdvComboBox_Pgyg, 0, 3);
    g->addWidget(new QLabel(QStringLiteral("备注信息："), pg), 1, 0);
    g->addWidget(AdvEdit_Pgbz, 1, 1, 1, 3);
    pv->addLayout(g);

    using FT = tp::FieldType;
    CDS_Gj = new tp::ClientDataSet(QStringLiteral("CDS_Gj"), this);
    for (const auto& [n, t, s] : std::initializer_list<std::tuple<const char*, FT, int>>{
             {"Wxxm_ID", FT::String, 20}, {"Wxxm_Mc", FT::String, 100}, {"Wxxm_Cb", FT::Currency, 0}, {"Wxxm_dj", FT::Currency, 0}, {"bz", FT::String, 100}})
        CDS_Gj->addFieldDef(QString::fromLatin1(n), t, s);
    CDS_Gj->CreateDataSet();
    Cds_Pj = new tp::ClientDataSet(QStringLiteral("Cds_Pj"), this);
    // the parts issue line packet; the serial as long as the movements keep it
    for (const auto& [n, t, s] : std::initializer_list<std::tuple<const char*, FT, int>>{
             {"P_ID", FT::String, 20}, {"p_Name", FT::String, 100}, {"P_Brand", FT::String, 50}, {"P_Unit", FT::String, 20}, {"dj", FT::Currency, 0},
             {"sl", FT::Float, 0}, {"zje", FT::Currency, 0}, {"bz", FT::String, 100}, {"Kc_SP", FT::Integer, 0}, {"ckmc", FT::String, 50},
             {"ch", FT::String, 50}, {"dzl", FT::Float, 0}, {"ys", FT::String, 20}})
        Cds_Pj->addFieldDef(QString::fromLatin1(n), t, s);
    Cds_Pj->CreateDataSet();
    auto* tabs = new QTabWidget(pg);
    tabs->setObjectName(QStringLiteral("PageControl1"));
    using F = FooterValueType;
    using K = ColumnKind;
    DBGridEh_Gj = new DBGridEh(tabs);
    DBGridEh_Gj->setObjectName(QStringLiteral("DBGridEh_Gj"));
    DBGridEh_Gj->setDataSet(CDS_Gj);
    DBGridEh_Gj->setColumns({{"Wxxm_ID", "维修编号", 0, F::StaticText, "记录数："}, {"Wxxm_Mc", "维修名称", 0, F::Count},
                             {"Wxxm_Cb", "维修成本", 0, F::Sum, {}, K::Money}, {"Wxxm_dj", "维修金额", 0, F::Sum, {}, K::Money}, {"bz", "备注"}});
    DBGridEh_Pj = new DBGridEh(tabs);
    DBGridEh_Pj->setObjectName(QStringLiteral("DBGridEh_Pj"));
    DBGridEh_Pj->setDataSet(Cds_Pj);
    DBGridEh_Pj->setColumns({{"P_ID", "配件编号", 0, F::StaticText, "记录数："}, {"p_Name", "配件名称", 0, F::Count}, {"P_Unit", "单位"},
                             {"P_Brand", "规格型号"}, {"dj", "单价", 0, F::None, {}, K::Money}, {"sl", "数量", 0, F::Sum},
                             {"zje", "总金额", 0, F::Sum, {}, K::Money}, {"bz", "备注"}});
    for (DBGridEh* grid : {DBGridEh_Gj, DBGridEh_Pj}) {
        grid->setReadOnly(true);
        grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    }
    tabs->addTab(DBGridEh_Gj, QStringLiteral("维修项目"));
    tabs->addTab(DBGridEh_Pj, QStringLiteral("更换配件"));
    pv->addWidget(tabs, 1);
    auto* totals = new QHBoxLayout;
    Label_Xmhj = new QLabel(QStringLiteral("0.00"), pg);
    Label_Xmhj->setObjectName(QStringLiteral("Label_Xmhj"));
    Label_Pjhj = new QLabel(QStringLiteral("0.00"), pg);
    Label_Pjhj->setObjectName(QStringLiteral("Label_Pjhj"));
    Label_Hj = new QLabel(QStringLiteral("0.00"), pg);
    Label_Hj->setObjectName(QStringLiteral("Label_Hj"));
    for (const auto& [caption, label] : {std::pair{"维修项目合计：", Label_Xmhj}, std::pair{"维修配件合计：", Label_Pjhj}, std::pair{"合计金额：", Label_Hj}}) {
        totals->addWidget(new QLabel(QString::fromUtf8(caption), pg));
        totals->addWidget(label);
    }
    totals->addStretch(1);
    pv->addLayout(totals);
    v->addWidget(pg, 1);
    auto* b = new QHBoxLayout;
    Button1 = new QPushButton(QStringLiteral("保存"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2 = new QPushButton(QStringLiteral("退出(Esc)"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    for (QPushButton* p : {Button1, Button2}) p->setAutoDefault(false);
    connect(Button1, &QPushButton::clicked, this, &TF_Wx_PgAdd::save);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    b->addStretch(1);
    b->addWidget(Button1);
    b->addWidget(Button2);
    v->addLayout(b);
}

void TF_Wx_PgAdd::fill(const Row& row, const repair::Shown& order, bool change)
{
    m_order = order;
    m_change = change;
    m_customer = row("Wxjl_Khmc");
    Panels->fill(row);
    if (change) {
        setWindowTitle(QStringLiteral("修改维修派工"));
        DateTimePicker_Pgrq->setDate(QDate::fromString(row("Wxjl_Pg_rq").left(10), QStringLiteral("yyyy-MM-dd")));
        AdvComboBox_Pgyg->setCurrentIndex(AdvComboBox_Pgyg->findText(row("Wxjl_Pg_Yg")));
        AdvEdit_Pgbz->setText(row("Wxjl_Pg_bz"));
    }
    loadLines();
}

void TF_Wx_PgAdd::loadLines()
{
    using U_Public::QuotedStr;
    const QString id = QuotedStr(m_order.id);
    tp::ClientDataSet items, parts;
    if (U_Public::Select_SQL(QStringLiteral("select Wxxmjl_ID, Wxxmjl_Mc, Wxxmjl_Cb, Wxxmjl_Je, Wxxmjl_Bz from Wxxmjl where Wxjl_ID = %1 and Wxjl_zt = 0").arg(id), items))
        for (items.First(); !items.Eof(); items.Next()) {
            CDS_Gj->Append();
            CDS_Gj->FieldByName(QStringLiteral("Wxxm_ID")).setAsString(items.FieldByName(QStringLiteral("Wxxmjl_ID")).AsString());
            CDS_Gj->FieldByName(QStringLiteral("Wxxm_Mc")).setAsString(items.FieldByName(QStringLiteral("Wxxmjl_Mc")).AsString());
            CDS_Gj->FieldByName(QStringLiteral("Wxxm_Cb")).setAsCurrency(items.FieldByName(QStringLiteral("Wxxmjl_Cb")).AsCurrency());
            CDS_Gj->FieldByName(QStringLiteral("Wxxm_dj")).setAsCurrency(items.FieldByName(QStringLiteral("Wxxmjl_Je")).AsCurrency());
            CDS_Gj->FieldByName(QStringLiteral("bz")).setAsString(items.FieldByName(QStringLiteral("Wxxmjl_Bz")).AsString());
            CDS_Gj->Post();
        }
    if (U_Public::Select_SQL(QStringLiteral("select a.Wxxmjl_ID, b.P_Name, b.P_Brand, b.P_Unit, b.Kc_SP, a.Wxxmjl_Je, a.Wxjl_sl, a.Wxjl_Ckmc, a.Wxjl_Ch "
                                            "from Wxxmjl a join PartBasic b on a.Wxxmjl_ID = b.P_ID where a.Wxjl_ID = %1 and a.Wxjl_zt = 1")
                                 .arg(id),
                             parts))
        for (parts.First(); !parts.Eof(); parts.Next()) {
            auto f = [&parts](const char* n) { return parts.FieldByName(QString::fromLatin1(n)); };
            const tp::Currency dj = f("Wxxmjl_Je").AsCurrency();
            const double sl = f("Wxjl_sl").AsFloat();
            Cds_Pj->Append();
            auto set = [this](const char* n, const QVariant& value) { Cds_Pj->FieldByName(QString::fromLatin1(n)).setValue(value); };
            set("P_ID", f("Wxxmjl_ID").AsString());
            set("p_Name", f("P_Name").AsString());
            set("P_Brand", f("P_Brand").AsString());
            set("P_Unit", f("P_Unit").AsString());
            Cds_Pj->FieldByName(QStringLiteral("dj")).setAsCurrency(dj);
            set("sl", sl);
            Cds_Pj->FieldByName(QStringLiteral("zje")).setAsCurrency(dj * sl);
            set("bz", QString());
            if (!m_change) {
                set("Kc_SP", f("Kc_SP").AsInteger());
                set("ckmc", f("Wxjl_Ckmc").AsString());
                set("ch", f("Wxjl_Ch").AsString());
            }
            set("dzl", 1.0);
            set("ys", QString());
            Cds_Pj->Post();
        }
    const tp::Currency items$ = repair::sum(*CDS_Gj, "Wxxm_dj"), parts$ = repair::sum(*Cds_Pj, "zje");
    Label_Xmhj->setText(items$.toString2());
    Label_Pjhj->setText(parts$.toString2());
    Label_Hj->setText((items$ + parts$).toString2());
}

tp::OleVariant TF_Wx_PgAdd::linePacket() const { return Cds_Pj->Data(); }

tp::OleVariant TF_Wx_PgAdd::headerPacket() const
{
    using FT = tp::FieldType;
    tp::ClientDataSet h(QStringLiteral("Cds_Dj"));
    for (const auto& [n, s] : std::initializer_list<std::pair<const char*, int>>{{"u_id", 20}, {"u_name", 20}, {"ckmc", 50}, {"bz", 100}, {"rq", 20},
                                                                               {"ghs_name", 100}, {"fkfs", 20}, {"ghs_id", 20}, {"ygmc", 20},
                                                                               {"Chain_ID", 20}, {"Wxjl_ID", 20}, {"Client_Key", 64}})
        h.addFieldDef(QString::fromLatin1(n), FT::String, s);
    h.CreateDataSet();
    h.Append();
    auto set = [&h](const char* n, const QString& value) { h.FieldByName(QString::fromLatin1(n)).setAsString(value); };
    set("u_id", U_Public::Uses_ID);
    set("u_name", U_Public::U_Name);
    set("ckmc", Cds_Pj->IsEmpty() ? QString() : Cds_Pj->FieldByName(QStringLiteral("ckmc")).AsString());
    set("rq", QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm")));
    set("ghs_name", m_customer);
    set("fkfs", QString());
    set("ghs_id", QString());
    set("ygmc", Panels->AdvComboBox_jbr->currentText());
    set("Chain_ID", U_Public::Chain_ID);
    set("Wxjl_ID", m_order.id);
    set("Client_Key", m_road.key());
    h.Post();
    return h.Data();
}

bool TF_Wx_PgAdd::save()
{
    if (AdvComboBox_Pgyg->currentText().isEmpty()) {
        tp::Msg::Info(QStringLiteral("请选择维修员工！"));
        AdvComboBox_Pgyg->setFocus();
        return false;
    }
    if (!m_change && !m_issued) {
        // the server moves the order to 5 together with the issue, and never issues twice
        const bool posted = m_road.post(
            [this](TServerMethods1Client& server, QString& djid) {
                return U_Public::Send(server, &TServerMethods1Client::Update_WxPj, djid, linePacket(), headerPacket());
            },
            false);
        if (!posted) return false;
        m_issued = true;
    }
    const repair::Shown dispatched{m_order.id, repair::Dispatched, repair::ShopRoutes};
    switch (repair::move(dispatched, repair::Dispatched,
                         {repair::Column::text(QStringLiteral("Wxjl_Pg_rq"), DateTimePicker_Pgrq->date().toString(QStringLiteral("yyyy-MM-dd"))),
                          repair::Column::text(QStringLiteral("Wxjl_Pg_Yg"), AdvComboBox_Pgyg->currentText()),
                          repair::Column::text(QStringLiteral("Wxjl_Pg_bz"), AdvEdit_Pgbz->text())})) {
    case repair::Moved::Failed: return false; // "保存" again writes only the columns
    case repair::Moved::Stale: reject(); return false;
    case repair::Moved::Done: break;
    }
    accept();
    return true;
}
