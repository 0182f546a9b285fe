/*
 * Lists the stock movements of a single goods, with the quantity of each split into an incoming
 * and an outgoing column. P_ID must be set before the form is first shown, because showEvent then
 * runs the first query; until that moment m_shown keeps runQuery from doing anything. Later
 * queries combine the period, the warehouse and the document type chosen in the box. typeKinds
 * turns that choice into movement kinds, and incomingSql and outgoingSql supply the two quantity
 * columns.
 */
#include "TF_KC_MX.h"

#include "client_shell/widgets/DBGridEh.h"
#include "client_shell/U_Print.h"
#include "server_access/ClientDataSet.h"
#include "server_access/U_Public_Net.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScreen>

namespace {

TQueryForm::Setup kcMXSetup()
{
    TQueryForm::Setup s;
    s.form = QStringLiteral("F_KC_MX");
    s.caption = QStringLiteral("商品明细");
    s.criteria = TQueryForm::Dates | TQueryForm::Warehouse;
    s.viewButton = true;
    return s;
}

// The document types of the box, in order, with the kinds each lists.
const struct {
    const char* caption;
    // Comma-separated, as the text goes straight into an "in (...)" condition; empty means no
    // condition. Kinds 6, 12 and 14, which the quantity expressions below know, have no entry here
    // and show only under the first one.
    const char* kinds;
} kTypes[] = {{"所有单据", ""},   {"期初建账", "1"}, {"进货单", "2"},    {"进货退货单", "3"}, {"销售单", "4"},
              {"销售退货单", "5"}, {"调拔单", "7,8"}, {"报损单", "9"},    {"报溢单", "10"},    {"拆分单", "11"},
              {"捆绑单", "13"},    {"客户借货", "15"}, {"客户还货", "16"}, {"维修出库", "17"}};

} // namespace

// The box is filled from kTypes in order, so its index is the array index. An index out of range,
// such as -1 for no selection, gives the empty string and hence no filter.
QString TF_KC_MX::typeKinds(int typeIndex)
{
    if (typeIndex < 0 || typeIndex >= int(std::size(kTypes))) return {};
    return QString::fromLatin1(kTypes[typeIndex].kinds);
}

// The argument is the table alias in the surrounding query. Kinds 1 to 17 each belong to exactly
// one of this and outgoingSql, so a movement fills one column and has 0 in the other; a new kind
// must be added to one of them or it counts as 0 in both. A transfer of 5 shows 5 out on its kind
// 7 row and 5 in on its kind 8 row.
QString TF_KC_MX::incomingSql(const QString& a)
{
    return QStringLiteral("case when %1.zt in (1,2,5,8,10,12,13,16) then abs(%1.sl) else 0 end").arg(a);
}

// Kind 4 alone keeps its sign: sales of 3 and -1 add up to 2 in the footer, where abs would make
// them 4.
QString TF_KC_MX::outgoingSql(const QString& a)
{
    // a sale is stored positive (a till line taken back negative) and counts as it is stored; a
    // loan counts the quantity lent
    return QStringLiteral("case when %1.zt in (3,6,7,9,11,14,17) then abs(%1.sl) when %1.zt = 4 then %1.sl "
                          "when %1.zt = 15 then abs(%1.Unit_SL) else 0 end")
        .arg(a);
}

