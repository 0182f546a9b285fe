/*
 * Describes the sales and returns query to the shared document query and writes its SQL. salesSide
 * supplies criteria, columns, messages and server calls; tabStatement builds the statement of a
 * tab and linesStatement that of one document's lines. The documents tab reads the headers in
 * PJ_CK, while the goods, lines and category tabs read the movements in StockChange. The field
 * names in the column lists must match the names the statements select. The form also serves as
 * the chooser from which a return picks its sale.
 */
#include "TF_S_XS_TH.h"

#include "client_shell/U_Public_Session.h"
#include "server_access/ClientDataSet.h"
#include "server_access/pCCU.h"

#include <QShowEvent>

using U_Public::QuotedStr;

namespace {

tp::query::DocumentQuerySide salesSide()
{
    using F = FooterValueType;
    using K = ColumnKind;
    tp::query::DocumentQuerySide d;
    // A reference into d, so everything set through s is part of the returned description.
    TQueryForm::Setup& s = d.setup;
    s.form = QStringLiteral("F_S_XS_TH");
    s.caption = QStringLiteral("销售及退货查询");
    s.criteria = TQueryForm::Dates | TQueryForm::Text | TQueryForm::Branch | TQueryForm::Warehouse | TQueryForm::Handler |
                 TQueryForm::Category;
    s.textLabel = QStringLiteral("单据号/商品：");
    s.party = TQueryForm::PartyKind::CustomerMember;
    s.partyLabel = QStringLiteral("客户/会员：");
    s.partyEditName = QStringLiteral("AdvEditBtn_kh");
    s.partyHint = QStringLiteral("可以输入客户或会员的编号、名称、简码或电话查询");
    s.viewButton = true;
    d.tabCaptions = {QStringLiteral("销退货单查询"), QStringLiteral("销退货汇总查询"), QStringLiteral("销退货流水查询"), QStringLiteral("销售分类查询")};
    // Five names for four tabs, because the documents tab has a second set for the lines of the
    // chosen document. The constructor picks them up again under these names.
    d.dataSets = {QStringLiteral("CDS_XSTHD"), QStringLiteral("CDS_XSTHD_mx"), QStringLiteral("CDS_XTHZ"), QStringLiteral("CDS_XTLS"),
                  QStringLiteral("ClientDataSet1")};
    // The footer caption under id and the count under Date_Time read as one phrase, so these two
    // columns belong side by side. The qk and lr fields are not stored but calculated in the
    // documents statement.
    d.documentColumns = {
        {"id", "单据号", 0, F::StaticText, "记录数："}, {"Date_Time", "单据日期", 0, F::Count}, {"C_Name", "客户/会员"},
        {"W_Name", "仓库名称"}, {"Personnel_Name", "经办人"}, {"YS_je", "应收金额", 0, F::Sum, {}, K::Money},
        {"SS_je", "实收金额", 0, F::Sum, {}, K::Money}, {"YH_je", "优惠金额", 0, F::Sum, {}, K::Money},
        {"yfk_je", "预付款扣除", 0, F::Sum, {}, K::Money}, {"qk", "欠款金额", 0, F::Sum, {}, K::Money},
        {"FK_Xj", "现金", 0, F::Sum, {}, K::Money}, {"FK_Czk", "储值卡", 0, F::Sum, {}, K::Money},
        {"FK_Xyk", "信用卡", 0, F::Sum, {}, K::Money}, {"FK_Djq", "代金券", 0, F::Sum, {}, K::Money},
        {"fk_zfb", "支付宝", 0, F::Sum, {}, K::Money}, {"fk_wx", "微信", 0, F::Sum, {}, K::Money},
        {"FK_Qt1", "扫呗", 0, F::Sum, {}, K::Money}, {"FK_Qt2", "其它", 0, F::Sum, {}, K::Money}, {"ZfbWx_ID", "支付备注"},
        {"XS_CB", "销售成本", 0, F::Sum, {}, K::Money}, {"lr", "利润", 0, F::Sum, {}, K::Money}, {"Settlement", "付款方式"},
        {"InvoiceNO", "发票号"}, {"ck_jrrq", "制单日期"}, {"u_name", "操作员"}, {"BZ", "备注"}};
    // InvoiceNO is headed as a contact phone here and as an invoice number on the documents tab:
    // these rows come from StockChange, those from PJ_CK.
    d.detailColumns = {
        {"id", "单据号", 0, F::StaticText, "记录数："}, {"Date_Time", "日期", 0, F::Count}, {"W_Name", "仓库名称"},
        {"P_ID", "商品编码"}, {"P_Name", "商品名称"}, {"T_P_Unit", "单位"}, {"InvoiceNO", "联系电话"},
        {"dj", "单价", 0, F::None, {}, K::Money}, {"dzl", "折扣率"}, {"sl", "销售数量", 0, F::Sum},
        {"zje", "总金额", 0, F::Sum, {}, K::Money}, {"ch", "串号"}, {"ys", "颜色"}, {"pz", "配置"}, {"bz", "备注"}};
    d.goodsColumns = {
        {"P_ID", "商品编码", 0, F::StaticText, "记录数："}, {"P_Name", "商品名称", 0, F::Count}, {"P_Unit", "单位"},
        {"P_Type", "规格"}, {"NoteName", "商品类型"}, {"xssl", "销售数量", 0, F::Sum},
        {"xscb", "销售成本", 0, F::Sum, {}, K::Money}, {"xsje", "销售总额", 0, F::Sum, {}, K::Money},
        {"lr", "利润", 0, F::Sum, {}, K::Money}};
    d.lineColumns = {
        {"id", "单据号", 0, F::StaticText, "记录数："}, {"Date_Time", "单据日期", 0, F::Count}, {"DW_Name", "客户名称"},
        {"W_Name", "仓库名称"}, {"P_ID", "商品编码"}, {"P_Name", "商品名称"}, {"T_P_Unit", "单位"},
        {"dj", "单价", 0, F::None, {}, K::Money}, {"InvoiceNO", "联系电话"}, {"dzl", "折扣率"}, {"sl", "销售数量", 0, F::Sum},
        {"zje", "总金额", 0, F::Sum, {}, K::Money}, {"cb", "成本", 0, F::None, {}, K::Money},
        {"lr", "利润", 0, F::Sum, {}, K::Money}, {"ch", "串号"}, {"ys", "颜色"}, {"pz", "配置"}, {"Settlement", "付款方式"},
        {"jrrq", "制单日期"}, {"bz", "备注"}, {"U_Name", "操作员"}, {"Personnel_Name", "经办人"}};
    // The category statement yields just splx, zt, sl and je, one row per category and kind. The
    // quantity and amount columns here are made from those rows, with the kinds and field names
    // set below.
    d.categoryColumns = {
        {"splx", "商品类型", 0, F::StaticText, "记录数："}, {"xssl", "销售数量", 0, F::Sum},
        {"xsje", "销售总额", 0, F::Sum, {}, K::Money}, {"thsl", "退货数量", 0, F::Sum},
        {"thje", "退货总额", 0, F::Sum, {}, K::Money}, {"zsl", "数量合计", 0, F::Sum}, {"zje", "金额合计", 0, F::Sum, {}, K::Money}};
    // These kinds must agree with the condition on a.zt in tabStatement, which fetches 4 and 5.
    d.saleKind = 4;
    d.returnKind = 5;
    d.saleQty = QStringLiteral("xssl");
    d.saleAmount = QStringLiteral("xsje");
    d.returnQty = QStringLiteral("thsl");
    d.returnAmount = QStringLiteral("thje");
    d.categoryAmountsMoney = true;
    d.viewOnEveryTab = true;
    d.commandsFollowTab = true;
    d.amountField = QStringLiteral("YS_je");
    d.partyField = QStringLiteral("C_Name");
    d.partyCaption = QStringLiteral("客户名称：");
    // No column shows th_zt, yet the documents statement has to go on selecting it, or this
    // setting would name a missing field.
    d.returnedField = QStringLiteral("th_zt");
    d.notChoosable = QStringLiteral("非销售单不能选中！");
    d.alreadyReturned = QStringLiteral("该销售单已经做过退货，不能重复选择！");
    d.tillPrefix = QStringLiteral("LS");
    d.reverseRight = tp::Rights::SalesUnpost;
    d.deleteRight = tp::Rights::SalesDelete;
    // Kept as pointers to server methods, so the shared query can call them without knowing about
    // sales.
    d.reverse = &TServerMethods1Client::Update_Fjz_Ckd;
    d.remove = &TServerMethods1Client::Update_Delete_Ckd;
    return d;
}

// The customers whose id, name, short name or phone contains the free text.
QString customerMatch(const TQueryForm& f, const QString& column)
{
    return column + QStringLiteral(" in (select C_ID from CustomerBasic where ") +
           f.textMatches({QStringLiteral("C_ID"), QStringLiteral("C_Name"), QStringLiteral("C_NameShort"), QStringLiteral("C_Tel")}) +
           QLatin1Char(')');
}

} // namespace

