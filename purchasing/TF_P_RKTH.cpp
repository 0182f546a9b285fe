#include "TF_P_RKTH.h"

#include "client_shell/DBGridEh.h"
#include "client_shell/DocumentPackets.h"
#include "client_shell/F_Delete_dj.h"
#include "client_shell/F_wx_fjz.h"
#include "client_shell/U_Print.h"
#include "client_shell/U_Public_Session.h"
#include "server_access/ClientDataSet.h"
#include "server_access/MsgService.h"
#include "server_access/U_Public_Net.h"
#include "server_access/pCCU.h"
#include "server_access/ServerCall.h"

#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

using U_Public::QuotedStr;

namespace {

TQueryForm::Setup formSetup()
{
    TQueryForm::Setup s;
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
    return s;
}

} // namespace

TF_P_RKTH::TF_P_RKTH(QWidget* parent) : TQueryForm(formSetup(), parent)
{
    SpeedButton_Fjz = toolButton("SpeedButton_Fjz", QStringLiteral("反结账"));
    SpeedButton_Delete = toolButton("SpeedButton_Delete", QStringLiteral("删除单据"));
    SpeedButton_Select = toolButton("SpeedButton_Select", QStringLiteral("选中"));
    SpeedButton_Select->hide();
    SpeedButton10->setToolTip(QStringLiteral("快捷键是：F2"));
    SpeedButton12->setToolTip(QStringLiteral("快捷键是：F3"));
    SpeedButton13->setToolTip(QStringLiteral("快捷键是：Esc"));
    SpeedButton_View->setToolTip(QStringLiteral("快捷键是：F4"));
    connect(SpeedButton_View, &QPushButton::clicked, this, &TF_P_RKTH::viewDocument);
    connect(SpeedButton_Fjz, &QPushButton::clicked, this, &TF_P_RKTH::reversePosting);
    connect(SpeedButton_Delete, &QPushButton::clicked, this, &TF_P_RKTH::deleteDocument);
    connect(SpeedButton_Select, &QPushButton::clicked, this, &TF_P_RKTH::choose);

    addTab(QStringLiteral("进退货单查询"), QStringLiteral("DBGridEh1"), QStringLiteral("CDS_Rkd"));
    addDetail(TabDocuments, QStringLiteral("单据号码："), QStringLiteral("该单据商品明细"), QStringLiteral("DBGridEh2"), QStringLiteral("CDS_Rkd_mx"));
    addTab(QStringLiteral("进退货汇总查询"), QStringLiteral("DBGridEh3"), QStringLiteral("CDS_Rkhz"));
    addTab(QStringLiteral("进退货流水查询"), QStringLiteral("DBGridEh4"), QStringLiteral("CDS_Rkls"));
    addTab(QStringLiteral("进货分类查询"), QStringLiteral("DBGridEh5"), QStringLiteral("ClientDataSet1"));
    CDS_Rkd = dataSet(TabDocuments);
    CDS_Rkd_mx = detailDataSet(TabDocuments);
    CDS_Rkhz = dataSet(TabGoods);
    CDS_Rkls = dataSet(TabLines);
    ClientDataSet1 = dataSet(TabCategories);
    ClientDataSet1->addFieldDef(QStringLiteral("splx"), tp::FieldType::String, 50);
    for (const char* f : {"jhsl", "jhje", "thsl", "thje", "zsl", "zje"}) ClientDataSet1->addFieldDef(QString::fromLatin1(f), tp::FieldType::Float);
    buildColumns();

    QMenu* m = gridMenu(TabDocuments);
    m->addAction(QStringLiteral("查看单据"), this, &TF_P_RKTH::viewDocument);
    m->addAction(QStringLiteral("反 结 账"), this, &TF_P_RKTH::reversePosting);
    m->addAction(QStringLiteral("查看本单明细"), this, &TF_P_RKTH::documentLines);
    gridMenu(TabGoods)->addAction(QStringLiteral("查看该商品明细"), this, &TF_P_RKTH::goodsLines);
    gridMenu(TabLines)->addAction(QStringLiteral("查看单据"), this, &TF_P_RKTH::viewDocument);

    connect(grid(TabDocuments), &QAbstractItemView::clicked, this, &TF_P_RKTH::showLines);
    connect(grid(TabDocuments), &QAbstractItemView::doubleClicked, this, [this] {
        if (m_thzt == 1) choose();
        else viewDocument();
    });
    connect(grid(TabGoods), &QAbstractItemView::doubleClicked, this, &TF_P_RKTH::goodsLines);
    connect(grid(TabLines), &QAbstractItemView::doubleClicked, this, [this] {
        if (CDS_Rkls->Active() && !CDS_Rkls->IsEmpty()) drillToLines(CDS_Rkls->FieldByName(QStringLiteral("P_ID")).AsString());
    });

    bindKey(Qt::Key_F2, [this] { exportCurrent(); });
    bindKey(Qt::Key_F3, [this] { printCurrent(); });
    bindKey(Qt::Key_F4, [this] { viewDocument(); });
    finishSetup();
}

