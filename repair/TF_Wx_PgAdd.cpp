/*
 * Collects the date, employee and remark of a dispatch together with the parts to issue, and saves
 * them in up to two steps. fill() must run before save(): it supplies the order, the customer and
 * the choice between a new dispatch and a change. m_change and m_issued then decide whether save()
 * posts the parts and whether reject() asks before closing. The two packet methods turn the lines
 * and the order into what the post sends.
 */
#include "TF_Wx_PgAdd.h"

#include "DialogParts.h"
#include "client_shell/documents/SheetClosing.h"
#include "OrderLines.h"
#include "OrderPanels.h"

#include "client_shell/widgets/DBGridEh.h"
#include "client_shell/U_Public_Lookups.h"
#include "client_shell/U_Public_Session.h"
#include "protocol/Currency.h"
#include "protocol/StatementsRepair.h"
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
    auto* head = new QWidget(pg);
    repair::FieldGrid g(head, 3);
    g.layout()->setContentsMargins(0, 0, 0, 0);
    DateTimePicker_Pgrq = repair::dateBox(head, QStringLiteral("DateTimePicker_Pgrq"));
    AdvComboBox_Pgyg = repair::employeeBox(head, QStringLiteral("AdvComboBox_Pgyg"));
    // findText gives -1 when the user is not among the employees; the box then has no selection
    // and save() asks for one.
    AdvComboBox_Pgyg->setCurrentIndex(AdvComboBox_Pgyg->findText(U_Public::U_Name));
    AdvEdit_Pgbz = repair::lineBox(head, QStringLiteral("AdvEdit_Pgbz"));
    g.add(0, 0, QStringLiteral("派工日期："), DateTimePicker_Pgrq);
    g.add(0, 1, QStringLiteral("维修员工："), AdvComboBox_Pgyg);
    g.add(0, 2, QStringLiteral("备注信息："), AdvEdit_Pgbz);
    pv->addWidget(head);

    Lines = new TOrderLines(TOrderLines::Parts::IssuePacket, false, pg);
    // Copies just the LineViews part of Lines into the dialog's own base, so that Cds_Pj here
    // reaches the dataset Lines works on. Lines must exist by then, and the packets, reject() and
    // save() all depend on this assignment.
    static_cast<repair::LineViews&>(*this) = *Lines;
    pv->addWidget(Lines, 1);
    v->addWidget(pg, 1);
    const repair::ButtonRow row = repair::addButtonRow(this, v, [this] { save(); });
    Button1 = row.save;
    Button2 = row.quit;
}

// For a new dispatch the boxes keep the constructor's defaults; a change replaces them with the
// stored values. The customer is kept because headerPacket() needs it later, when row is no longer
// at hand.
void TF_Wx_PgAdd::fill(const Row& row, const repair::Shown& order, bool change)
{
    m_order = order;
    m_change = change;
    m_customer = row("Wxjl_Khmc");
    Panels->fill(row);
    if (change) {
        setWindowTitle(QStringLiteral("修改维修派工"));
        DateTimePicker_Pgrq->setDate(repair::storedDate(row("Wxjl_Pg_rq")));
        // A stored employee who is no longer in the list leaves the box without a selection, so
        // the change can't be saved until another is chosen.
        AdvComboBox_Pgyg->setCurrentIndex(AdvComboBox_Pgyg->findText(row("Wxjl_Pg_Yg")));
        AdvEdit_Pgbz->setText(row("Wxjl_Pg_bz"));
    }
    Lines->load(order.id, !change);
}

tp::OleVariant TF_Wx_PgAdd::linePacket() const { return Cds_Pj->Data(); }

// Packs a single record describing the issue: who posts it, for which order and customer, and
// under which key. The lines travel separately in linePacket().
tp::OleVariant TF_Wx_PgAdd::headerPacket() const
{
    using FT = tp::FieldType;
    tp::ClientDataSet h(QStringLiteral("Cds_Dj"));
    for (const auto& [n, s] : std::initializer_list<std::pair<const char*, int>>{{"u_id", 20}, {"u_name", 20}, {"ckmc", 50}, {"bz", 100}, {"rq", 20},
                                                                               {"ghs_name", 100}, {"fkfs", 20}, {"ghs_id", 20}, {"ygmc", 20},
                                                                               {"Chain_ID", 20}, {"Wxjl_ID", 20}, {"Client_Key", 64}})
        h.addFieldDef(QString::fromLatin1(n), FT::String, s);
    // The field definitions must be complete before the dataset is created, and Append opens the
    // one record that set() fills.
    h.CreateDataSet();
    h.Append();
    // Writes a field of the open record by name. Of the values below, ckmc is taken from the
    // current part line and is empty without lines, rq is this machine's clock, and Client_Key is
    // the key held by m_road.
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
    // Completes the record before its data is taken.
    h.Post();
    return h.Data();
}

void TF_Wx_PgAdd::reject()
{
    // Only a new dispatch with lines and no issue yet counts as unsaved. Once the issue is posted,
    // closing asks nothing, even if the dispatch columns are still to be written, because the
    // lines are no longer just in the dialog.
    const bool unsaved = !m_change && !m_issued && tp::doc::holdsLines(*Cds_Pj);
    if (tp::doc::mayDropSheet(unsaved, QStringLiteral("有配件正在派工是否确认要退出?"))) QDialog::reject();
}

// Returns true only after the columns are written; each earlier return leaves the dialog open with
// its input, ready for another attempt.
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
                // The packets are built when the road runs this call, so they carry the lines and
                // header values of that moment.
                return U_Public::Send(server, &TServerMethods1Client::Update_WxPj, djid, linePacket(), headerPacket());
            },
            false);
        // m_issued stays false here, so the next save() posts again instead of going on to the
        // columns.
        if (!posted) return false;
        m_issued = true;
    }
    // Names the order as already Dispatched instead of using m_order, which still holds the state
    // the list showed. For a new dispatch that was 4, while the issue has just moved the order to
    // 5, so a guard on 4 would no longer match. The move below therefore goes from 5 to 5 and
    // changes only the columns.
    const repair::Shown dispatched{m_order.id, repair::Dispatched, repair::ShopRoutes};
    if (!repair::held(this, repair::move(tp::Statements::repair::dispatch, dispatched, repair::Dispatched,
                         {repair::Column::text(QStringLiteral("Wxjl_Pg_rq"), DateTimePicker_Pgrq->date().toString(QStringLiteral("yyyy-MM-dd"))),
                          repair::Column::text(QStringLiteral("Wxjl_Pg_Yg"), AdvComboBox_Pgyg->currentText()),
                          repair::Column::text(QStringLiteral("Wxjl_Pg_bz"), AdvEdit_Pgbz->text())}))) return false;
    accept();
    return true;
}
