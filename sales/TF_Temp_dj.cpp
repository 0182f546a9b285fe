#include "TF_Temp_dj.h"

#include "client_shell/widgets/DBGridEh.h"
#include "client_shell/documents/DocumentFrame.h"
#include "client_shell/FormNames.h"
#include "client_shell/FormRegistry.h"
#include "server_access/ClientDataSet.h"
#include "server_access/MsgService.h"
#include "server_access/U_Public_Net.h"
#include "protocol/StatementsSales.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <memory>

using U_Public::QuotedStr;

namespace {

TQueryForm::Setup tempDjSetup()
{
    TQueryForm::Setup s;
    s.form = QStringLiteral("F_Temp_dj");
    s.caption = QStringLiteral("查询临时保存单");
    s.criteria = TQueryForm::Dates | TQueryForm::Text;
    s.textLabel = QStringLiteral("查询条件：");
    s.textHint = QString();
    return s;
}

} // namespace

TF_Temp_dj::TF_Temp_dj(QWidget* parent) : TQueryForm(tempDjSetup(), parent)
{
    SpeedButton_Post = toolButton("SpeedButton_Post", QStringLiteral("过账"), QStringLiteral("快捷键是：F4"));
    SpeedButton_Delete = toolButton("SpeedButton_Delete", QStringLiteral("删除"));
    connect(SpeedButton_Post, &QPushButton::clicked, this, &TF_Temp_dj::takeUp);
    connect(SpeedButton_Delete, &QPushButton::clicked, this, &TF_Temp_dj::deleteDocument);
    CheckBox1 = new QCheckBox(QStringLiteral("显示已过账单据"));
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox1->setFocusPolicy(Qt::NoFocus);
    addCriterion(CheckBox1);
    connect(CheckBox1, &QCheckBox::toggled, this, &TQueryForm::Query);
    DateTimePicker1->setDate(QDate(2000, 1, 1));

    addTab(QStringLiteral("临时保存单"), QStringLiteral("DBGridEh2"), QStringLiteral("CDS_Ddcx"));
    addDetail(0, QStringLiteral("该单据的订货明细  单据号："), QString(), QStringLiteral("DBGridEh3"), QStringLiteral("CDS_Ddcx_mx"));
    CDS_Ddcx = dataSet(0);
    CDS_Ddcx_mx = detailDataSet(0);

    DBGridEh* g = grid(0);
    const QList<std::pair<const char*, const char*>> cols{
        {"ztsm", "单据状态"},      {"id", "单据号"},           {"Date_Time", "单据日期"}, {"Provide_Name", "供货商/客户"},
        {"W_Name", "仓库名称"},    {"Personnel_Name", "经办人"}, {"zsl", "商品总数"},      {"zje", "商品总额"},
        {"SaveZT", "过账状态"},    {"Temp_DateTime", "制单日期"}, {"dj_bz", "备注"},       {"JhRQ", "交货日期"}};
    for (const auto& [f, t] : cols) g->addColumn(QString::fromLatin1(f), QString::fromUtf8(t));
    g->setColumnKind({"zje"}, ColumnKind::Money);
    g->setColumnKind(QStringLiteral("SaveZT"), ColumnKind::Check);
    g->setColumnVisible(QStringLiteral("JhRQ"), false);
    g->setFooter(QStringLiteral("id"), FooterValueType::StaticText, QStringLiteral("记录数："));
    g->setFooter(QStringLiteral("Date_Time"), FooterValueType::Count);
    g->setFooter(QStringLiteral("zsl"), FooterValueType::Sum);
    g->setFooter(QStringLiteral("zje"), FooterValueType::Sum);
    DBGridEh* d = detailGrid(0);
    const QList<std::pair<const char*, const char*>> lines{
        {"P_ID", "商品编码"}, {"P_Name", "商品名称"}, {"T_P_Unit", "单位"}, {"dj", "单价"}, {"sl", "数量"},
        {"ys", "颜色"},       {"ch", "串号"},         {"pz", "配置"},       {"zje", "总金额"}, {"bz", "备注"}};
    for (const auto& [f, t] : lines) d->addColumn(QString::fromLatin1(f), QString::fromUtf8(t));
    d->setColumnKind({"dj", "zje"}, ColumnKind::Money);
    d->setColumnKind(QStringLiteral("ch"), ColumnKind::Serial);
    d->setFooter(QStringLiteral("P_ID"), FooterValueType::StaticText, QStringLiteral("记录数："));
    d->setFooter(QStringLiteral("P_Name"), FooterValueType::Count);
    d->setFooter(QStringLiteral("sl"), FooterValueType::Sum);
    d->setFooter(QStringLiteral("zje"), FooterValueType::Sum);

    QMenu* m = gridMenu(0);
    m->addAction(QStringLiteral("过账"), this, &TF_Temp_dj::takeUp);
    m->addAction(QStringLiteral("删除"), this, &TF_Temp_dj::deleteDocument);
    connect(g, &QAbstractItemView::clicked, this, &TF_Temp_dj::showLines);
    connect(g, &QAbstractItemView::doubleClicked, this, &TF_Temp_dj::takeUp);
    finishSetup();
}