void TF_P_RKTH::buildColumns()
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
    cols(g1, {{"id", "单据号"},           {"Date_Time", "单据日期"}, {"Provide_Name", "供货商名称"}, {"W_Name", "仓库名称"},
              {"Personnel_Name", "经办人"}, {"YF_je", "应付金额"},    {"SF_je", "实付金额"},         {"YH_je", "优惠金额"},
              {"yfk_je", "预付款扣除"},    {"qk", "欠款金额"},        {"Settlement", "付款方式"},    {"u_name", "操作员"},
              {"InvoiceNO", "发票号"},     {"rk_jrrq", "制单日期"},   {"bz", "备注"}});
    count(g1, "id", "Date_Time");
    g1->setColumnKind({"YF_je", "SF_je", "YH_je", "yfk_je", "qk"}, ColumnKind::Money);
    for (const char* f : {"YF_je", "SF_je", "YH_je", "yfk_je", "qk"}) money(g1, f);

    DBGridEh* g2 = detailGrid(TabDocuments);
    cols(g2, {{"id", "单据号"},    {"Date_Time", "日期"}, {"W_Name", "仓库名称"}, {"P_ID", "商品编码"}, {"P_Name", "商品名称"},
              {"T_P_Unit", "单位"}, {"dj", "进价"},       {"sl", "进货数量"},     {"zje", "总金额"},     {"ch", "串号"},
              {"ys", "颜色"},       {"pz", "配置"},       {"bz", "备注"}});
    count(g2, "id", "Date_Time");
    g2->setColumnKind({"dj", "zje"}, ColumnKind::Money);
    money(g2, "sl");
    money(g2, "zje");

    DBGridEh* g3 = grid(TabGoods);
    cols(g3, {{"P_ID", "商品编码"}, {"P_Name", "商品名称"}, {"T_P_Unit", "单位"}, {"P_Type", "规格"}, {"NoteName", "商品类型"},
              {"rksl", "进货数量"}, {"rkje", "平均进价"}, {"zje", "总金额"}});
    count(g3, "P_ID", "P_Name");
    g3->setColumnKind({"rkje", "zje"}, ColumnKind::Money);
    money(g3, "rksl");
    money(g3, "zje");

    DBGridEh* g4 = grid(TabLines);
    cols(g4, {{"id", "单据号"},     {"Date_Time", "单据日期"}, {"DW_Name", "供货商名称"}, {"W_Name", "仓库名称"}, {"P_ID", "商品编码"},
              {"P_Name", "商品名称"}, {"T_P_Unit", "单位"},    {"dj", "进价"},             {"sl", "进货数量"},    {"zje", "总金额"},
              {"ch", "串号"},         {"ys", "颜色"},          {"pz", "配置"},             {"jrrq", "制单时间"},  {"U_Name", "操作员"}});
    count(g4, "id", "Date_Time");
    g4->setColumnKind({"dj", "zje"}, ColumnKind::Money);
    money(g4, "sl");
    money(g4, "zje");

    DBGridEh* g5 = grid(TabCategories);
    cols(g5, {{"splx", "商品类型"}, {"jhsl", "进货数量"}, {"jhje", "进货总额"}, {"thsl", "退货数量"}, {"thje", "退货总额"},
              {"zsl", "数量合计"}, {"zje", "金额合计"}});
    count(g5, "splx", "jhsl");
    for (const char* f : {"jhsl", "jhje", "thsl", "thje", "zsl", "zje"}) money(g5, f);
    g5->setColumnKind({"jhje", "thje", "zje"}, ColumnKind::Money);
}