// The members are shorthand for the sets of the base class; TF_S_XSTH reads the chosen sale's id
// through CDS_XSTHD.
TF_S_XS_TH::TF_S_XS_TH(QWidget* parent) : TDocumentQuery(salesSide(), parent)
{
    CDS_XSTHD = dataSet(TabDocuments);
    CDS_XSTHD_mx = detailDataSet(TabDocuments);
    CDS_XTHZ = dataSet(TabGoods);
    CDS_XTLS = dataSet(TabLines);
    ClientDataSet1 = dataSet(TabCategories);
}

void TF_S_XS_TH::showEvent(QShowEvent* event)
{
    TDocumentQuery::showEvent(event);
    // A show event comes with every showing of the form, but the columns need hiding once. The
    // right is therefore read at the first showing and not again for this form object.
    if (m_costChecked) return;
    m_costChecked = true;
    // without "销售查询显示成本价" no cost or profit figure is shown
    if (U_Public::HasRight(tp::Rights::SalesQueryCost)) return;
    // The category tab and the document's line list have no cost or profit column, so three grids
    // are enough.
    grid(TabDocuments)->setColumnVisible(QStringLiteral("XS_CB"), false);
    grid(TabDocuments)->setColumnVisible(QStringLiteral("lr"), false);
    grid(TabGoods)->setColumnVisible(QStringLiteral("xscb"), false);
    grid(TabGoods)->setColumnVisible(QStringLiteral("lr"), false);
    grid(TabLines)->setColumnVisible(QStringLiteral("cb"), false);
    grid(TabLines)->setColumnVisible(QStringLiteral("lr"), false);
}

