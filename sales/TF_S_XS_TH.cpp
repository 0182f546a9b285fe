#include "TF_S_XS_TH.h"

#include "client_shell/DBGridEh.h"
#include "client_shell/DocumentPackets.h"
#include "client_shell/F_Delete_dj.h"
#include "client_shell/F_wx_fjz.h"
#include "client_shell/U_Print.h"
#include "client_shell/U_Public_Session.h"
#include "server_access/ClientDataSet.h"
#include "server_access/MsgService.h"
#include "server_access/ServerCall.h"
#include "server_access/U_Public_Net.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTabWidget>
#include <QToolButton>

using U_Public::QuotedStr;

namespace {

TQueryForm::Setup xsThSetup()
{
    TQueryForm::Setup s;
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
    return s;
}

// The customers whose id, name, short name or phone contains the free text.
QString customerMatch(const TQueryForm& f, const QString& column)
{
    return column + QStringLiteral(" in (select C_ID from CustomerBasic where ") +
           f.textMatches({QStringLiteral("C_ID"), QStringLiteral("C_Name"), QStringLiteral("C_NameShort"), QStringLiteral("C_Tel")}) +
           QLatin1Char(')');
}

} // namespace

TF_S_XS_TH::TF_S_XS_TH(QWidget* parent) : TQueryForm(xsThSetup(), parent)
{
    SpeedButton_Fjz = toolButton("SpeedButton_Fjz", QStringLiteral("反结账"));
    SpeedButton_Delete = toolButton("SpeedButton_Delete", QStringLiteral("删除单据"));
    SpeedButton_Select = toolButton("SpeedButton_Select", QStringLiteral("选中"));
    SpeedButton_Select->hide();
    connect(SpeedButton_View, &QPushButton::clicked, this, &TF_S_XS_TH::viewDocument);
    connect(SpeedButton_Fjz, &QPushButton::clicked, this, &TF_S_XS_TH::reversePosting);
    connect(SpeedButton_Delete, &QPushButton::clicked, this, &TF_S_XS_TH::deleteDocument);
    connect(SpeedButton_Select, &QPushButton::clicked, this, &TF_S_XS_TH::choose);

    addTab(QStringLiteral("销退货单查询"), QStringLiteral("DBGridEh1"), QStringLiteral("CDS_XSTHD"));
    addDetail(TabDocuments, QStringLiteral("单据号码："), QStringLiteral("该单据商品明细"), QStringLiteral("DBGridEh2"), QStringLiteral("CDS_XSTHD_mx"));
    addTab(QStringLiteral("销退货汇总查询"), QStringLiteral("DBGridEh3"), QStringLiteral("CDS_XTHZ"));
    addTab(QStringLiteral("销退货流水查询"), QStringLiteral("DBGridEh4"), QStringLiteral("CDS_XTLS"));
    addTab(QStringLiteral("销售分类查询"), QStringLiteral("DBGridEh5"), QStringLiteral("ClientDataSet1"));
    CDS_XSTHD = dataSet(TabDocuments);
    CDS_XSTHD_mx = detailDataSet(TabDocuments);
    CDS_XTHZ = dataSet(TabGoods);
    CDS_XTLS = dataSet(TabLines);
    ClientDataSet1 = dataSet(TabCategories);
    ClientDataSet1->addFieldDef(QStringLiteral("splx"), tp::FieldType::String, 50);
    ClientDataSet1->addFieldDef(QStringLiteral("xssl"), tp::FieldType::Float);
    ClientDataSet1->addFieldDef(QStringLiteral("xsje"), tp::FieldType::Currency);
    ClientDataSet1->addFieldDef(QStringLiteral("thsl"), tp::FieldType::Float);
    ClientDataSet1->addFieldDef(QStringLiteral("thje"), tp::FieldType::Currency);
    ClientDataSet1->addFieldDef(QStringLiteral("zsl"), tp::FieldType::Float);
    ClientDataSet1->addFieldDef(QStringLiteral("zje"), tp::FieldType::Currency);
    buildColumns();

    QMenu* m = gridMenu(TabDocuments);
    m->addAction(QStringLiteral("查看单据"), this, &TF_S_XS_TH::viewDocument);
    m->addAction(QStringLiteral("反 结 账"), this, &TF_S_XS_TH::reversePosting);
    m->addAction(QStringLiteral("查看本单明细"), this, &TF_S_XS_TH::documentLines);
    gridMenu(TabGoods)->addAction(QStringLiteral("查看单据"), this, &TF_S_XS_TH::viewDocument);
    gridMenu(TabGoods)->addAction(QStringLiteral("查看该商品明细"), this, &TF_S_XS_TH::goodsLines);
    gridMenu(TabLines)->addAction(QStringLiteral("查看单据"), this, &TF_S_XS_TH::viewDocument);
    gridMenu(TabCategories)->addAction(QStringLiteral("查看单据"), this, &TF_S_XS_TH::viewDocument);

    connect(grid(TabDocuments), &QAbstractItemView::clicked, this, &TF_S_XS_TH::showLines);
    connect(grid(TabDocuments), &QAbstractItemView::doubleClicked, this, [this] {
        if (m_thzt == 1) choose();
        else viewDocument();
    });
    connect(grid(TabGoods), &QAbstractItemView::doubleClicked, this, &TF_S_XS_TH::goodsLines);
    connect(grid(TabLines), &QAbstractItemView::doubleClicked, this, [this] {
        if (CDS_XTLS->Active() && !CDS_XTLS->IsEmpty()) drillToLines(CDS_XTLS->FieldByName(QStringLiteral("P_ID")).AsString());
    });
    // a double click on the category summary has no row of a line to follow: it does nothing

    bindKey(Qt::Key_F2, [this] { exportCurrent(); });
    bindKey(Qt::Key_F3, [this] { printCurrent(); });
    bindKey(Qt::Key_F4, [this] { viewDocument(); });
    finishSetup();
}

