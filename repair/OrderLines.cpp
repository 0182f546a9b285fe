/*
 * Shows the repair items and replacement parts stored for an order, with their totals, in a widget
 * that stage dialogs can embed. makeLineTabs() builds two local datasets and a grid on each;
 * load() then copies the order's rows from the server into those datasets, and the totals are
 * summed from the copies. The field names declared for the datasets are the link between the
 * steps: the grid columns, load() and the sums all address them as text, so a renamed field must
 * be changed in each place.
 */
#include "OrderLines.h"

#include "DialogParts.h"
#include "RepairOrder.h"

#include "client_shell/documents/DocumentPackets.h"
#include "client_shell/widgets/DBGridEh.h"
#include "client_shell/U_Public_Lookups.h"
#include "client_shell/WindowSize.h"
#include "server_access/ClientDataSet.h"
#include "server_access/U_Public_Net.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QVBoxLayout>

namespace repair {

// Writes the new widgets and datasets straight into `v`, so the caller can use its pointers as
// soon as this returns. The three total labels in `v` are left as they were.
void makeLineTabs(QWidget* parent, LineViews& v, bool partSize, const QList<tp::FieldDef>& partsAfter)
{
    using FT = tp::FieldType;
    using F = FooterValueType;
    using K = ColumnKind;
    v.CDS_Gj = new tp::ClientDataSet(QStringLiteral("CDS_Gj"), parent);
    tp::doc::declare(*v.CDS_Gj, {{"Wxxm_ID", FT::String, 20}, {"Wxxm_Mc", FT::String, 100}, {"Wxxm_Cb", FT::Currency, 0}, {"Wxxm_dj", FT::Currency, 0}, {"bz", FT::String, 100}});
    v.Cds_Pj = new tp::ClientDataSet(QStringLiteral("Cds_Pj"), parent);
    // The fields in partsAfter follow the common ones and get no grid column here; they are data
    // carried along with the line.
    tp::doc::declare(*v.Cds_Pj, QList<tp::FieldDef>{{"P_ID", FT::String, 20}, {"p_Name", FT::String, 100}, {"P_Brand", FT::String, 50}, {"P_Unit", FT::String, 20},
                                                    {"dj", FT::Currency, 0}, {"sl", FT::Float, 0}, {"zje", FT::Currency, 0}, {"bz", FT::String, 100}}
                                        + partsAfter);
    v.PageControl1 = new QTabWidget(parent);
    v.PageControl1->setObjectName(QStringLiteral("PageControl1"));
    v.DBGridEh_Gj = new DBGridEh(v.PageControl1);
    v.DBGridEh_Gj->setObjectName(QStringLiteral("DBGridEh_Gj"));
    v.DBGridEh_Gj->setDataSet(v.CDS_Gj);
    v.DBGridEh_Gj->setColumns({{"Wxxm_ID", "维修编号", 0, F::StaticText, "记录数："}, {"Wxxm_Mc", "维修名称", 0, F::Count},
                               {"Wxxm_Cb", "维修成本", 0, F::Sum, {}, K::Money}, {"Wxxm_dj", "维修金额", 0, F::Sum, {}, K::Money}, {"bz", "备注"}});
    QList<GridColumn> parts{{"P_ID", "配件编号", 0, F::StaticText, "记录数："}, {"p_Name", "配件名称", 0, F::Count}, {"P_Unit", "单位"}};
    // P_Brand is declared in the dataset either way; partSize decides just whether it has a
    // column, so rows can be filled without asking.
    if (partSize) parts.append(GridColumn{"P_Brand", "规格型号"});
    parts.append({{"dj", "单价", 0, F::None, {}, K::Money}, {"sl", "数量", 0, F::Sum}, {"zje", "总金额", 0, F::Sum, {}, K::Money}, {"bz", "备注"}});
    v.DBGridEh_Pj = new DBGridEh(v.PageControl1);
    v.DBGridEh_Pj->setObjectName(QStringLiteral("DBGridEh_Pj"));
    v.DBGridEh_Pj->setDataSet(v.Cds_Pj);
    v.DBGridEh_Pj->setColumns(parts);
    // Done after setColumns(), so the height is worked out for a grid that already has its columns
    // and footers.
    for (DBGridEh* g : {v.DBGridEh_Gj, v.DBGridEh_Pj}) g->setMinimumHeight(tp::ui::gridHeightFor(g, kDialogLines));
    v.PageControl1->addTab(v.DBGridEh_Gj, QStringLiteral("维修项目"));
    v.PageControl1->addTab(v.DBGridEh_Pj, QStringLiteral("更换配件"));
}

} // namespace repair