QString TF_Temp_dj::formOfKind(int kind)
{
    switch (kind) {
    case 2: return tp::forms::TF_P_Purchase;
    case 3: return tp::forms::TF_P_TH;
    case 4: return tp::forms::TF_S_XS;
    case 5: return tp::forms::TF_S_XSTH;
    default: return {};
    }
}

void TF_Temp_dj::runQuery(int)
{
    const bool purchase = purchaseSide();
    const QString party = purchase ? QStringLiteral("ProvideBasic") : QStringLiteral("CustomerBasic");
    const QString name = purchase ? QStringLiteral("ProvideBasic.Provide_Name") : QStringLiteral("CustomerBasic.C_Name");
    const QString more = purchase ? QStringLiteral("Provide_Linkman,Provide_Tel,Provide_Address,Provide_Money")
                                  : QStringLiteral("C_Linkman,C_Tel,C_Address,C_Money");
    // one row per document: every header column is grouped
    const QString head = QStringLiteral("id,W_Name,TempSheet.Provide_id,%1,Date_Time,Personnel_Name,Settlement,TempSheet.U_Name,JhRQ,"
                                        "Temp_DateTime,zt,yfje,SaveZT,dj_bz,%2");
    QString sql = QStringLiteral("select %1,sum(abs(dj*sl*dzl)) as zje,sum(abs(sl)) as zsl,"
                                 "case zt when 2 then '采购入库' when 3 then '采购退货' when 4 then '商品销售' when 5 then '销售退货' end as ztsm"
                                 " from TempSheet,%2 where TempSheet.Provide_id=%3")
                      .arg(head.arg(name + QStringLiteral(" as Provide_Name"), more), party,
                           purchase ? QStringLiteral("ProvideBasic.Provide_id") : QStringLiteral("CustomerBasic.C_ID"));
    sql += periodFilter(QStringLiteral("Date_Time"));
    if (!textBlank())
        sql += QStringLiteral(" and ") +
               textMatches(purchase ? QStringList{QStringLiteral("TempSheet.Provide_id"), QStringLiteral("ProvideBasic.Provide_Name"),
                                                  QStringLiteral("Provide_NameShort"), QStringLiteral("Provide_Tel")}
                                    : QStringList{QStringLiteral("TempSheet.Provide_id"), QStringLiteral("CustomerBasic.C_Name"),
                                                  QStringLiteral("C_NameShort"), QStringLiteral("C_Tel")});
    if (!CheckBox1->isChecked()) sql += QStringLiteral(" and SaveZT=0");
    switch (m_zt) {
    case 2:
    case 3:
    case 4:
    case 5: sql += QStringLiteral(" and zt=%1").arg(m_zt); break;
    case 6: sql += QStringLiteral(" and zt in (2,3)"); break;
    default: sql += QStringLiteral(" and zt in (4,5)"); break;
    }
    sql += QStringLiteral(" group by ") + head.arg(name, more) + QStringLiteral(" order by Date_Time,id");
    if (U_Public::Select_SQL(sql, *CDS_Ddcx) && !CDS_Ddcx->IsEmpty()) CDS_Ddcx->First();
    showLines();
}