void TF_S_XS_TH::buildColumns()
{
    auto money = [](DBGridEh* g, const char* f) { g->setFooter(QString::fromLatin1(f), FooterValueType::Sum); };
    auto count = [](DBGridEh* g, const char* first, const char* second) {
        g->setFooter(QString::fromLatin1(first), FooterValueType::StaticText, QStringLiteral("记录数："));
        g->setFooter(QString::fromLatin1(second), FooterValueType::Count);
    };
    auto cols = [](DBGridEh* g, std::initializer_list<std::pair<const char*, const char*>> list) {
        for (const auto& [field, title] : list) g->addColumn(QString::fromLatin1(field), QString::fromUtf8(title));
    };

    DBGridEh* g1 = grid(TabDocuments);
    cols(g1, {{"id", "单据号"},           {"Date_Time", "单据日期"}, {"C_Name", "客户/会员"},   {"W_Name", "仓库名称"},
              {"Personnel_Name", "经办人"}, {"YS_je", "应收金额"},    {"SS_je", "实收金额"},     {"YH_je", "优惠金额"},
              {"yfk_je", "预付款扣除"},    {"qk", "欠款金额"},        {"FK_Xj", "现金"},          {"FK_Czk", "储值卡"},
              {"FK_Xyk", "信用卡"},        {"FK_Djq", "代金券"},      {"fk_zfb", "支付宝"},       {"fk_wx", "微信"},
              {"FK_Qt1", "扫呗"},          {"FK_Qt2", "其它"},        {"ZfbWx_ID", "支付备注"},   {"XS_CB", "销售成本"},
              {"lr", "利润"},              {"Settlement", "付款方式"}, {"InvoiceNO", "发票号"},    {"ck_jrrq", "制单日期"},
              {"u_name", "操作员"},        {"BZ", "备注"}});
    count(g1, "id", "Date_Time");
    g1->setColumnKind({"YS_je", "SS_je", "YH_je", "yfk_je", "qk", "FK_Xj", "FK_Czk", "FK_Xyk", "FK_Djq", "fk_zfb", "fk_wx", "FK_Qt1", "FK_Qt2", "XS_CB", "lr"}, ColumnKind::Money);
    for (const char* f : {"YS_je", "SS_je", "YH_je", "yfk_je", "qk", "FK_Xj", "FK_Czk", "FK_Xyk", "FK_Djq", "fk_zfb", "fk_wx", "FK_Qt1",
                          "FK_Qt2", "XS_CB", "lr"})
        money(g1, f);

    DBGridEh* g2 = detailGrid(TabDocuments);
    cols(g2, {{"id", "单据号"},      {"Date_Time", "日期"},   {"W_Name", "仓库名称"}, {"P_ID", "商品编码"}, {"P_Name", "商品名称"},
              {"T_P_Unit", "单位"},  {"InvoiceNO", "联系电话"}, {"dj", "单价"},      {"dzl", "折扣率"},     {"sl", "销售数量"},
              {"zje", "总金额"},     {"ch", "串号"},           {"ys", "颜色"},        {"pz", "配置"},        {"bz", "备注"}});
    count(g2, "id", "Date_Time");
    g2->setColumnKind({"dj", "zje"}, ColumnKind::Money);
    money(g2, "sl");
    money(g2, "zje");

    DBGridEh* g3 = grid(TabGoods);
    cols(g3, {{"P_ID", "商品编码"}, {"P_Name", "商品名称"}, {"P_Unit", "单位"}, {"P_Type", "规格"}, {"NoteName", "商品类型"},
              {"xssl", "销售数量"}, {"xscb", "销售成本"}, {"xsje", "销售总额"}, {"lr", "利润"}});
    count(g3, "P_ID", "P_Name");
    g3->setColumnKind({"xscb", "xsje", "lr"}, ColumnKind::Money);
    for (const char* f : {"xssl", "xscb", "xsje", "lr"}) money(g3, f);

    DBGridEh* g4 = grid(TabLines);
    cols(g4, {{"id", "单据号"},        {"Date_Time", "单据日期"}, {"DW_Name", "客户名称"},  {"W_Name", "仓库名称"},
              {"P_ID", "商品编码"},    {"P_Name", "商品名称"},   {"T_P_Unit", "单位"},      {"dj", "单价"},
              {"InvoiceNO", "联系电话"}, {"dzl", "折扣率"},        {"sl", "销售数量"},        {"zje", "总金额"},
              {"cb", "成本"},          {"lr", "利润"},           {"ch", "串号"},            {"ys", "颜色"},
              {"pz", "配置"},          {"Settlement", "付款方式"}, {"jrrq", "制单日期"},     {"bz", "备注"},
              {"U_Name", "操作员"},    {"Personnel_Name", "经办人"}});
    count(g4, "id", "Date_Time");
    g4->setColumnKind({"dj", "zje", "cb", "lr"}, ColumnKind::Money);
    for (const char* f : {"sl", "zje", "lr"}) money(g4, f);

    DBGridEh* g5 = grid(TabCategories);
    cols(g5, {{"splx", "商品类型"}, {"xssl", "销售数量"}, {"xsje", "销售总额"}, {"thsl", "退货数量"}, {"thje", "退货总额"},
              {"zsl", "数量合计"}, {"zje", "金额合计"}});
    g5->setFooter(QStringLiteral("splx"), FooterValueType::StaticText, QStringLiteral("记录数："));
    for (const char* f : {"xssl", "xsje", "thsl", "thje", "zsl", "zje"}) money(g5, f);
    g5->setColumnKind({"xsje", "thje", "zje"}, ColumnKind::Money);
}