TOrderLines::TOrderLines(Parts parts, bool showDispatch, QWidget* parent) : QWidget(parent), m_parts(parts)
{
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    // Without showDispatch the three dispatch pointers stay null, which is why fillDispatch() may
    // be called only on a widget made with it.
    if (showDispatch) {
        auto* dispatch = new QWidget(this);
        repair::FieldGrid g(dispatch, 3);
        g.layout()->setContentsMargins(0, 0, 0, 0);
        DateTimePicker_Pgrq = repair::dateBox(dispatch, QStringLiteral("DateTimePicker_Pgrq"), false);
        AdvComboBox_Pgyg = repair::employeeBox(dispatch, QStringLiteral("AdvComboBox_Pgyg"));
        AdvEdit_Pgbz = repair::lineBox(dispatch, QStringLiteral("AdvEdit_Pgbz"), true);
        g.add(0, 0, QStringLiteral("派工日期："), DateTimePicker_Pgrq);
        g.add(0, 1, QStringLiteral("维修员工："), AdvComboBox_Pgyg);
        g.add(0, 2, QStringLiteral("备注信息："), AdvEdit_Pgbz);
        v->addWidget(dispatch);
        for (QWidget* w : std::initializer_list<QWidget*>{DateTimePicker_Pgrq, AdvComboBox_Pgyg, AdvEdit_Pgbz}) w->setEnabled(false);
    }
    using FT = tp::FieldType;
    // the parts issue line packet; the serial as long as the movements keep it
    repair::makeLineTabs(this, *this, true,
                         parts == Parts::IssuePacket
                             ? QList<tp::FieldDef>{{"Kc_SP", FT::Integer, 0}, {"ckmc", FT::String, 50}, {"ch", FT::String, 50}, {"dzl", FT::Float, 0}, {"ys", FT::String, 20}}
                             : QList<tp::FieldDef>{});
    // makeLineTabs() was given this object as its LineViews, so the grids and PageControl1 used
    // from here on are its results and the call has to come first.
    for (DBGridEh* grid : {DBGridEh_Gj, DBGridEh_Pj}) {
        grid->setReadOnly(true);
        grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
        grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    }
    v->addWidget(PageControl1, 1);
    auto* totals = new QHBoxLayout;
    Label_Xmhj = new QLabel(QStringLiteral("0.00"), this);
    Label_Xmhj->setObjectName(QStringLiteral("Label_Xmhj"));
    Label_Pjhj = new QLabel(QStringLiteral("0.00"), this);
    Label_Pjhj->setObjectName(QStringLiteral("Label_Pjhj"));
    Label_Hj = new QLabel(QStringLiteral("0.00"), this);
    Label_Hj->setObjectName(QStringLiteral("Label_Hj"));
    for (const auto& [caption, label] : {std::pair{"维修项目合计：", Label_Xmhj}, std::pair{"维修配件合计：", Label_Pjhj}, std::pair{"合计金额：", Label_Hj}}) {
        totals->addWidget(new QLabel(QString::fromUtf8(caption), this));
        totals->addWidget(label);
    }
    totals->addStretch(1);
    v->addLayout(totals);
}

