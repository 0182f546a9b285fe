#include "TF_Wx_PgAdd.h"

#include "OrderLines.h"
#include "OrderPanels.h"

#include "client_shell/widgets/DBGridEh.h"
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
    // the parts issue runs with the normal cursor
    m_road.cursor = U_Public::CallCursor::Normal;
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

    Lines = new TOrderLines(TOrderLines::Parts::IssuePacket, false, pg);
    CDS_Gj = Lines->CDS_Gj;
    Cds_Pj = Lines->Cds_Pj;
    DBGridEh_Gj = Lines->DBGridEh_Gj;
    DBGridEh_Pj = Lines->DBGridEh_Pj;
    Label_Xmhj = Lines->Label_Xmhj;
    Label_Pjhj = Lines->Label_Pjhj;
    Label_Hj = Lines->Label_Hj;
    pv->addWidget(Lines, 1);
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
    Lines->load(order.id, !change);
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