void TF_S_XS_TH::setChooser()
{
    m_thzt = 1;
    for (int t : {TabGoods, TabLines, TabCategories}) setTabShown(t, false);
    setCurrentTab(TabDocuments);
    SpeedButton_Delete->hide();
    SpeedButton_Select->show();
}

void TF_S_XS_TH::showEvent(QShowEvent* event)
{
    TQueryForm::showEvent(event);
    if (m_costChecked) return;
    m_costChecked = true;
    // without "销售查询显示成本价" no cost or profit figure is shown
    if (U_Public::HasRight(3, 38)) return;
    grid(TabDocuments)->setColumnVisible(QStringLiteral("XS_CB"), false);
    grid(TabDocuments)->setColumnVisible(QStringLiteral("lr"), false);
    grid(TabGoods)->setColumnVisible(QStringLiteral("xscb"), false);
    grid(TabGoods)->setColumnVisible(QStringLiteral("lr"), false);
    grid(TabLines)->setColumnVisible(QStringLiteral("cb"), false);
    grid(TabLines)->setColumnVisible(QStringLiteral("lr"), false);
}

void TF_S_XS_TH::tabChanged(int tab)
{
    const bool documents = tab == TabDocuments;
    AdvEditBtn_splx->setEnabled(!documents);
    SpeedButton3->setEnabled(!documents);
    SpeedButton_Fjz->setEnabled(documents);
    SpeedButton_Delete->setEnabled(documents);
}