// ---- queries ----

QString TF_S_XS_TH::tabStatement(int tab) const
{
    // the movement rows of sales and returns, with the goods and their category
    const QString movements = QStringLiteral(
        " from StockChange a join PartBasic b on a.P_ID=b.P_ID left join Part_Class c on c.Child_Num=b.P_Specifications"
        " where a.zt in (4,5)");
    // These pieces are appended straight after a finished condition, so each must bring its own
    // leading "and" or be empty.
    const QString common = periodFilter(QStringLiteral("a.Date_Time")) + branchFilter(QStringLiteral("a.Chain_ID")) +
                           warehouseFilter(QStringLiteral("a.W_Name")) + handlerFilter(QStringLiteral("a.Personnel_Name")) +
                           partyFilter(QStringLiteral("a.DW_Name")) + categoryFilter(QStringLiteral("b.P_Specifications"));
    // A blank search box adds no condition. Callers pass further columns to search, as the lines
    // tab does with the serial number.
    auto goodsText = [this](QStringList more) {
        if (textBlank()) return QString();
        QStringList cols{QStringLiteral("a.P_ID"), QStringLiteral("b.P_Name"), QStringLiteral("b.P_NameShort"), QStringLiteral("a.id"),
                         QStringLiteral("b.P_Tm")};
        cols += more;
        return QStringLiteral(" and ") + textMatches(cols);
    };

    switch (tab) {
    case TabDocuments: {
        // With 1000 due, 700 paid, 50 discount and 100 deducted from the prepayment, qk is 150. At
        // a cost of 600, lr is 1000 - 600 - 50 = 350, so the discount lowers the profit but the
        // form of payment does not.
        QString sql = QStringLiteral(
            "select id,Date_Time,C_id,C_Name,W_Name,Personnel_Name,YS_je,SS_je,YH_je,yfk_je,YS_je-SS_je-YH_je-yfk_je as qk,"
            "FK_Xj,FK_Czk,FK_Xyk,FK_Djq,FK_Zfb as fk_zfb,FK_Wx as fk_wx,FK_Qt1,FK_Qt2,ZfbWx_ID,XS_CB,YS_je-XS_CB-YH_je as lr,"
            "Settlement,InvoiceNO,ck_jrrq,U_Name as u_name,bz as BZ,Dj_zt,th_zt,Chain_ID from PJ_CK where Dj_zt in (1,2)");
        sql += periodFilter(QStringLiteral("Date_Time")) + branchFilter(QStringLiteral("Chain_ID")) +
               warehouseFilter(QStringLiteral("W_Name")) + handlerFilter(QStringLiteral("Personnel_Name")) +
               partyFilter(QStringLiteral("C_Name"));
        // The brackets hold both alternatives together. Without them the "or" would bind more
        // loosely than the "and" before it and let in documents outside the chosen period or
        // branch.
        if (!textBlank())
            sql += QStringLiteral(" and (") + textMatches({QStringLiteral("InvoiceNO"), QStringLiteral("id"), QStringLiteral("bz")}) +
                   QStringLiteral(" or ") + customerMatch(*this, QStringLiteral("C_id")) + QLatin1Char(')');
        // Documents of the same date are ordered by id, so their sequence does not vary between
        // runs.
        return sql + QStringLiteral(" order by Date_Time desc,id desc");
    }
    // Two pieces at 100 with rate 0.9 and cost 60 give a total of 180, a cost of 120 and a profit
    // of 60. Returns are stored with negative quantities, so taking one piece back adds -90, -60
    // and -30 and the sums come out net.
    case TabGoods:
        return QStringLiteral("select a.P_ID,b.P_Name,b.P_Unit,b.P_Type,c.NoteName,sum(a.sl) as xssl,sum(a.sl*a.cb) as xscb,"
                              "sum(a.dj*a.sl*a.dzl) as xsje,sum((a.dj*a.dzl-a.cb)*a.sl) as lr") +
               movements + common + goodsText({}) + QStringLiteral(" group by a.P_ID,b.P_Name,b.P_Unit,b.P_Type,c.NoteName order by a.P_ID");
    case TabLines: {
        QString text = goodsText({QStringLiteral("a.ch"), QStringLiteral("a.InvoiceNO")});
        // The customer condition goes in before the closing bracket: " and (A or B)" becomes " and
        // (A or B or C)". This relies on textMatches ending in that bracket. An empty text is
        // skipped, as it has no last character to insert before.
        if (!text.isEmpty()) text.insert(text.size() - 1, QStringLiteral(" or ") + customerMatch(*this, QStringLiteral("a.DW_ID")));
        return QStringLiteral("select a.Auto_ID,a.id,a.zt,a.Date_Time,a.DW_Name,a.W_Name,a.P_ID,b.P_Name,a.T_P_Unit,a.dj,a.InvoiceNO,a.dzl,"
                              "a.sl,a.dj*a.sl*a.dzl as zje,a.cb,(a.dj*a.dzl-a.cb)*a.sl as lr,a.ch,a.ys,a.pz,a.Settlement,a.jrrq,a.bz,"
                              "a.U_Name,a.Personnel_Name") +
               movements + common + text + QStringLiteral(" order by a.Auto_ID desc");
    }
    // Grouping by a.zt as well keeps sales and returns in separate rows instead of netting them.
    // Goods without a category survive the left join and gather under an empty name.
    case TabCategories:
        return QStringLiteral("select c.NoteName as splx,a.zt,sum(a.sl) as sl,sum(a.sl*a.dzl*a.dj) as je") + movements + common +
               goodsText({}) + QStringLiteral(" group by c.NoteName,a.zt order by c.NoteName,a.zt");
    default: return {};
    }
}

// A return row with quantity -2, price 50 and rate 1 is shown as 2 and 100, while the lines tab
// lists the same row as -2 and -100. Rows of other kinds keep their stored sign.
QString TF_S_XS_TH::linesStatement(const QString& id) const
{
    // a return's rows are stored negative: the lines show what went back
    return QStringLiteral(
        "select a.Auto_ID,a.id,a.zt,a.ztsm as Ztsm,a.P_ID,b.P_Name,a.T_P_Unit,a.dj,"
        "case when a.zt=5 then abs(a.sl) else a.sl end as sl,"
        "case when a.zt=5 then a.dj*abs(a.sl)*a.dzl else a.dj*a.sl*a.dzl end as zje,"
        "a.dzl,a.Date_Time,a.U_Name,a.W_Name,a.DW_Name,a.InvoiceNO,a.Personnel_Name,a.Compare_ZW,a.ch,a.pz,a.ys,a.bz"
        " from StockChange a join PartBasic b on a.P_ID=b.P_ID where a.id=") +
           QuotedStr(id) + QStringLiteral(" order by a.Auto_ID");
}