void TF_P_RKTH::setThZt(int zt)
{
    m_thzt = zt;
    if (zt != 1) return;
    for (int t : {TabGoods, TabLines, TabCategories}) setTabShown(t, false);
    setCurrentTab(TabDocuments);
    SpeedButton_Delete->hide();
    SpeedButton_Select->show();
}

void TF_P_RKTH::tabChanged(int tab)
{
    const bool documents = tab == TabDocuments;
    AdvEditBtn_splx->setEnabled(!documents);
    SpeedButton3->setEnabled(!documents);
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
    const QString common = periodFilter(QStringLiteral("a.Date_Time")) + branchFilter(QStringLiteral("a.Chain_ID")) +
                           warehouseFilter(QStringLiteral("a.W_Name")) + handlerFilter(QStringLiteral("a.Personnel_Name")) +
                           partyFilter(QStringLiteral("a.DW_Name")) + categoryFilter(QStringLiteral("b.P_Specifications"));
    auto goodsText = [this](QStringList more) {
        if (textBlank()) return QString();
        QStringList cols{QStringLiteral("a.P_ID"), QStringLiteral("b.P_Name"), QStringLiteral("b.P_NameShort"), QStringLiteral("a.id"),
                         QStringLiteral("b.P_tm")};
        cols += more;
        return QStringLiteral(" and ") + textMatches(cols);
    };

    switch (tab) {
    case TabDocuments: {
        QString sql = QStringLiteral(
            "select id,Date_Time,Provide_id,Provide_Name,W_Name,InvoiceNO,u_name,TH_Zt,rk_jrrq,YF_je,SF_je,YH_je,yfk_je,"
            "YF_je-SF_je-YH_je-yfk_je as qk,Personnel_Name,Settlement,bz,bz as BZ,Dj_zt from PJ_RK");
        sql += m_thzt == 1 ? QStringLiteral(" where Dj_zt=1") : QStringLiteral(" where Dj_zt in (1,2)");
        sql += periodFilter(QStringLiteral("Date_Time")) + branchFilter(QStringLiteral("Chain_ID")) +
               warehouseFilter(QStringLiteral("W_Name")) + handlerFilter(QStringLiteral("Personnel_Name")) +
               partyFilter(QStringLiteral("Provide_Name"));
        if (!textBlank()) sql += QStringLiteral(" and ") + textMatches({QStringLiteral("InvoiceNO"), QStringLiteral("id"), QStringLiteral("bz")});
        return sql + QStringLiteral(" order by Date_Time desc,id desc");
    }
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
    case TabLines:
        return QStringLiteral("select a.Auto_ID,a.id,a.zt,a.ztsm as Ztsm,a.P_ID,b.P_Name,a.T_P_Unit,a.dj,a.sl,a.dj*a.sl as zje,a.Date_Time,"
                              "a.U_Name,a.W_Name,a.DW_Name,a.Personnel_Name,a.ch,a.ys,a.pz,a.jrrq") +
               movements + common + goodsText({QStringLiteral("a.ch")}) + QStringLiteral(" order by a.Auto_ID desc");
    case TabCategories:
        // per goods first, then per category, as the by-goods tab
        return QStringLiteral("select c.NoteName as splx,s.zt,sum(s.sl) as sl,sum(s.je) as je from "
                              "(select a.P_ID,a.zt,sum(abs(a.sl)) as sl,sum(abs(a.sl)*a.dzl*a.dj) as je") +
               movements + common + goodsText({}) + QStringLiteral(" group by a.P_ID,a.zt) s") + namedGoods +
               QStringLiteral(" group by c.NoteName,s.zt order by c.NoteName,s.zt");
    default: return {};
    }
}