// ---- queries ----

QString TF_S_XS_TH::tabStatement(int tab) const
{
    // the movement rows of sales and returns, with the goods and their category
    const QString movements = QStringLiteral(
        " from StockChange a join PartBasic b on a.P_ID=b.P_ID left join Part_Class c on c.Child_Num=b.P_Specifications"
        " where a.zt in (4,5)");
    const QString common = periodFilter(QStringLiteral("a.Date_Time")) + branchFilter(QStringLiteral("a.Chain_ID")) +
                           warehouseFilter(QStringLiteral("a.W_Name")) + handlerFilter(QStringLiteral("a.Personnel_Name")) +
                           partyFilter(QStringLiteral("a.DW_Name")) + categoryFilter(QStringLiteral("b.P_Specifications"));
    auto goodsText = [this](QStringList more) {
        if (textBlank()) return QString();
        QStringList cols{QStringLiteral("a.P_ID"), QStringLiteral("b.P_Name"), QStringLiteral("b.P_NameShort"), QStringLiteral("a.id"),
                         QStringLiteral("b.P_Tm")};
        cols += more;
        return QStringLiteral(" and ") + textMatches(cols);
    };

    switch (tab) {
    case TabDocuments: {
        QString sql = QStringLiteral(
            "select id,Date_Time,C_id,C_Name,W_Name,Personnel_Name,YS_je,SS_je,YH_je,yfk_je,YS_je-SS_je-YH_je-yfk_je as qk,"
            "FK_Xj,FK_Czk,FK_Xyk,FK_Djq,FK_Zfb as fk_zfb,FK_Wx as fk_wx,FK_Qt1,FK_Qt2,ZfbWx_ID,XS_CB,YS_je-XS_CB-YH_je as lr,"
            "Settlement,InvoiceNO,ck_jrrq,U_Name as u_name,bz as BZ,Dj_zt,th_zt,Chain_ID from PJ_CK where Dj_zt in (1,2)");
        sql += periodFilter(QStringLiteral("Date_Time")) + branchFilter(QStringLiteral("Chain_ID")) +
               warehouseFilter(QStringLiteral("W_Name")) + handlerFilter(QStringLiteral("Personnel_Name")) +
               partyFilter(QStringLiteral("C_Name"));
        if (!textBlank())
            sql += QStringLiteral(" and (") + textMatches({QStringLiteral("InvoiceNO"), QStringLiteral("id"), QStringLiteral("bz")}) +
                   QStringLiteral(" or ") + customerMatch(*this, QStringLiteral("C_id")) + QLatin1Char(')');
        return sql + QStringLiteral(" order by Date_Time desc,id desc");
    }
    case TabGoods:
        return QStringLiteral("select a.P_ID,b.P_Name,b.P_Unit,b.P_Type,c.NoteName,sum(a.sl) as xssl,sum(a.sl*a.cb) as xscb,"
                              "sum(a.dj*a.sl*a.dzl) as xsje,sum((a.dj*a.dzl-a.cb)*a.sl) as lr") +
               movements + common + goodsText({}) + QStringLiteral(" group by a.P_ID,b.P_Name,b.P_Unit,b.P_Type,c.NoteName order by a.P_ID");
    case TabLines: {
        QString text = goodsText({QStringLiteral("a.ch"), QStringLiteral("a.InvoiceNO")});
        if (!text.isEmpty()) text.insert(text.size() - 1, QStringLiteral(" or ") + customerMatch(*this, QStringLiteral("a.DW_ID")));
        return QStringLiteral("select a.Auto_ID,a.id,a.zt,a.Date_Time,a.DW_Name,a.W_Name,a.P_ID,b.P_Name,a.T_P_Unit,a.dj,a.InvoiceNO,a.dzl,"
                              "a.sl,a.dj*a.sl*a.dzl as zje,a.cb,(a.dj*a.dzl-a.cb)*a.sl as lr,a.ch,a.ys,a.pz,a.Settlement,a.jrrq,a.bz,"
                              "a.U_Name,a.Personnel_Name") +
               movements + common + text + QStringLiteral(" order by a.Auto_ID desc");
    }
    case TabCategories:
        return QStringLiteral("select c.NoteName as splx,a.zt,sum(a.sl) as sl,sum(a.sl*a.dzl*a.dj) as je") + movements + common +
               goodsText({}) + QStringLiteral(" group by c.NoteName,a.zt order by c.NoteName,a.zt");
    default: return {};
    }
}

