/*
 * Describes the purchase side of the shared document query and builds its SQL. purchaseSide gives
 * the base class the criteria, columns, document kinds and server calls, and tabStatement then
 * returns one statement for each tab, while linesStatement fetches the lines of a single document.
 * The document tab reads the headers in PJ_RK; the other three tabs read the movement rows in
 * StockChange. Column lists and statements are tied only by field name, so a renamed alias has to
 * be changed in both places.
 */
#include "TF_P_RKTH.h"

#include "client_shell/U_Public_Session.h"
#include "server_access/pCCU.h"

#include <QPushButton>

using U_Public::QuotedStr;

namespace {

// The result is consumed by the base constructor, so everything here must be known without the
// form. The field names given as text are not checked by the compiler.
tp::query::DocumentQuerySide purchaseSide()
{
    using F = FooterValueType;
    using K = ColumnKind;
    tp::query::DocumentQuerySide d;
    TQueryForm::Setup& s = d.setup;
    s.form = QStringLiteral("F_P_RKTH");
    s.caption = QStringLiteral("进退货查询");
    s.criteria = TQueryForm::Dates | TQueryForm::Text | TQueryForm::Branch | TQueryForm::Warehouse | TQueryForm::Handler |
                 TQueryForm::Category;
    s.textLabel = QStringLiteral("单据号/商品：");
    s.party = TQueryForm::PartyKind::Supplier;
    s.partyLabel = QStringLiteral("供货商名称：");
    s.partyEditName = QStringLiteral("AdvEditBtn_ghs");
    s.partyHint = QStringLiteral("可以输入供货商编号、名称、简码查询");
    s.viewButton = true;
    d.tabCaptions = {QStringLiteral("进退货单查询"), QStringLiteral("进退货汇总查询"), QStringLiteral("进退货流水查询"), QStringLiteral("进货分类查询")};
    // Five names serve four tabs, because the document tab has a second dataset for the lines of
    // the current document. The order is documents, their lines, goods, line by line, categories.
    d.dataSets = {QStringLiteral("CDS_Rkd"), QStringLiteral("CDS_Rkd_mx"), QStringLiteral("CDS_Rkhz"), QStringLiteral("CDS_Rkls"),
                  QStringLiteral("ClientDataSet1")};
    // The field qk is no stored column; the document statement computes it from the four amounts
    // shown before it.
    d.documentColumns = {
        {"id", "单据号", 0, F::StaticText, "记录数："}, {"Date_Time", "单据日期", 0, F::Count}, {"Provide_Name", "供货商名称"},
        {"W_Name", "仓库名称"}, {"Personnel_Name", "经办人"}, {"YF_je", "应付金额", 0, F::Sum, {}, K::Money},
        {"SF_je", "实付金额", 0, F::Sum, {}, K::Money}, {"YH_je", "优惠金额", 0, F::Sum, {}, K::Money},
        {"yfk_je", "预付款扣除", 0, F::Sum, {}, K::Money}, {"qk", "欠款金额", 0, F::Sum, {}, K::Money}, {"Settlement", "付款方式"},
        {"u_name", "操作员"}, {"InvoiceNO", "发票号"}, {"rk_jrrq", "制单日期"}, {"bz", "备注"}};
    // Filled by linesStatement, which delivers quantities and totals as absolute values, so the
    // lines of a return appear positive here.
    d.detailColumns = {
        {"id", "单据号", 0, F::StaticText, "记录数："}, {"Date_Time", "日期", 0, F::Count}, {"W_Name", "仓库名称"},
        {"P_ID", "商品编码"}, {"P_Name", "商品名称"}, {"T_P_Unit", "单位"}, {"dj", "进价", 0, F::None, {}, K::Money},
        {"sl", "进货数量", 0, F::Sum}, {"zje", "总金额", 0, F::Sum, {}, K::Money}, {"ch", "串号"}, {"ys", "颜色"},
        {"pz", "配置"}, {"bz", "备注"}};
    // The average price has no footer sum, since averages of different goods cannot be added;
    // quantity and total can.
    d.goodsColumns = {
        {"P_ID", "商品编码", 0, F::StaticText, "记录数："}, {"P_Name", "商品名称", 0, F::Count}, {"T_P_Unit", "单位"},
        {"P_Type", "规格"}, {"NoteName", "商品类型"}, {"rksl", "进货数量", 0, F::Sum},
        {"rkje", "平均进价", 0, F::None, {}, K::Money}, {"zje", "总金额", 0, F::Sum, {}, K::Money}};
    d.lineColumns = {
        {"id", "单据号", 0, F::StaticText, "记录数："}, {"Date_Time", "单据日期", 0, F::Count}, {"DW_Name", "供货商名称"},
        {"W_Name", "仓库名称"}, {"P_ID", "商品编码"}, {"P_Name", "商品名称"}, {"T_P_Unit", "单位"},
        {"dj", "进价", 0, F::None, {}, K::Money}, {"sl", "进货数量", 0, F::Sum}, {"zje", "总金额", 0, F::Sum, {}, K::Money},
        {"ch", "串号"}, {"ys", "颜色"}, {"pz", "配置"}, {"jrrq", "制单时间"}, {"U_Name", "操作员"}};
    // Apart from splx, these fields are not what the category statement returns. It gives a row
    // per category and kind with sl and je, and those rows are folded into one row per category
    // with separate purchase and return columns, named in saleQty to returnAmount below.
    d.categoryColumns = {
        {"splx", "商品类型", 0, F::StaticText, "记录数："}, {"jhsl", "进货数量", 0, F::Sum},
        {"jhje", "进货总额", 0, F::Sum, {}, K::Money}, {"thsl", "退货数量", 0, F::Sum},
        {"thje", "退货总额", 0, F::Sum, {}, K::Money}, {"zsl", "数量合计", 0, F::Sum}, {"zje", "金额合计", 0, F::Sum, {}, K::Money}};
    // These are the zt values of the movement rows, 2 for receipts and 3 for returns, and must
    // agree with the filter in tabStatement. The Dj_zt of a document header is numbered
    // differently: 1 and 2.
    d.saleKind = 2;
    d.returnKind = 3;
    d.saleQty = QStringLiteral("jhsl");
    d.saleAmount = QStringLiteral("jhje");
    d.returnQty = QStringLiteral("thsl");
    d.returnAmount = QStringLiteral("thje");
    d.amountField = QStringLiteral("YF_je");
    d.partyField = QStringLiteral("Provide_Name");
    d.partyCaption = QStringLiteral("供货商名称：");
    // This field must stay in the document tab's select list, because a receipt already returned
    // is recognised by it.
    d.returnedField = QStringLiteral("TH_Zt");
    d.notChoosable = QStringLiteral("非入库单不能选中！");
    d.alreadyReturned = QStringLiteral("该入库单已经做过退货，不能重复选择！");
    d.reverseRight = tp::Rights::PurchaseUnpost;
    d.deleteRight = tp::Rights::PurchaseDelete;
    // Reverse posting and deletion are passed as pointers to server methods, each paired with its
    // own right above.
    d.reverse = &TServerMethods1Client::Update_Fjz_Rkd;
    d.remove = &TServerMethods1Client::Update_Delete_Rkd;
    return d;
}

} // namespace