// Appends to whatever the two datasets already hold and never empties them, so call it once per
// widget: a second order's lines would join the first's in grids and totals. When one of the
// selects fails its tab simply gets no rows, while the other is still read and the totals are
// still set.
void TOrderLines::load(const QString& order, bool stockFields)
{
    using U_Public::QuotedStr;
    const QString id = QuotedStr(order);
    tp::ClientDataSet items, parts;
    // Items and parts share the table Wxxmjl and are told apart by Wxjl_zt: 0 here for the repair
    // items, 1 in the second select for the parts.
    if (U_Public::Select_SQL(QStringLiteral("select Wxxmjl_ID, Wxxmjl_Mc, Wxxmjl_Cb, Wxxmjl_Je, Wxxmjl_Bz from Wxxmjl where Wxjl_ID = %1 and Wxjl_zt = 0").arg(id), items))
        for (items.First(); !items.Eof(); items.Next()) {
            auto f = [&items](const char* n) { return items.FieldByName(QString::fromLatin1(n)); };
            CDS_Gj->Append();
            CDS_Gj->FieldByName(QStringLiteral("Wxxm_ID")).setAsString(f("Wxxmjl_ID").AsString());
            CDS_Gj->FieldByName(QStringLiteral("Wxxm_Mc")).setAsString(f("Wxxmjl_Mc").AsString());
            CDS_Gj->FieldByName(QStringLiteral("Wxxm_Cb")).setAsCurrency(f("Wxxmjl_Cb").AsCurrency());
            CDS_Gj->FieldByName(QStringLiteral("Wxxm_dj")).setAsCurrency(f("Wxxmjl_Je").AsCurrency());
            CDS_Gj->FieldByName(QStringLiteral("bz")).setAsString(f("Wxxmjl_Bz").AsString());
            CDS_Gj->Post();
        }
    // a part whose goods were deleted keeps its line with the name it was stored under
    if (U_Public::Select_SQL(QStringLiteral("select a.Wxxmjl_ID, a.Wxxmjl_Mc, b.P_Name, b.P_Brand, b.P_Unit, b.Kc_SP, a.Wxxmjl_Je, a.Wxjl_sl, "
                                            "a.Wxjl_Ckmc, a.Wxjl_Ch from Wxxmjl a left join PartBasic b on a.Wxxmjl_ID = b.P_ID "
                                            "where a.Wxjl_ID = %1 and a.Wxjl_zt = 1")
                                 .arg(id),
                             parts))
        for (parts.First(); !parts.Eof(); parts.Next()) {
            auto f = [&parts](const char* n) { return parts.FieldByName(QString::fromLatin1(n)); };
            auto set = [this](const char* n, const QVariant& value) { Cds_Pj->FieldByName(QString::fromLatin1(n)).setValue(value); };
            const tp::Currency dj = f("Wxxmjl_Je").AsCurrency();
            const double sl = f("Wxjl_sl").AsFloat();
            // Empty when PartBasic has no such P_ID, since the left join still returns the line;
            // the stored Wxxmjl_Mc is then used. Brand and unit are read from PartBasic alone and
            // have no such substitute.
            const QString name = f("P_Name").AsString();
            Cds_Pj->Append();
            set("P_ID", f("Wxxmjl_ID").AsString());
            set("p_Name", name.isEmpty() ? f("Wxxmjl_Mc").AsString() : name);
            set("P_Brand", f("P_Brand").AsString());
            set("P_Unit", f("P_Unit").AsString());
            // The two money fields go through setAsCurrency() and not through the QVariant setter
            // used for the rest.
            Cds_Pj->FieldByName(QStringLiteral("dj")).setAsCurrency(dj);
            set("sl", sl);
            // The line total is not stored but worked out here: a price of 12.50 and a quantity of
            // 3 give 37.50.
            Cds_Pj->FieldByName(QStringLiteral("zje")).setAsCurrency(dj * sl);
            set("bz", QString());
            // These fields were declared only for Parts::IssuePacket, so the test must match the
            // one in the constructor. Without stockFields, Kc_SP, ckmc and ch are left unset,
            // while dzl and ys get their fixed values in both cases.
            if (m_parts == Parts::IssuePacket) {
                if (stockFields) {
                    set("Kc_SP", f("Kc_SP").AsInteger());
                    set("ckmc", f("Wxjl_Ckmc").AsString());
                    set("ch", f("Wxjl_Ch").AsString());
                }
                set("dzl", 1.0);
                set("ys", QString());
            }
            Cds_Pj->Post();
        }
    // The labels are written once, at the end of loading, and do not follow later edits of the
    // datasets. Items of 80.00 and parts of 37.50 show 117.50 as the grand total; the item cost is
    // not part of it.
    Label_Xmhj->setText(itemAmount().toString2());
    Label_Pjhj->setText(partAmount().toString2());
    Label_Hj->setText((itemAmount() + partAmount()).toString2());
}

// Takes the values through a callback by column name, so it does not depend on where the row is
// held. A technician missing from the drop-down makes findText() return -1, which leaves no entry
// selected.
void TOrderLines::fillDispatch(const std::function<QString(const char* column)>& row)
{
    DateTimePicker_Pgrq->setDate(repair::storedDate(row("Wxjl_Pg_rq")));
    AdvComboBox_Pgyg->setCurrentIndex(AdvComboBox_Pgyg->findText(row("Wxjl_Pg_Yg")));
    AdvEdit_Pgbz->setText(row("Wxjl_Pg_bz"));
}

// The sums run over the local copies, so they cover the rows load() has appended and query
// nothing.
tp::Currency TOrderLines::itemCost() const { return repair::sum(*CDS_Gj, "Wxxm_Cb"); }
tp::Currency TOrderLines::itemAmount() const { return repair::sum(*CDS_Gj, "Wxxm_dj"); }
tp::Currency TOrderLines::partAmount() const { return repair::sum(*Cds_Pj, "zje"); }