void TF_S_XS_TH::runQuery(int tab)
{
    const QString sql = tabStatement(tab);
    switch (tab) {
    case TabDocuments:
        if (U_Public::Select_SQL(sql, *CDS_XSTHD) && !CDS_XSTHD->IsEmpty()) CDS_XSTHD->First();
        showLines();
        break;
    case TabGoods:
        if (U_Public::Select_SQL(sql, *CDS_XTHZ) && !CDS_XTHZ->IsEmpty()) CDS_XTHZ->First();
        break;
    case TabLines:
        if (U_Public::Select_SQL(sql, *CDS_XTLS) && !CDS_XTLS->IsEmpty()) CDS_XTLS->First();
        break;
    case TabCategories: {
        tp::ClientDataSet sums;
        if (!U_Public::Select_SQL(sql, sums)) break;
        Fold(sums, *ClientDataSet1,
             {QStringLiteral("splx"), QStringLiteral("zt"), QStringLiteral("sl"), QStringLiteral("je"), 4, 5, QStringLiteral("splx"),
              QStringLiteral("xssl"), QStringLiteral("xsje"), QStringLiteral("thsl"), QStringLiteral("thje"), QStringLiteral("zsl"),
              QStringLiteral("zje")});
        break;
    }
    default: break;
    }
}

void TF_S_XS_TH::showLines()
{
    if (!CDS_XSTHD->Active() || CDS_XSTHD->IsEmpty()) {
        detailNumber(TabDocuments)->clear();
        if (CDS_XSTHD_mx->Active()) CDS_XSTHD_mx->EmptyDataSet();
        return;
    }
    const QString id = CDS_XSTHD->FieldByName(QStringLiteral("id")).AsString();
    detailNumber(TabDocuments)->setText(id);
    // a return's rows are stored negative: the lines show what went back
    const QString sql = QStringLiteral(
        "select a.Auto_ID,a.id,a.zt,a.ztsm as Ztsm,a.P_ID,b.P_Name,a.T_P_Unit,a.dj,"
        "case when a.zt=5 then abs(a.sl) else a.sl end as sl,"
        "case when a.zt=5 then a.dj*abs(a.sl)*a.dzl else a.dj*a.sl*a.dzl end as zje,"
        "a.dzl,a.Date_Time,a.U_Name,a.W_Name,a.DW_Name,a.InvoiceNO,a.Personnel_Name,a.Compare_ZW,a.ch,a.pz,a.ys,a.bz"
        " from StockChange a join PartBasic b on a.P_ID=b.P_ID where a.id=") +
                        QuotedStr(id) + QStringLiteral(" order by a.Auto_ID");
    tp::BusyCursor busy;
    U_Public::Select_SQL(sql, *CDS_XSTHD_mx);
}

// ---- drill-downs ----

void TF_S_XS_TH::drillToLines(const QString& text)
{
    AdvEdit_cx->setText(text);
    setCurrentTab(TabLines);
    Query();
}

void TF_S_XS_TH::documentLines()
{
    if (CDS_XSTHD->Active() && !CDS_XSTHD->IsEmpty()) drillToLines(CDS_XSTHD->FieldByName(QStringLiteral("id")).AsString());
}

void TF_S_XS_TH::goodsLines()
{
    if (CDS_XTHZ->Active() && !CDS_XTHZ->IsEmpty()) drillToLines(CDS_XTHZ->FieldByName(QStringLiteral("P_ID")).AsString());
}

// ---- view, reverse posting, deletion, choice ----