TF_P_RKTH::TF_P_RKTH(QWidget* parent) : TDocumentQuery(purchaseSide(), parent)
{
    SpeedButton10->setToolTip(QStringLiteral("快捷键是：F2"));
    SpeedButton12->setToolTip(QStringLiteral("快捷键是：F3"));
    SpeedButton13->setToolTip(QStringLiteral("快捷键是：Esc"));
    SpeedButton_View->setToolTip(QStringLiteral("快捷键是：F4"));
    // The public members are shortcuts to datasets that the base class has already set up from the
    // names in purchaseSide, so they can be fetched only after its constructor has run.
    CDS_Rkd = dataSet(TabDocuments);
    CDS_Rkd_mx = detailDataSet(TabDocuments);
    CDS_Rkhz = dataSet(TabGoods);
    CDS_Rkls = dataSet(TabLines);
    ClientDataSet1 = dataSet(TabCategories);
}

// Only the value 1 has an effect. Any other value is ignored, so this setter cannot turn a chooser
// back into the normal query.
void TF_P_RKTH::setThZt(int zt)
{
    if (zt == 1) setChooser();
}

// ---- queries ----

QString TF_P_RKTH::tabStatement(int tab) const
{
    // the movement rows of receipts and returns, with the goods and their category
    const QString movements = QStringLiteral(
        " from StockChange a join PartBasic b on a.P_ID=b.P_ID left join Part_Class c on c.Child_Num=b.P_Specifications"
        " where a.zt in (2,3)");
    // the goods and their category beside the sums s of a goods
    const QString namedGoods =
        QStringLiteral(" join PartBasic b on s.P_ID=b.P_ID left join Part_Class c on c.Child_Num=b.P_Specifications");
    // The filters are appended straight after a where clause, so movements has to end with one.
    // They use the aliases a and b, which is why the movement query joins PartBasic even where the
    // goods are named later by namedGoods; the category filter needs b inside the grouping.
    const QString common = periodFilter(QStringLiteral("a.Date_Time")) + branchFilter(QStringLiteral("a.Chain_ID")) +
                           warehouseFilter(QStringLiteral("a.W_Name")) + handlerFilter(QStringLiteral("a.Personnel_Name")) +
                           partyFilter(QStringLiteral("a.DW_Name")) + categoryFilter(QStringLiteral("b.P_Specifications"));
    // Returns nothing for a blank search text; otherwise it returns a condition with its leading
    // "and". The caller can add columns: the line tab adds the serial number, while the goods and
    // category tabs search only the common ones.
    auto goodsText = [this](QStringList more) {
        if (textBlank()) return QString();
        QStringList cols{QStringLiteral("a.P_ID"), QStringLiteral("b.P_Name"), QStringLiteral("b.P_NameShort"), QStringLiteral("a.id"),
                         QStringLiteral("b.P_tm")};
        cols += more;
        return QStringLiteral(" and ") + textMatches(cols);
    };

    switch (tab) {
    case TabDocuments: {
        // Arrears are what remains of the payable amount: 1000 payable, 600 paid, 50 discount and
        // 100 taken from the prepayment leave 250.
        QString sql = QStringLiteral(
            "select id,Date_Time,Provide_id,Provide_Name,W_Name,InvoiceNO,u_name,TH_Zt,rk_jrrq,YF_je,SF_je,YH_je,yfk_je,"
            "YF_je-SF_je-YH_je-yfk_je as qk,Personnel_Name,Settlement,bz,bz as BZ,Dj_zt from PJ_RK");
        // As a chooser the form lists receipts only, Dj_zt 1; the normal query shows returns as
        // well.
        sql += TH_ZT() == 1 ? QStringLiteral(" where Dj_zt=1") : QStringLiteral(" where Dj_zt in (1,2)");
        sql += periodFilter(QStringLiteral("Date_Time")) + branchFilter(QStringLiteral("Chain_ID")) +
               warehouseFilter(QStringLiteral("W_Name")) + handlerFilter(QStringLiteral("Personnel_Name")) +
               partyFilter(QStringLiteral("Provide_Name"));
        // The text is compared with fields of the document header only, since this statement does
        // not join the lines.
        if (!textBlank()) sql += QStringLiteral(" and ") + textMatches({QStringLiteral("InvoiceNO"), QStringLiteral("id"), QStringLiteral("bz")});
        return sql + QStringLiteral(" order by Date_Time desc,id desc");
    }
    // Quantities are signed in the sums but absolute as weights of the average. A receipt of 10 at
    // 100 and a return stored as -2 at 90 give a quantity of 8, a total of 820 and an average of
    // 1180/12, about 98.33. Goods moved in two units give two rows, because the unit is part of
    // the grouping.
    case TabGoods:
        // the average over receipts and returns; goods whose quantities net to nothing in absolute
        // terms have no average (0), rather than failing the whole query on a division by zero.
        // Summed per goods first and named afterwards: a plan that joins every movement row to its
        // goods before grouping costs PostgreSQL several times the scan.
        return QStringLiteral("select s.P_ID,b.P_Name,s.T_P_Unit,b.P_Type,c.NoteName,s.rksl,s.rkje,s.zje from "
                              "(select a.P_ID,a.T_P_Unit,sum(a.sl) as rksl,"
                              "case when sum(abs(a.sl))=0 then 0 else sum(a.dj*abs(a.sl))/sum(abs(a.sl)) end as rkje,"
                              "sum(a.dj*a.sl) as zje") +
               movements + common + goodsText({}) + QStringLiteral(" group by a.P_ID,a.T_P_Unit) s") + namedGoods +
               QStringLiteral(" order by s.P_ID");
    // Keeps the sign of the stored quantity, unlike linesStatement, so the footer sums are net of
    // negative rows. The highest Auto_ID comes first.
    case TabLines:
        return QStringLiteral("select a.Auto_ID,a.id,a.zt,a.ztsm as Ztsm,a.P_ID,b.P_Name,a.T_P_Unit,a.dj,a.sl,a.dj*a.sl as zje,a.Date_Time,"
                              "a.U_Name,a.W_Name,a.DW_Name,a.Personnel_Name,a.ch,a.ys,a.pz,a.jrrq") +
               movements + common + goodsText({QStringLiteral("a.ch")}) + QStringLiteral(" order by a.Auto_ID desc");
    // The kind stays in both groupings so that purchases and returns can be told apart when the
    // rows are folded. Goods without a matching class are kept by the left join and gather in one
    // group with a null name.
    case TabCategories:
        // per goods first, then per category, as the by-goods tab
        return QStringLiteral("select c.NoteName as splx,s.zt,sum(s.sl) as sl,sum(s.je) as je from "
                              "(select a.P_ID,a.zt,sum(abs(a.sl)) as sl,sum(abs(a.sl)*a.dzl*a.dj) as je") +
               movements + common + goodsText({}) + QStringLiteral(" group by a.P_ID,a.zt) s") + namedGoods +
               QStringLiteral(" group by c.NoteName,s.zt order by c.NoteName,s.zt");
    default: return {};
    }
}

// Selects by document number alone, without the period or other criteria, so a document is shown
// with its full set of lines even when the search matched only one. Ascending Auto_ID sets the
// order of the lines.
QString TF_P_RKTH::linesStatement(const QString& id) const
{
    return QStringLiteral("select a.Auto_ID,a.id,a.zt,a.P_ID,b.P_Name,a.T_P_Unit,a.dj,abs(a.sl) as sl,a.dj*abs(a.sl) as zje,a.Date_Time,"
                          "a.U_Name,a.W_Name,a.DW_Name,a.Personnel_Name,a.ch,a.ys,a.pz,a.bz"
                          " from StockChange a join PartBasic b on a.P_ID=b.P_ID where a.id=") +
           QuotedStr(id) + QStringLiteral(" order by a.Auto_ID");
}