TF_KC_MX::TF_KC_MX(QWidget* parent) : TQueryForm(kcMXSetup(), parent)
{
    AdvComboBox_lx = new QComboBox(this);
    AdvComboBox_lx->setObjectName(QStringLiteral("AdvComboBox_lx"));
    for (const auto& t : kTypes) AdvComboBox_lx->addItem(QString::fromUtf8(t.caption));
    AdvComboBox_lx->setCurrentIndex(0);
    addCriterion(new QLabel(QStringLiteral("单据类型："), this));
    addCriterion(AdvComboBox_lx);
    addCriterion(new QLabel(QStringLiteral("商品名称："), this));
    Label_spmc = new QLabel(this);
    Label_spmc->setObjectName(QStringLiteral("Label_spmc"));
    addCriterion(Label_spmc);
    addCriterion(new QLabel(QStringLiteral("库存数量："), this));
    Label_kcsl = new QLabel(this);
    Label_kcsl->setObjectName(QStringLiteral("Label_kcsl"));
    addCriterion(Label_kcsl);
    // A change of type before the first show starts no query; showEvent will read the box anyway.
    connect(AdvComboBox_lx, &QComboBox::currentIndexChanged, this, [this] { if (m_shown) Query(); });

    const int t = addTab(QStringLiteral("商品明细"), QStringLiteral("DBGridEh1"), QStringLiteral("CDS_MX"));
    CDS_MX = dataSet(t);
    DBGridEh* g = grid(t);
    const struct {
        const char* field;
        const char* title;
    } cols[] = {{"id", "单据号"},       {"Date_Time", "日期"}, {"W_Name", "仓库名称"}, {"ztsm", "单据说明"},
                {"P_ID", "商品编码"},   {"p_name", "商品名称"}, {"P_Unit", "单位"},   {"ch", "串号"},
                {"rsl", "入库数量"},    {"csl", "出库数量"},   {"sj", "单价"},       {"zje", "总金额"},
                {"U_Name", "操作员"},   {"Personnel_Name", "经办人"}, {"bz", "备注"}, {"ys", "颜色"}, {"pz", "配置"}};
    for (const auto& c : cols) g->addColumn(QString::fromLatin1(c.field), QString::fromUtf8(c.title));
    g->setColumnKind({"sj", "zje"}, ColumnKind::Money);
    g->setColumnKind(QStringLiteral("ch"), ColumnKind::Serial);
    for (const char* f : {"P_ID", "U_Name", "Personnel_Name", "bz", "ys", "pz"}) g->setColumnVisible(QString::fromLatin1(f), false);
    g->setFooter(QStringLiteral("id"), FooterValueType::StaticText, QStringLiteral("记录数："));
    g->setFooter(QStringLiteral("Date_Time"), FooterValueType::Count);
    // The query builds zje from abs(sl), so its footer adds both directions: 100 in and 150 out
    // make 250, not a balance.
    for (const char* f : {"rsl", "csl", "zje"}) g->setFooter(QString::fromLatin1(f), FooterValueType::Sum);

    connect(SpeedButton_View, &QPushButton::clicked, this, &TF_KC_MX::viewDocument);
    connect(g, &QAbstractItemView::doubleClicked, this, &TF_KC_MX::viewDocument);
    gridMenu(t)->addAction(QStringLiteral("查看单据"), this, &TF_KC_MX::viewDocument);
    gridMenu(t)->addAction(QStringLiteral("复制串号"), this, &TF_KC_MX::copySerial);
    bindKey(Qt::Key_F2, [this] { exportCurrent(); });
    bindKey(Qt::Key_F3, [this] { printCurrent(); });
    bindKey(Qt::Key_F4, [this] { viewDocument(); });
    finishSetup();

    // wide enough for every shown column and tall enough for a dozen movements, within the screen
    int columns = 0;
    // Counts visible columns only, so it has to follow the hiding above. Widths adding up to 1200
    // ask for 1280 by 640; an available area of 1024 by 768 cuts that to 1024 by 640.
    for (const QString& f : g->visibleColumnFields()) columns += g->fieldColumnWidth(f);
    QSize size(columns + 80, 640);
    if (const QScreen* s = screen()) size = size.boundedTo(s->availableGeometry().size());
    resize(size);
}

// Sets the two captions only; the query goes by P_ID, not by this name. Up to 15 significant
// digits are printed without trailing zeros, so 12.50 reads 12.5 and a sum like 0.1 + 0.2 reads
// 0.3.
void TF_KC_MX::setGoods(const QString& name, double quantity)
{
    Label_spmc->setText(name);
    Label_kcsl->setText(QString::number(quantity, 'g', 15));
}

// Show events can come again after the form was hidden, and the flag limits the automatic query to
// the first. It must be set before Query(), as runQuery returns at once while it is false.
void TF_KC_MX::showEvent(QShowEvent* event)
{
    TQueryForm::showEvent(event);
    if (m_shown) return;
    m_shown = true;
    Query();
}

void TF_KC_MX::runQuery(int)
{
    if (!m_shown) return;
    // For dj 200, dzl 0.95 and sl -2 the unit price sj is 190 and zje is 380. The alias passed to
    // both quantity expressions must match the "a" of this statement.
    QString sql = QStringLiteral("select a.Auto_ID, a.id, a.zt, a.ztsm, a.P_ID, b.P_Name as p_name, a.Dj * a.dzl as sj, a.KC_sl, a.Cb, "
                                 "a.Date_Time, b.P_Unit, a.U_Name, a.W_Name, a.Personnel_Name, a.Settlement, a.bz, "
                                 "a.dj * abs(a.sl) * a.dzl as zje, a.ch, a.ys, a.pz, %1 as rsl, %2 as csl "
                                 "from StockChange a join PartBasic b on a.P_ID = b.P_ID where a.P_ID = %3")
                      .arg(incomingSql(QStringLiteral("a")), outgoingSql(QStringLiteral("a")), U_Public::QuotedStr(P_ID));
    sql += periodFilter(QStringLiteral("a.Date_Time")) + warehouseFilter(QStringLiteral("a.W_Name"));
    const QString kinds = typeKinds(AdvComboBox_lx->currentIndex());
    // The transfer entry, index 6, adds " and a.zt in (7,8)".
    if (!kinds.isEmpty()) sql += QStringLiteral(" and a.zt in (%1)").arg(kinds);
    if (U_Public::Select_SQL(sql + QStringLiteral(" order by a.Auto_ID"), *CDS_MX) && !CDS_MX->IsEmpty()) CDS_MX->First();
}

void TF_KC_MX::viewDocument()
{
    if (!CDS_MX->Active() || CDS_MX->IsEmpty()) return;
    // zt has no grid column but decides which kind of document is opened, so it must stay in the
    // select.
    U_Print::Print_ByKind(CDS_MX->FieldByName(QStringLiteral("zt")).AsInteger(), CDS_MX->FieldByName(QStringLiteral("id")).AsString());
}

// Takes the current row only; a row without a serial number replaces the clipboard with empty
// text.
void TF_KC_MX::copySerial()
{
    if (!CDS_MX->Active() || CDS_MX->IsEmpty()) return;
    QApplication::clipboard()->setText(CDS_MX->FieldByName(QStringLiteral("ch")).AsString());
}