void TF_S_XS_TH::viewDocument()
{
    if (currentTab() == TabDocuments) {
        if (!CDS_XSTHD->Active() || CDS_XSTHD->IsEmpty()) return;
        const QString id = CDS_XSTHD->FieldByName(QStringLiteral("id")).AsString();
        const int kind = CDS_XSTHD->FieldByName(QStringLiteral("Dj_zt")).AsInteger();
        if (kind == 1) U_Print::Print_Xsck_Cx(id, true);
        else if (kind == 2) U_Print::Print_Xsth_Cx(id, true);
    } else if (currentTab() == TabLines) {
        if (!CDS_XTLS->Active() || CDS_XTLS->IsEmpty()) return;
        const int kind = CDS_XTLS->FieldByName(QStringLiteral("zt")).AsInteger();
        if (kind == 4 || kind == 5) U_Print::Print_ByKind(kind, CDS_XTLS->FieldByName(QStringLiteral("id")).AsString());
    }
}

bool TF_S_XS_TH::sendRequest(bool deletion, const QString& bz)
{
    const tp::ClientDataSet& d = *CDS_XSTHD;
    tp::ClientDataSet request;
    tp::doc::buildReverseRequest(request, d.FieldByName(QStringLiteral("id")).AsString(), d.FieldByName(QStringLiteral("Dj_zt")).AsInteger(),
                                 d.FieldByName(QStringLiteral("W_Name")).AsString(), d.FieldByName(QStringLiteral("YS_je")).AsCurrency(), bz);
    return U_Public::ServerCall(U_Public::ServerPrefix, [&](TServerMethods1Client& s) {
        return deletion ? U_Public::Send(s, &TServerMethods1Client::Update_Delete_Ckd, request.Data())
                        : U_Public::Send(s, &TServerMethods1Client::Update_Fjz_Ckd, request.Data());
    });
}

void TF_S_XS_TH::reversePosting()
{
    if (currentTab() != TabDocuments) return;
    if (!U_Public::CheckRight(3, 19)) return;
    if (!CDS_XSTHD->Active() || CDS_XSTHD->IsEmpty()) return;
    TF_wx_fjz prompt(this);
    prompt.Label3->setText(CDS_XSTHD->FieldByName(QStringLiteral("id")).AsString());
    prompt.Label5->setText(CDS_XSTHD->FieldByName(QStringLiteral("Date_Time")).AsString());
    prompt.Label6->setText(QStringLiteral("客户名称："));
    prompt.Label7->setText(CDS_XSTHD->FieldByName(QStringLiteral("C_Name")).AsString());
    if (prompt.exec() != QDialog::Accepted) return;
    if (!sendRequest(false, tp::doc::ReversePostingText)) return;
    tp::Msg::Info(QStringLiteral("反结账单据完成，删除记录可以在临时单据查询中查找！"));
    Query();
}

void TF_S_XS_TH::deleteDocument()
{
    if (currentTab() != TabDocuments || m_thzt == 1) return;
    if (!U_Public::CheckRight(3, 21)) return;
    if (!CDS_XSTHD->Active() || CDS_XSTHD->IsEmpty()) return;
    const QString id = CDS_XSTHD->FieldByName(QStringLiteral("id")).AsString();
    if (id.startsWith(QLatin1String("LS"))) {
        tp::Msg::Info(QStringLiteral("前台单据不能删除，请在前台端直接退货！"));
        return;
    }
    TF_Delete_dj dlg(this);
    dlg.Label2->setText(id);
    dlg.Label4->setText(CDS_XSTHD->FieldByName(QStringLiteral("C_Name")).AsString());
    dlg.Label6->setText(CDS_XSTHD->FieldByName(QStringLiteral("Date_Time")).AsString());
    dlg.Label8->setText(CDS_XSTHD->FieldByName(QStringLiteral("W_Name")).AsString());
    if (dlg.exec() != QDialog::Accepted) return;
    if (!sendRequest(true, dlg.reason())) return;
    tp::Msg::Info(QStringLiteral("删除单据完成，删除记录可以在临时单据查询中查找！"));
    Query();
}

void TF_S_XS_TH::choose()
{
    if (m_thzt != 1 || !CDS_XSTHD->Active() || CDS_XSTHD->IsEmpty()) return;
    if (CDS_XSTHD->FieldByName(QStringLiteral("Dj_zt")).AsInteger() != 1) {
        tp::Msg::Info(QStringLiteral("非销售单不能选中！"));
        return;
    }
    if (CDS_XSTHD->FieldByName(QStringLiteral("th_zt")).AsInteger() == 1) {
        tp::Msg::Info(QStringLiteral("该销售单已经做过退货，不能重复选择！"));
        return;
    }
    accept();
}