void TF_P_RKTH::runQuery(int tab)
{
    const QString sql = tabStatement(tab);
    switch (tab) {
    case TabDocuments:
        if (U_Public::Select_SQL(sql, *CDS_Rkd) && !CDS_Rkd->IsEmpty()) CDS_Rkd->First();
        showLines();
        break;
    case TabGoods:
        if (U_Public::Select_SQL(sql, *CDS_Rkhz) && !CDS_Rkhz->IsEmpty()) CDS_Rkhz->First();
        break;
    case TabLines:
        if (U_Public::Select_SQL(sql, *CDS_Rkls) && !CDS_Rkls->IsEmpty()) CDS_Rkls->First();
        break;
    case TabCategories: {
        tp::ClientDataSet sums;
        if (!U_Public::Select_SQL(sql, sums)) break;
        Fold(sums, *ClientDataSet1,
             {QStringLiteral("splx"), QStringLiteral("zt"), QStringLiteral("sl"), QStringLiteral("je"), 2, 3, QStringLiteral("splx"),
              QStringLiteral("jhsl"), QStringLiteral("jhje"), QStringLiteral("thsl"), QStringLiteral("thje"), QStringLiteral("zsl"),
              QStringLiteral("zje")});
        break;
    }
    default: break;
    }
}

void TF_P_RKTH::showLines()
{
    if (!CDS_Rkd->Active() || CDS_Rkd->IsEmpty()) {
        detailNumber(TabDocuments)->clear();
        if (CDS_Rkd_mx->Active()) CDS_Rkd_mx->EmptyDataSet();
        return;
    }
    const QString id = CDS_Rkd->FieldByName(QStringLiteral("id")).AsString();
    detailNumber(TabDocuments)->setText(id);
    tp::BusyCursor busy;
    U_Public::Select_SQL(linesStatement(id), *CDS_Rkd_mx);
}

QString TF_P_RKTH::linesStatement(const QString& id) const
{
    return QStringLiteral("select a.Auto_ID,a.id,a.zt,a.P_ID,b.P_Name,a.T_P_Unit,a.dj,abs(a.sl) as sl,a.dj*abs(a.sl) as zje,a.Date_Time,"
                          "a.U_Name,a.W_Name,a.DW_Name,a.Personnel_Name,a.ch,a.ys,a.pz,a.bz"
                          " from StockChange a join PartBasic b on a.P_ID=b.P_ID where a.id=") +
           QuotedStr(id) + QStringLiteral(" order by a.Auto_ID");
}

// ---- drill-downs ----

void TF_P_RKTH::drillToLines(const QString& text)
{
    AdvEdit_cx->setText(text);
    setCurrentTab(TabLines);
    Query();
}

void TF_P_RKTH::documentLines()
{
    if (CDS_Rkd->Active() && !CDS_Rkd->IsEmpty()) drillToLines(CDS_Rkd->FieldByName(QStringLiteral("id")).AsString());
}

void TF_P_RKTH::goodsLines()
{
    if (CDS_Rkhz->Active() && !CDS_Rkhz->IsEmpty()) drillToLines(CDS_Rkhz->FieldByName(QStringLiteral("P_ID")).AsString());
}

// ---- view, reverse posting, deletion, choice ----

void TF_P_RKTH::viewDocument()
{
    int kind = 0;
    QString id;
    if (currentTab() == TabDocuments) {
        if (!CDS_Rkd->Active() || CDS_Rkd->IsEmpty()) return;
        id = CDS_Rkd->FieldByName(QStringLiteral("id")).AsString();
        kind = CDS_Rkd->FieldByName(QStringLiteral("Dj_zt")).AsInteger() == 1 ? 2 : CDS_Rkd->FieldByName(QStringLiteral("Dj_zt")).AsInteger() == 2 ? 3 : 0;
    } else if (currentTab() == TabLines) {
        if (!CDS_Rkls->Active() || CDS_Rkls->IsEmpty()) return;
        id = CDS_Rkls->FieldByName(QStringLiteral("id")).AsString();
        kind = CDS_Rkls->FieldByName(QStringLiteral("zt")).AsInteger();
    }
    if (kind == 2) U_Print::Print_Cgjh_Cx(id, true);
    else if (kind == 3) U_Print::Print_Cgth_Cx(id, true);
}

