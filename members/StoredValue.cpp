/*
 * Puts two query forms on the tabs of one docked form: the usable members with their balances,
 * where a top-up is started, and the top-ups already made, where a receipt can be printed again.
 * Both pages receive the host's close function, so leaving either one closes the whole form. Each
 * page fills its own data set in runQuery from its search criteria. A top-up refreshes the member
 * page only; the other page shows it after its own next query.
 */
#include "StoredValue.h"

#include "TopUp.h"

#include "client_shell/widgets/DBGridEh.h"
#include "client_shell/U_Print.h"
#include "client_shell/U_Public_Lookups.h"
#include "client_shell/U_Public_Session.h"
#include "server_access/ClientDataSet.h"
#include "server_access/MsgService.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

const QString kSvHint = QStringLiteral("可以输入会员编号、姓名、姓名简码进行查询");

// Turns a query form into a page of the host. The disconnect drops every link from the button to
// the form, so it must come before the connect, which uses the same form as context and would
// otherwise be dropped too.
void svEmbed(TQueryForm* q, const std::function<void()>& close)
{
    q->setWindowFlags(Qt::Widget); // a page of its host, not a window
    QObject::disconnect(q->SpeedButton13, nullptr, q, nullptr);
    QObject::connect(q->SpeedButton13, &QPushButton::clicked, q, close);
}

TQueryForm::Setup svTopUpSetup(const QString& form)
{
    TQueryForm::Setup s;
    s.form = form;
    s.caption = QStringLiteral("会员储值查询");
    s.criteria = TQueryForm::Dates | TQueryForm::Text;
    s.textLabel = QStringLiteral("会员编号或姓名：");
    s.textHint = kSvHint;
    return s;
}

// No date criterion here, because the page shows present balances and not events in a period.
TQueryForm::Setup svMemberSetup()
{
    TQueryForm::Setup s;
    s.form = QStringLiteral("F_member_hycz_hy");
    s.caption = QStringLiteral("会员储值");
    s.criteria = TQueryForm::Text;
    s.textLabel = QStringLiteral("会员编号或姓名：");
    s.textHint = kSvHint;
    s.outputRight = tp::Rights::Backup; // printing the member list is held under the backup item
    return s;
}

} // namespace

// ---- TTopUpQuery -------------------------------------------------------------------------------

TTopUpQuery::TTopUpQuery(const QString& formName, const QString& title, QWidget* parent, std::function<void()> close)
    : TQueryForm(svTopUpSetup(formName), parent), m_title(title)
{
    // Button and Escape are both redirected to the host's close, since closing just the page would
    // leave an empty tab.
    svEmbed(this, close);
    bindKey(Qt::Key_Escape, close);
    const int t = addTab(QStringLiteral("会员储值查询"), QStringLiteral("DBGridEh2"), QStringLiteral("CDS_Cz"));
    DBGridEh2 = grid(t);
    DBGridEh2->setColumns({{QStringLiteral("M_ID"), QStringLiteral("会员编号"), 90, FooterValueType::StaticText, QStringLiteral("记录数：")},
                           {QStringLiteral("M_Name"), QStringLiteral("会员姓名"), 80, FooterValueType::Count},
                           {QStringLiteral("M_DataTime"), QStringLiteral("交费日期"), 130},
                           {QStringLiteral("M_M_Money"), QStringLiteral("交费金额"), 80, FooterValueType::Sum, {}, ColumnKind::Money},
                           {QStringLiteral("M_Yh_Money"), QStringLiteral("优惠金额"), 80, FooterValueType::Sum, {}, ColumnKind::Money},
                           {QStringLiteral("zje"), QStringLiteral("实际存入"), 80, FooterValueType::Sum, {}, ColumnKind::Money},
                           {QStringLiteral("Settlement"), QStringLiteral("收款账户"), 90},
                           {QStringLiteral("U_Name"), QStringLiteral("操作员"), 70},
                           {QStringLiteral("M_M_bz"), QStringLiteral("备注"), 160}});
    // The reprint sits in the grid's context menu and works on the row current at that moment.
    N_Reprint = gridMenu(t)->addAction(QStringLiteral("补打小票"));
    N_Reprint->setObjectName(QStringLiteral("N_Reprint"));
    connect(N_Reprint, &QAction::triggered, this, &TTopUpQuery::reprint);
    finishSetup();
}

