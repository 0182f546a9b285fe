/*
 * Embeds the stock movement statement as a grid over its own dataset. One table of field names and
 * titles drives the columns, and addColumns turns it into widths, footers and money formats; being
 * static, it can do the same for another window's grid. Query only refills the dataset, to which
 * the grid stays bound.
 */
#include "F_StockBD.h"

#include "client_shell/widgets/DBGridEh.h"
#include "server_access/MsgService.h"

#include <QVBoxLayout>

namespace {

// A title is written "group|column", the part before the bar being shared by neighbouring columns.
// The order in the table counts: addColumns takes the first three entries as descriptive and
// everything after them as figures.
struct Column {
    const char* field;
    const char* title;
};

// Titles as the inventory windows show them; the loan columns stand before the totals they feed.
const Column kColumns[] = {
    {"spid", "商品信息|商品编码"},   {"spmc", "商品信息|商品名称"},   {"dw", "商品信息|单位"},
    {"qcsl", "期初库存|数量"},       {"qcje", "期初库存|总额"},
    {"cgsl", "本期入库|采购数量"},   {"cgje", "本期入库|采购总额"},   {"xtsl", "本期入库|销退数量"},
    {"xtje", "本期入库|销退总额"},   {"bysl", "本期入库|报溢数量"},   {"byje", "本期入库|报溢总额"},
    {"drsl", "本期入库|调入数量"},   {"drje", "本期入库|调入总额"},   {"cfrksl", "本期入库|拆分入库"},
    {"cfrkje", "本期入库|拆分金额"}, {"kbrksl", "本期入库|捆绑入库"}, {"kbrkje", "本期入库|捆绑金额"},
    {"hhsl", "本期入库|还货数量"},   {"hhje", "本期入库|还货总额"},
    {"rkzsl", "本期入库|入库总数"},  {"rkzje", "本期入库|入库总额"},
    {"xssl", "本期出库|销售数量"},   {"xsje", "本期出库|销售总额"},   {"ctsl", "本期出库|采退数量"},
    {"ctje", "本期出库|采退总额"},   {"bssl", "本期出库|报损数量"},   {"bsje", "本期出库|报损总额"},
    {"dcsl", "本期出库|调出数量"},   {"dcje", "本期出库|调出总额"},   {"cfcksl", "本期出库|拆分出库"},
    {"cfckje", "本期出库|拆分金额"}, {"kbcksl", "本期出库|捆绑出库"}, {"kbckje", "本期出库|捆绑金额"},
    {"wxsl", "本期出库|维修出库"},   {"wxje", "本期出库|维修金额"},
    {"jhsl", "本期出库|借货数量"},   {"jhje", "本期出库|借货总额"},
    {"ckzsl", "本期出库|出库总数"},  {"ckzje", "本期出库|出库总额"},
    {"qmsl", "期末库存|数量"},       {"qmje", "期末库存|总额"},
};

} // namespace

TF_StockBD::TF_StockBD(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("F_StockBD"));
    setWindowTitle(QStringLiteral("进销存变动情况"));
    CDS_StockBD = new tp::ClientDataSet(QStringLiteral("CDS_StockBD"), this);
    // The fields are created before the grid is bound to the dataset and given its columns.
    U_Public::Create_CDS_StockBD(*CDS_StockBD);

    DBGridEh1 = new DBGridEh(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setTag(0);
    DBGridEh1->setDataSet(CDS_StockBD);
    addColumns(DBGridEh1);
    U_Public::SetDBGrid(this);

    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->addWidget(DBGridEh1);
}

void TF_StockBD::addColumns(DBGridEh* grid)
{
    int i = 0;
    for (const Column& c : kColumns) {
        const QString field = QString::fromLatin1(c.field);
        // By position: the code gets 80, the name 140, the unit 80 and every figure 70. Sums begin
        // at index 3, qcsl, so a new descriptive column near the front means adjusting these
        // limits too.
        grid->addColumn(field, QString::fromUtf8(c.title), i == 1 ? 140 : (i < 3 ? 80 : 70));
        if (i >= 3) grid->setFooter(field, FooterValueType::Sum);
        if (field.endsWith(QLatin1String("je"))) grid->setColumnKind(field, ColumnKind::Money); // the amounts beside the quantities
        ++i;
    }
}

void TF_StockBD::Query(const U_Public::TStockBD& criteria)
{
    tp::BusyCursor busy;
    U_Public::Load_StockBD(*CDS_StockBD, criteria);
}