void TF_Temp_dj::showLines()
{
    if (!CDS_Ddcx->Active() || CDS_Ddcx->IsEmpty()) {
        detailNumber(0)->clear();
        if (CDS_Ddcx_mx->Active()) CDS_Ddcx_mx->EmptyDataSet();
        return;
    }
    tp::BusyCursor busy;
    const QString id = CDS_Ddcx->FieldByName(QStringLiteral("id")).AsString();
    detailNumber(0)->setText(id);
    U_Public::Select_SQL(QStringLiteral("select a.P_ID,b.P_Name,b.P_Type,a.T_P_Unit,b.P_Brand,a.T_P_Tm,a.dj,abs(a.sl) as sl,"
                                        "abs(a.dj*a.sl*a.dzl) as zje,a.ch,a.ys,a.pz,a.bz from TempSheet a join PartBasic b on a.P_ID=b.P_ID"
                                        " where a.id=") +
                             QuotedStr(id),
                         *CDS_Ddcx_mx);
}

void TF_Temp_dj::deleteDocument()
{
    if (!CDS_Ddcx->Active() || CDS_Ddcx->IsEmpty()) return;
    if (!tp::Msg::Question(QStringLiteral("是否要删除该订单信息?"))) return;
    const QString id = CDS_Ddcx->FieldByName(QStringLiteral("id")).AsString();
    const tp::Statements::Statement* del = tp::Statements::sales::tempDocumentDelete(CDS_Ddcx->FieldByName(QStringLiteral("zt")).AsInteger());
    // a deletion the server refused keeps its row: the document is still there
    if (!del || !U_Public::Exec_SQL(*del, {id})) return;
    CDS_Ddcx->Delete();
    showLines();
}

void TF_Temp_dj::takeUp()
{
    if (!CDS_Ddcx->Active() || CDS_Ddcx->IsEmpty()) return;
    if (CDS_Ddcx->FieldByName(QStringLiteral("SaveZT")).AsInteger() == 1) {
        tp::Msg::Info(QStringLiteral("该单据已经过账，请重新选择！"));
        return;
    }
    if (m_zt >= 2 && m_zt <= 5) {
        accept();
        return;
    }
    if (openInForm()) Query();
}

bool TF_Temp_dj::openInForm()
{
    const tp::ClientDataSet& d = *CDS_Ddcx;
    const QString name = formOfKind(d.FieldByName(QStringLiteral("zt")).AsInteger());
    std::unique_ptr<QWidget> made;
    {
        tp::BusyCursor busy;
        made.reset(name.isEmpty() ? nullptr : FormRegistry::make(name));
    }
    auto* form = qobject_cast<TDocumentForm*>(made.get());
    if (!form) {
        tp::Msg::Info(QStringLiteral("该类单据的录入窗口不可用，不能过账！"));
        return false;
    }
    TDocumentForm::TakeUp doc;
    doc.id = d.FieldByName(QStringLiteral("id")).AsString();
    doc.partyId = d.FieldByName(QStringLiteral("Provide_id")).AsString();
    doc.date = d.FieldByName(QStringLiteral("Date_Time")).AsString();
    doc.warehouse = d.FieldByName(QStringLiteral("W_Name")).AsString();
    doc.handler = d.FieldByName(QStringLiteral("Personnel_Name")).AsString();
    doc.settlement = d.FieldByName(QStringLiteral("Settlement")).AsString();
    doc.remark = d.FieldByName(QStringLiteral("dj_bz")).AsString();
    {
        tp::BusyCursor busy;
        if (!form->takeUp(doc)) return false;
    }
    return form->exec() == QDialog::Accepted;
}