bool TF_P_RKTH::sendRequest(bool deletion, const QString& bz)
{
    const tp::ClientDataSet& d = *CDS_Rkd;
    tp::ClientDataSet request;
    tp::doc::buildReverseRequest(request, d.FieldByName(QStringLiteral("id")).AsString(), d.FieldByName(QStringLiteral("Dj_zt")).AsInteger(),
                                 d.FieldByName(QStringLiteral("W_Name")).AsString(), d.FieldByName(QStringLiteral("YF_je")).AsCurrency(), bz);
    return U_Public::ServerCall(U_Public::ServerPrefix, [&](TServerMethods1Client& s) {
        return deletion ? U_Public::Send(s, &TServerMethods1Client::Update_Delete_Rkd, request.Data())
                        : U_Public::Send(s, &TServerMethods1Client::Update_Fjz_Rkd, request.Data());
    });
}

void TF_P_RKTH::reversePosting()
{
    if (!U_Public::CheckRight(2, 16)) return;
    if (currentTab() != TabDocuments || !CDS_Rkd->Active() || CDS_Rkd->IsEmpty()) return;
    TF_wx_fjz prompt(this);
    prompt.Label3->setText(CDS_Rkd->FieldByName(QStringLiteral("id")).AsString());
    prompt.Label5->setText(CDS_Rkd->FieldByName(QStringLiteral("Date_Time")).AsString());
    prompt.Label6->setText(QStringLiteral("供货商名称："));
    prompt.Label7->setText(CDS_Rkd->FieldByName(QStringLiteral("Provide_Name")).AsString());
    if (prompt.exec() != QDialog::Accepted) return;
    if (!sendRequest(false, tp::doc::ReversePostingText)) return;
    tp::Msg::Info(QStringLiteral("反结账单据完成，删除记录可以在临时单据查询中查找！"));
    Query();
}

void TF_P_RKTH::deleteDocument()
{
    if (!U_Public::CheckRight(2, 17)) return;
    if (currentTab() != TabDocuments || m_thzt == 1 || !CDS_Rkd->Active() || CDS_Rkd->IsEmpty()) return;
    TF_Delete_dj dlg(this);
    dlg.Label2->setText(CDS_Rkd->FieldByName(QStringLiteral("id")).AsString());
    dlg.Label4->setText(CDS_Rkd->FieldByName(QStringLiteral("Provide_Name")).AsString());
    dlg.Label6->setText(CDS_Rkd->FieldByName(QStringLiteral("Date_Time")).AsString());
    dlg.Label8->setText(CDS_Rkd->FieldByName(QStringLiteral("W_Name")).AsString());
    if (dlg.exec() != QDialog::Accepted) return;
    if (!sendRequest(true, dlg.reason())) return;
    tp::Msg::Info(QStringLiteral("删除单据完成，删除记录可以在临时单据查询中查找！"));
    Query();
}

void TF_P_RKTH::choose()
{
    if (m_thzt != 1 || !CDS_Rkd->Active() || CDS_Rkd->IsEmpty()) return;
    if (CDS_Rkd->FieldByName(QStringLiteral("Dj_zt")).AsInteger() != 1) {
        tp::Msg::Info(QStringLiteral("非入库单不能选中！"));
        return;
    }
    if (CDS_Rkd->FieldByName(QStringLiteral("TH_Zt")).AsInteger() == 1) {
        tp::Msg::Info(QStringLiteral("该入库单已经做过退货，不能重复选择！"));
        return;
    }
    accept();
}