// Starts from "1=1" so that each further condition can simply be appended with "and"; periodFilter
// is appended bare and so has to bring its own. zje is the paid amount plus the bonus: 100 paid
// with 20 on top shows 120. The inner join leaves out top-ups whose member has no row in Member.
void TTopUpQuery::runQuery(int tab)
{
    QString sql = QStringLiteral("select m.M_ID, b.M_Name, m.M_DataTime, m.M_M_Money, m.M_Yh_Money, m.M_M_Money+m.M_Yh_Money as zje,"
                                 " m.Settlement, m.U_Name, m.M_M_bz from M_Money m join Member b on b.M_ID=m.M_ID where 1=1") +
                  periodFilter(QStringLiteral("m.M_DataTime"));
    if (!textBlank()) sql += QStringLiteral(" and ") + textMatches({QStringLiteral("m.M_ID"), QStringLiteral("b.M_Name"), QStringLiteral("b.M_NameShort")});
    // a branch sees its own top-ups, the head office all
    if (U_Public::Chain_ID != u"01") sql += QStringLiteral(" and m.Chain_ID=") + U_Public::QuotedStr(U_Public::Chain_ID);
    U_Public::Select_SQL(sql + QStringLiteral(" order by m.M_DataTime, m.id"), *dataSet(tab));
}

// Prints the receipt from two sources: amounts, date, operator, account and remark from the top-up
// row, and number, name and balance from a fresh read of the member.
void TTopUpQuery::reprint()
{
    tp::ClientDataSet& row = *dataSet(0);
    if (row.IsEmpty() || row.RecNo() < 1) return;
    tp::ClientDataSet m;
    // A failed select and a member not found both end here without a receipt, as the balance could
    // not be filled in.
    if (!U_Public::Select_SQL(QStringLiteral("select M_Money, M_Integral, M_ID, M_Name from Member where M_ID=") +
                                  U_Public::QuotedStr(row.FieldByName(QStringLiteral("M_ID")).AsString()),
                              m) ||
        m.IsEmpty())
        return;
    U_Record::TPrint_Hycz r;
    r.hykh = m.FieldByName(QStringLiteral("M_ID")).AsString();
    // Example: a member with an empty card pays 100, gets 20 on top and later spends 50. The
    // reprint shows 100 and 20 as before, but a balance of 70, not 120.
    r.hymc = m.FieldByName(QStringLiteral("M_Name")).AsString();
    // the stored value now, not the one right after that top-up
    r.knje = m.FieldByName(QStringLiteral("M_Money")).AsCurrency();
    r.rq = row.FieldByName(QStringLiteral("M_DataTime")).AsString();
    r.czje = row.FieldByName(QStringLiteral("M_M_Money")).AsCurrency();
    r.yhje = row.FieldByName(QStringLiteral("M_Yh_Money")).AsCurrency();
    r.czy = row.FieldByName(QStringLiteral("U_Name")).AsString();
    r.fkfs = row.FieldByName(QStringLiteral("Settlement")).AsString();
    r.bz = row.FieldByName(QStringLiteral("M_M_bz")).AsString();
    U_Print::Print_hycz(r);
}

// ---- TStoredValueList --------------------------------------------------------------------------

TStoredValueList::TStoredValueList(QWidget* parent, std::function<void()> close) : TQueryForm(svMemberSetup(), parent)
{
    svEmbed(this, close);
    bindKey(Qt::Key_Escape, close);
    auto* label = new QLabel(QStringLiteral("会员类型："));
    addCriterion(label);
    AdvComboBox1 = new QComboBox;
    AdvComboBox1->setObjectName(QStringLiteral("AdvComboBox1"));
    // The entry for all types goes in at index 0, and runQuery treats every index above 0 as a
    // filter. The list is filled and preset before the signal is connected below, because these
    // steps change the index and would start a query before the tab and its data set exist.
    U_Public::Load_Hylx(AdvComboBox1);
    AdvComboBox1->insertItem(0, QStringLiteral("所有类型"));
    AdvComboBox1->setCurrentIndex(0);
    addCriterion(AdvComboBox1);
    connect(AdvComboBox1, &QComboBox::currentIndexChanged, this, &TQueryForm::Query);
    SpeedButton_cz = toolButton("SpeedButton_cz", QStringLiteral("会员储值"));
    // The button, the menu entry and a double click in the grid all lead to topUp, so the checks
    // are kept there and not in the callers.
    connect(SpeedButton_cz, &QPushButton::clicked, this, &TStoredValueList::topUp);
    const int t = addTab(QStringLiteral("会员储值"), QStringLiteral("DBGridEh1"), QStringLiteral("CDS_Hy"));
    DBGridEh1 = grid(t);
    DBGridEh1->setColumns({{QStringLiteral("M_ID"), QStringLiteral("会员编号"), 90, FooterValueType::StaticText, QStringLiteral("记录数：")},
                           {QStringLiteral("M_Name"), QStringLiteral("会员姓名"), 80, FooterValueType::Count},
                           {QStringLiteral("M_Type"), QStringLiteral("会员类型"), 80},
                           {QStringLiteral("M_Integral"), QStringLiteral("会员积分"), 70},
                           {QStringLiteral("M_Money"), QStringLiteral("卡内金额"), 80, FooterValueType::Sum, {}, ColumnKind::Money},
                           {QStringLiteral("M_Consume"), QStringLiteral("累计消费"), 80, FooterValueType::Sum, {}, ColumnKind::Money},
                           {QStringLiteral("M_Tel"), QStringLiteral("联系电话"), 100},
                           {QStringLiteral("M_Credentials"), QStringLiteral("证件号码"), 120},
                           {QStringLiteral("M_Address"), QStringLiteral("联系地址"), 150},
                           {QStringLiteral("M_Bz"), QStringLiteral("备注"), 150}});
    QAction* top = gridMenu(t)->addAction(QStringLiteral("会员储值"));
    top->setObjectName(QStringLiteral("N_TopUp"));
    connect(top, &QAction::triggered, this, &TStoredValueList::topUp);
    connect(DBGridEh1, &QAbstractItemView::doubleClicked, this, &TStoredValueList::topUp);
    finishSetup();
}

// Lists only members with M_State 0, so a disabled member cannot be picked for a top-up. The type
// is matched by its name, which is what M_Type holds and the box displays.
void TStoredValueList::runQuery(int tab)
{
    QString sql = QStringLiteral("select M_ID, M_Name, M_Type, M_Integral, M_Money, M_Consume, M_Tel, M_Credentials, M_Address, M_Bz"
                                 " from Member where M_State=0");
    if (!textBlank())
        sql += QStringLiteral(" and ") + textMatches({QStringLiteral("M_ID"), QStringLiteral("M_Name"), QStringLiteral("M_NameShort"), QStringLiteral("M_Tel")});
    if (AdvComboBox1->currentIndex() > 0) sql += QStringLiteral(" and M_Type=") + U_Public::QuotedStr(AdvComboBox1->currentText());
    U_Public::Select_SQL(sql + QStringLiteral(" order by M_ID"), *dataSet(tab));
}

// Opens the top-up dialog for the current member and, when it is accepted, runs the query again to
// fetch the new balance. The right is checked first, so without it nothing opens even on a valid
// row.
void TStoredValueList::topUp()
{
    if (!U_Public::CheckRight(tp::Rights::StoredValue)) return;
    // A reference to the page's own data set, so after Query it already holds the new rows.
    tp::ClientDataSet& m = *dataSet(0);
    if (m.IsEmpty() || m.RecNo() < 1) return;
    TF_M_Money d(this);
    d.setMember(m.FieldByName(QStringLiteral("M_ID")).AsString(), m.FieldByName(QStringLiteral("M_Name")).AsString(),
                m.FieldByName(QStringLiteral("M_Type")).AsString(), m.FieldByName(QStringLiteral("M_Money")).AsCurrency().toString(2));
    // Taken before Query, which refills the data set and loses the position.
    const int row = m.RecNo();
    if (d.exec() != QDialog::Accepted) return;
    Query();
    // The refreshed list may be shorter, for example when another user has disabled a member
    // meanwhile: row 8 of 8 becomes row 7 when 7 remain. An empty result leaves no row to set. The
    // position is kept by number, so it can land on another member if the rows have shifted.
    if (!m.IsEmpty()) m.setRecNo(qMin(row, m.RecordCount()));
}

// ---- TF_member_hycz ----------------------------------------------------------------------------

TF_member_hycz::TF_member_hycz(QWidget* parent) : TDockForm(parent)
{
    setObjectName(QStringLiteral("F_member_hycz"));
    setWindowTitle(QStringLiteral("会员储值管理"));
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    TabSheet1 = new QWidget;
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    TabSheet2 = new QWidget;
    TabSheet2->setObjectName(QStringLiteral("TabSheet2"));
    // this-> is required, as the bare name inside the lambda would mean the local variable being
    // defined.
    auto close = [this] { this->close(); };
    Members = new TStoredValueList(TabSheet1, close);
    TopUps = new TTopUpQuery(QStringLiteral("F_member_hycz_cx"), QStringLiteral("会员储值查询"), TabSheet2, close);
    // Each query form is stretched over its tab sheet by a layout without margins; its parent
    // alone would not make it follow the sheet's size.
    for (auto [page, form] : {std::pair<QWidget*, QWidget*>{TabSheet1, Members}, {TabSheet2, TopUps}}) {
        auto* l = new QVBoxLayout(page);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(form);
    }
    PageControl1->addTab(TabSheet1, QStringLiteral("会员储值"));
    PageControl1->addTab(TabSheet2, QStringLiteral("会员储值查询"));
    v->addWidget(PageControl1);
}

// The grids belong to the two embedded forms, so each saves its own layout; a further page would
// have to be added here as well.
void TF_member_hycz::SaveGridLayouts()
{
    Members->saveLayouts();
    TopUps->saveLayouts();
}
