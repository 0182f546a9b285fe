/*
 * Reports business figures by day and by month on two tabs, each with a grid of totals on the left
 * and a detail panel on the right. runQuery() fills the tab's dataset with one row per day or
 * month; clicking a row makes fillDetail() copy its totals into the panel and query their
 * breakdown. printDetail() prints the panel as shown, and sendSms() turns the current row into a
 * text for TF_yybb_sms to send. Panel figures are found by their daily captions on both tabs, so
 * the caption lists, buildPanel() and fillDetail() have to agree word for word.
 */
#include "TF_yybb.h"

#include "client_shell/queries/SummarySql.h"

#include "client_shell/FormNames.h"
#include "client_shell/FormRegistry.h"
#include "client_shell/U_Public_Session.h"
#include "client_shell/U_SMS.h"
#include "client_shell/printing/ReportPreview.h"
#include "client_shell/widgets/DBGridEh.h"
#include "protocol/StatementsFinance.h"
#include "server_access/ClientDataSet.h"
#include "server_access/MsgService.h"
#include "server_access/U_Public_Net.h"

#include <QDateEdit>
#include <cmath>
#include <QFrame>
#include <QGroupBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

TQueryForm::Setup yybbSetup()
{
    TQueryForm::Setup s;
    s.form = QStringLiteral("F_yybb");
    s.caption = QStringLiteral("营业报表");
    s.criteria = TQueryForm::Dates | TQueryForm::Branch | TQueryForm::Warehouse;
    s.branchLabel = QStringLiteral("分店名称：");
    s.status = QStringLiteral("  F2-导出 F3-打印 Esc-退出");
    s.outputRight = tp::Rights::BusinessReportOutput;
    return s;
}

const char* const kDay = "当日";
const char* const kMonth = "当月";

// The panel's captions as the daily panel writes them, by section; the monthly panel says "当月"
// where the daily one says "当日".
const QStringList kStock{"查询日期：", "仓库名称：", "期初建账：", "进货入库：", "采购退货：", "调拨入库：", "报溢入库：",
                         "入库总额：", "销售出库：", "销售退货：", "调拨出库：", "报损出库：", "出库总额："};
// These texts are also the keys of Panel::figures. Rewording one means rewording it in
// fillDetail() too, where it is looked up by the same string.
const QStringList kSales{"销售金额：", "销售成本：", "欠款总额：", "当日报损：", "当日报溢：", "当日利润：",
                         "维修成本：", "维修金额：", "维修利润：", "当日还款："};
const QStringList kTurnover{"会员交费：", "现金收费：", "银行卡收费：", "代金券收费：", "储值卡收费：", "积分收费：",
                            "支付宝收费：", "微信收费：", "扫呗收费：", "其它收费：", "当日营业额："};

QString money(double v) { return QString::number(v, 'f', 2); }

// Puts one character on each line, so 库存情况 becomes four lines and the section title reads
// downwards beside its figures.
QString vertical(const QString& s)
{
    QStringList chars;
    for (const QChar c : s) chars << QString(c);
    return chars.join('\n');
}

} // namespace

TF_yybb::TF_yybb(QWidget* parent) : TQueryForm(yybbSetup(), parent)
{
    auto* note = new QLabel(QStringLiteral("说明：本报表只统计营业数据和营业产生的利润。不包括商品调价差异、退货差价、\n"
                                           "其它收入、费用支出这些数据。如果需要更精确的数据，请到“钱流管理”-->\n"
                                           "“经营情况表”中查询。"),
                            this);
    note->setObjectName(QStringLiteral("Label_sm"));
    note->setStyleSheet(QStringLiteral("color: blue"));
    addCriterion(note);

    // the month menu
    SpeedButton4 = new QToolButton(this);
    SpeedButton4->setObjectName(QStringLiteral("SpeedButton4"));
    SpeedButton4->setText(QStringLiteral("月份"));
    SpeedButton4->setToolTip(QStringLiteral("更多查询"));
    PopupMenu2 = new QMenu(SpeedButton4);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    const QStringList months{QStringLiteral("本月"), QStringLiteral("上月"), QStringLiteral("本年")};
    // i goes to monthPeriod() as the menu position (0, 1, 2), so the order of months and the cases
    // there belong together.
    for (int i = 0; i < months.size(); ++i)
        connect(PopupMenu2->addAction(months[i]), &QAction::triggered, this, [this, i] { monthPeriod(i); });
    connect(SpeedButton4, &QToolButton::clicked, this,
            [this] { PopupMenu2->popup(SpeedButton4->mapToGlobal(QPoint(0, SpeedButton4->height()))); });
    addCriterion(SpeedButton4);

    // The returned indexes have to equal Daily and Monthly, with which they are compared from here
    // on, so the order of the two calls matters.
    const int d = addTab(QStringLiteral("营业日报表"), QStringLiteral("DBGridEh1"), QStringLiteral("CDS_Rb"));
    const int m = addTab(QStringLiteral("营业月报表"), QStringLiteral("DBGridEh2"), QStringLiteral("CDS_Yb"));
    CDS_Rb = dataSet(d);
    CDS_Yb = dataSet(m);
    for (int t : {d, m}) {
        const QString per = QString::fromUtf8(t == Daily ? kDay : kMonth);
        QList<GridColumn> cols;
        cols.append({QStringLiteral("rq"), t == Daily ? QStringLiteral("日期") : QStringLiteral("月份"), 90});
        // f must be a column alias of the outer select in runQuery(). %1 in a title takes the
        // period word, giving 当日利润 on one tab and 当月利润 on the other.
        const struct {
            const char *f, *title;
        } sums[] = {{"rk_je", "入库金额"}, {"ck_je", "出库金额"}, {"xs_je", "销售金额"}, {"xs_cb", "销售成本"},
                    {"qk_je", "销售欠款"}, {"jfje", "会员交费"},  {"lr_je", "%1利润"},   {"wxcb", "维修成本"},
                    {"wxje", "维修金额"},  {"wxlr", "维修利润"},  {"hkje", "还款金额"},  {"yyzz", "%1营业额"}};
        for (const auto& c : sums)
            cols.append({QString::fromLatin1(c.f), QString::fromUtf8(c.title).replace(QStringLiteral("%1"), per), 80, FooterValueType::Sum, {}, ColumnKind::Money});
        grid(t)->setColumns(cols);
        connect(grid(t), &QAbstractItemView::clicked, this, [this, t] { fillDetail(t); });
        gridMenu(t)->addAction(QStringLiteral("查看明细"))->setObjectName(QStringLiteral("N_Detail")); // no action
        gridMenu(t)->addSeparator();
        buildPanel(t);
    }
    bindKey(Qt::Key_F2, [this] { exportCurrent(); });
    bindKey(Qt::Key_F3, [this] { printCurrent(); });
    bindKey(Qt::Key_F4, [] {}); // 查看明细 has no action
    // the owner's phone list (Sys_Setup.Tel as loaded at start-up)
    Panel3 = new QFrame(this);
    Panel3->setObjectName(QStringLiteral("Panel3"));
    static_cast<QFrame*>(Panel3)->setFrameShape(QFrame::Box);
    Panel3->setAutoFillBackground(true);
    auto* pv = new QVBoxLayout(Panel3);
    pv->addWidget(new QLabel(QStringLiteral("可以设置多个电话，一行一个号码"), Panel3));
    Memo1 = new QPlainTextEdit(Panel3);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setPlainText(U_Public::Yybb_Tel);
    pv->addWidget(Memo1);
    auto* ph = new QHBoxLayout;
    SpeedButton6 = new QPushButton(QStringLiteral("保存"), Panel3);
    SpeedButton6->setObjectName(QStringLiteral("SpeedButton6"));
    SpeedButton7 = new QPushButton(QStringLiteral("取消"), Panel3);
    SpeedButton7->setObjectName(QStringLiteral("SpeedButton7"));
    ph->addWidget(SpeedButton6);
    ph->addWidget(SpeedButton7);
    pv->addLayout(ph);
    Panel3->setGeometry(720, 105, 260, 200);
    Panel3->hide();
    connect(SpeedButton6, &QPushButton::clicked, this, &TF_yybb::savePhones);
    connect(SpeedButton7, &QPushButton::clicked, Panel3, &QWidget::hide);

    finishSetup();
    // both ends of the period start at today
    DateTimePicker1->setDate(QDate::currentDate());
}

void TF_yybb::buildPanel(int tab)
{
    // the tab's page: the grid on the left, the detail panel on the right
    QWidget* pg = page(tab);
    auto* strip = new QHBoxLayout;
    auto* sms = new QLabel(QStringLiteral("<a href=\"#\">给老板发短信</a>"), pg);
    sms->setObjectName(tab == Daily ? QStringLiteral("Label10") : QStringLiteral("Label13"));
    connect(sms, &QLabel::linkActivated, this, [this, tab] { sendSms(tab); });
    auto* tel = new QPushButton(QStringLiteral("设置电话"), pg);
    tel->setObjectName(tab == Daily ? QStringLiteral("SpeedButton5") : QStringLiteral("SpeedButton9"));
    connect(tel, &QPushButton::clicked, this, &TF_yybb::showPhonePanel);
    (tab == Daily ? Label10 : Label13) = sms;
    (tab == Daily ? SpeedButton5 : SpeedButton9) = tel;
    strip->addWidget(new QLabel(QStringLiteral("营业数据汇总"), pg));
    strip->addStretch();
    strip->addWidget(sms);
    strip->addWidget(tel);
    // Relies on the page having a QVBoxLayout from addTab; the strip goes in at index 0, above the
    // grid.
    auto* v = qobject_cast<QVBoxLayout*>(pg->layout());
    v->insertLayout(0, strip);

    Panel& p = m_panels[tab];
    p.scroll = new QScrollArea(pg);
    p.scroll->setObjectName(tab == Daily ? QStringLiteral("ScrollBox1") : QStringLiteral("ScrollBox2"));
    p.scroll->setWidgetResizable(true);
    p.body = new QWidget;
    p.body->setObjectName(tab == Daily ? QStringLiteral("Panel_rb") : QStringLiteral("Panel_yb"));
    auto* bodyLayout = new QVBoxLayout(p.body);
    bodyLayout->addWidget(new QLabel(QStringLiteral("营业数据明细"), p.body));
    const QString per = QString::fromUtf8(tab == Daily ? kDay : kMonth);
    const auto section = [&](const QString& title, const QStringList& captions) {
        auto* box = new QGroupBox(p.body);
        auto* h = new QHBoxLayout(box);
        h->addWidget(new QLabel(vertical(title), box));
        auto* g = new QGridLayout;
        for (int i = 0; i < captions.size(); ++i) {
            // A copy, because replace() changes the string in place and the daily wording is still
            // needed as the key below.
            QString caption = captions[i];
            g->addWidget(new QLabel(caption.replace(QString::fromUtf8(kDay), per), box), i, 0);
            auto* value = new QLabel(box);
            // Numbers run on through the sections, as size() is taken before the insert: kStock
            // gets 0 to 12, kSales 13 to 22 and kTurnover 23 to 33.
            value->setObjectName(QStringLiteral("Fig_%1_%2").arg(tab).arg(p.figures.size()));
            g->addWidget(value, i, 1);
            // Keyed by the daily caption even on the monthly tab: asking figure() there for 当日利润：
            // returns the label beside 当月利润：.
            p.figures.insert(captions[i], value);
        }
        h->addLayout(g);
        bodyLayout->addWidget(box);
    };
    section(QStringLiteral("库存情况"), kStock);
    section(QStringLiteral("销售及利润"), kSales);
    section(per + QStringLiteral("营业额"), kTurnover);
    const QStringList lines{QStringLiteral("入库总额=期初建账+进货入库-采购退货+调拨入库+报溢入库"),
                            QStringLiteral("出库总额=销售出库-销售退货+调拨出库+报损出库"),
                            QStringLiteral("%1利润=销售金额-销售成本-%1报损+%1报溢").arg(per),
                            QStringLiteral("%1营业额=会员交费+现金收费+银行卡收费+代金券收费+支付宝收费+微信收费").arg(per),
                            QString(11, ' ') + QStringLiteral("+扫呗收费+其它收费+维修金额")};
    for (const QString& l : lines) bodyLayout->addWidget(new QLabel(l, p.body));
    p.print = new QPushButton(QStringLiteral("打印"), p.body);
    p.print->setObjectName(tab == Daily ? QStringLiteral("Button1") : QStringLiteral("Button2"));
    connect(p.print, &QPushButton::clicked, this, [this, tab] { printDetail(tab); });
    bodyLayout->addWidget(p.print);
    bodyLayout->addStretch();
    p.scroll->setWidget(p.body);

    // grid and panel side by side, half and half
    auto* side = new QHBoxLayout;
    // The grid is taken out of the page layout before it joins the new one. takeAt() passes the
    // layout item to the caller, hence the delete; that frees the item alone and not the grid.
    QLayoutItem* gridItem = nullptr;
    for (int i = 0; i < v->count(); ++i)
        if (v->itemAt(i)->widget() == grid(tab)) gridItem = v->takeAt(i);
    side->addWidget(grid(tab), 1);
    delete gridItem;
    side->addWidget(p.scroll, 1);
    v->addLayout(side, 1);
}

QLabel* TF_yybb::figure(int tab, const QString& caption) const
{
    return m_panels[tab].figures.value(caption);
}

QString TF_yybb::printTitle(int tab) const
{
    return tab == Daily ? QStringLiteral("营业日报表") : QStringLiteral("营业月报表");
}

// Takes the leading yyyy-MM-dd (10 characters) or yyyy-MM (7) of a date text. The same expression
// serves as rq and in group by, so a query grouped by it has one row per key.
QString TF_yybb::keyOf(int tab, const QString& column) const
{
    return QStringLiteral("substr(%1,1,%2)").arg(column).arg(tab == Daily ? 10 : 7);
}

QString TF_yybb::period(int tab, const QString& column) const
{
    if (tab == Daily) return periodFilter(column);
    // whole months: from the first day of the first month to the first day after the last one,
    // as a range over the column so that its index serves
    const QDate from = DateTimePicker1->date(), to = DateTimePicker2->date();
    const QDate first(from.year(), from.month(), 1);
    // From 20 January to 5 March gives 1 January up to, but not including, 1 April. addMonths
    // carries December over into the next year.
    const QDate after = QDate(to.year(), to.month(), 1).addMonths(1);
    // Begins with "and" to follow where 1=1. The three-value arg() fills the places in one pass,
    // so %1 can stand twice and a percent sign in a value is not taken for a place.
    return QStringLiteral(" and %1>=%2 and %1<%3")
        .arg(column, U_Public::QuotedStr(first.toString(QStringLiteral("yyyy-MM-dd"))),
             U_Public::QuotedStr(after.toString(QStringLiteral("yyyy-MM-dd"))));
}

// Five branches, each grouped by day or month, are joined with union all and summed once more by
// rq. A day with repairs but no sales still gets its row that way, and no branch multiplies
// another's rows as a join would.
void TF_yybb::runQuery(int tab)
{
    // Fixes the columns of each branch and their order, which union all matches by position. A
    // name that a branch does not set is 0, and so is one misspelt in its values.
    static const QStringList inner{"rkje", "ckje", "bsje", "byje", "xsje", "xscb", "yhje", "qkje", "lrje", "hyjf", "yyje", "Wx_cb", "Wx_je", "hkje"};
    // one branch: its key column and its values by inner name, 0 for the rest
    const auto part = [&](const QString& table, const QString& date, const QHash<QString, QString>& values, const QString& where) {
        QStringList cols{keyOf(tab, date) + QStringLiteral(" as rq")};
        // 0 and not null: the outer hyjf+yyje+Wx_je+hkje is worked out row by row, and one null
        // would void the row's whole sum.
        for (const QString& n : inner) cols << values.value(n, QStringLiteral("0")) + QStringLiteral(" as ") + n;
        return QStringLiteral("select %1 from %2 where 1=1%3%4 group by %5")
            .arg(cols.join(','), table, period(tab, date), where, keyOf(tab, date));
    };
    // The warehouse narrows just the stock and sales branches. Top-ups, repairs and repayments
    // take the branch filter alone, so they stay in the totals whichever warehouse is chosen.
    const QString w = warehouseFilter(QStringLiteral("W_Name")), b = branchFilter(QStringLiteral("Chain_ID"));
    // the movements and sales heads from their summary rows: by day on the daily tab, by month
    // (the whole months) on the monthly one
    const auto summed = [&](summaries::Level level, const QHash<QString, QString>& values, const QString& where) {
        const QDate from = DateTimePicker1->date(), to = DateTimePicker2->date();
        const QDate first = tab == Daily ? from : QDate(from.year(), from.month(), 1);
        // The last day itself, unlike the exclusive end in period(): a monthly period ending on 10
        // April gives 1 May less a day, 30 April.
        const QDate last = tab == Daily ? to : QDate(to.year(), to.month(), 1).addMonths(1).addDays(-1);
        const QString key = keyOf(tab, QStringLiteral("Sum_Day"));
        QStringList cols{key + QStringLiteral(" as rq")};
        for (const QString& n : inner) cols << values.value(n, QStringLiteral("0")) + QStringLiteral(" as ") + n;
        return QStringLiteral("select %1 from %2 where 1=1%3 group by %4")
            .arg(cols.join(','), summaries::summaryRows(level, first, last, tab == Daily), where, key);
    };
    using summaries::summaryMoney;
    const auto kinds = [](const char* zt, const char* column) {
        // Summary amounts are ten-thousandfold, so 125000 becomes 12.5. The decimal point in
        // 10000.0 keeps the division from being done in whole numbers.
        return QStringLiteral("sum(case when zt in (%1) then %2 else 0 end)/10000.0").arg(QLatin1String(zt), QLatin1String(column));
    };
    // Decides the source of three branches: stock, sales heads and repayments. Both sources must
    // yield the same inner names on the same scale; M_Money and Wxjl are read directly either way.
    const bool sums = summaries::readSummaries;
    // Dj_zt 3 holds the repayments: they are left out of the sales branch and come back as hkje in
    // the last one, so they raise the turnover but not sales or profit. In the sales branch, 100
    // due with 60 paid, 10 off and 20 from FK_Czk leaves qkje at 10.
    const QStringList parts{
        sums ? summed(summaries::Level::Goods,
                      {{"rkje", kinds("1,2,3,8,10", "js")},
                       {"ckje", QStringLiteral("(sum(case when zt in (7,9) then aje else 0 end)+sum(case when zt in (4,5) then je else 0 end))/10000.0")},
                       {"bsje", kinds("9", "js")},
                       {"byje", kinds("10", "js")}},
                      w + b)
             :
        part(QStringLiteral("StockChange"), QStringLiteral("Date_Time"),
             {{"rkje", "sum(case when zt in (1,2,3,8,10) then dj*sl else 0 end)"},
              {"ckje", "sum(case when zt in (7,9) then dj*dzl*abs(sl) when zt in (4,5) then dj*sl*dzl else 0 end)"},
              {"bsje", "sum(case when zt=9 then dj*sl else 0 end)"},
              {"byje", "sum(case when zt=10 then dj*sl else 0 end)"}},
             w + b),
        // arrears as the day left them: what was paid with the document (ss), not what later
        // repayments allocated to it; the till's stored-value and points tenders are paid too,
        // though ss leaves them out (that money entered the accounts at the top-up)
        sums ? summed(summaries::Level::Head,
                      {{"xsje", summaryMoney("YS_je")}, {"xscb", summaryMoney("XS_CB")}, {"yhje", summaryMoney("YH_je")},
                       {"qkje", summaryMoney("YS_je-SS-YH_je-yfk_je-FK_Czk-FK_JF")}, {"lrje", summaryMoney("YS_je-YH_je-XS_CB")}, {"yyje", summaryMoney("SS")}},
                      QStringLiteral(" and Dj_zt<>3") + w + b)
             : part(QStringLiteral("PJ_CK"), QStringLiteral("Date_Time"),
             {{"xsje", "sum(YS_je)"}, {"xscb", "sum(XS_CB)"}, {"yhje", "sum(YH_je)"},
              {"qkje", "sum(YS_je-ss-YH_je-yfk_je-FK_Czk-FK_JF)"}, {"lrje", "sum(YS_je-YH_je-XS_CB)"}, {"yyje", "sum(ss)"}},
             QStringLiteral(" and Dj_zt<>3") + w + b),
        part(QStringLiteral("M_Money"), QStringLiteral("M_DataTime"), {{"hyjf", "sum(M_M_Money)"}}, b),
        part(QStringLiteral("Wxjl"), QStringLiteral("Wxjl_Qj_Qjrq"),
             {{"Wx_cb", "sum(case Wxjl_Wxzt when 1 then Wxjl_Fh_cb when 2 then Wxjl_Wg_cb else 0 end)"},
              {"Wx_je", "sum(Wxjl_Qj_je)"}},
             b),
        sums ? summed(summaries::Level::Head, {{"hkje", summaryMoney("SS")}}, QStringLiteral(" and Dj_zt=3") + b)
             : part(QStringLiteral("PJ_CK"), QStringLiteral("Date_Time"), {{"hkje", "sum(ss)"}}, QStringLiteral(" and Dj_zt=3") + b),
    };
    // xs_je is net of the discount. With xsje 1000, yhje 50, xscb 600, bsje -20 and byje 5, xs_je
    // is 950, lrje 350 and lr_je 350-20+5=335; the loss is added because its sum is expected to be
    // negative. yyzz adds top-ups, money received on sales, repairs and repayments.
    const QString sql =
        QStringLiteral("select rq,sum(rkje) as rk_je,sum(ckje) as ck_je,sum(xsje)-sum(yhje) as xs_je,sum(xscb) as xs_cb,"
                       "sum(yhje) as yh_je,sum(qkje) as qk_je,sum(lrje)+sum(bsje)+sum(byje) as lr_je,sum(bsje) as bs_je,"
                       "sum(byje) as by_je,sum(hyjf) as jfje,sum(hyjf+yyje+Wx_je+hkje) as yyzz,sum(Wx_cb) as wxcb,"
                       "sum(Wx_je) as wxje,sum(Wx_je-Wx_cb) as wxlr,sum(hkje) as hkje from (%1) t group by rq order by rq")
            .arg(parts.join(QStringLiteral(" union all ")));
    // a failed query leaves the grid as it was (Select_SQL keeps the dataset)
    U_Public::Select_SQL(sql, *dataSet(tab));
}

void TF_yybb::tabChanged(int tab)
{
    // the monthly report's period counts in whole months
    Label_rq->setText(tab == Monthly ? QStringLiteral("查询月份：") : QStringLiteral("查询日期："));
}

void TF_yybb::monthPeriod(int item)
{
    const QDate today = QDate::currentDate();
    switch (item) {
    case 0: DateTimePicker1->setDate(today); DateTimePicker2->setDate(today); break;
    // addMonths stays inside the month before: 31 March gives the last day of February. One day is
    // enough for both ends, since the monthly tab widens the period to whole months.
    case 1: DateTimePicker1->setDate(today.addMonths(-1)); DateTimePicker2->setDate(today.addMonths(-1)); break;
    default: DateTimePicker1->setDate(QDate(today.year(), 1, 1)); DateTimePicker2->setDate(today); break;
    }
    // Switched before the query, so that Query() meets the monthly tab as the current one.
    setCurrentTab(Monthly);
    Query();
}

// Works in two steps: the totals come from the dataset's current row, the breakdown from a second
// query over that row's day or month. The warehouse and branch are read from the boxes at the time
// of the click.
void TF_yybb::fillDetail(int tab)
{
    tp::ClientDataSet* ds = dataSet(tab);
    if (!ds->Active() || ds->IsEmpty()) return;
    tp::BusyCursor busy;
    Panel& p = m_panels[tab];
    // The caption must be one of the panel's keys, in its daily wording on both tabs.
    const auto put = [&](const QString& caption, double v) { p.figures.value(caption)->setText(money(v)); };
    const auto row = [&](const char* field) { return ds->FieldByName(QString::fromLatin1(field)).AsFloat(); };
    const QString key = ds->FieldByName(QStringLiteral("rq")).AsString();
    p.figures.value(QStringLiteral("查询日期："))->setText(key);
    p.figures.value(QStringLiteral("仓库名称："))->setText(AdvComboBox_ck->currentText());
    const struct {
        const char *caption, *field;
    } fromRow[] = {{"入库总额：", "rk_je"}, {"出库总额：", "ck_je"}, {"销售金额：", "xs_je"}, {"销售成本：", "xs_cb"},
                   {"欠款总额：", "qk_je"}, {"当日报溢：", "by_je"}, {"当日利润：", "lr_je"}, {"维修成本：", "wxcb"},
                   {"维修金额：", "wxje"},  {"维修利润：", "wxlr"},  {"当日还款：", "hkje"},  {"当日营业额：", "yyzz"}};
    for (const auto& f : fromRow) put(QString::fromUtf8(f.caption), row(f.field));
    // Shown without its sign because the panel's formula subtracts the loss: bs_je -20 appears as
    // 20.00.
    put(QStringLiteral("当日报损："), std::abs(row("bs_je")));

    // the clicked key as a range over each date column
    const QDate first = QDate::fromString(tab == Daily ? key : key + QStringLiteral("-01"), QStringLiteral("yyyy-MM-dd"));
    const QDate after = tab == Daily ? first.addDays(1) : first.addMonths(1);
    // Half-open range: it runs up to the start of the next day or month, so times during the last
    // day are included.
    const auto inKey = [&](const QString& column) {
        return QStringLiteral(" and %1>=%2 and %1<%3")
            .arg(column, U_Public::QuotedStr(first.toString(QStringLiteral("yyyy-MM-dd"))),
                 U_Public::QuotedStr(after.toString(QStringLiteral("yyyy-MM-dd"))));
    };
    const QString w = warehouseFilter(QStringLiteral("W_Name")), b = branchFilter(QStringLiteral("Chain_ID"));
    // each row carries its tag, so the figures never depend on the order of the rows
    const auto one = [&](int tag, const QString& sum, const QString& table, const QString& where) {
        return QStringLiteral("select %1 as tag,%2 as a1,0 as a2,0 as a3,0 as a4,0 as a5,0 as a6,0 as a7,0 as a8,0 as a9 from %3 where 1=1%4")
            .arg(tag)
            .arg(sum, table, where);
    };
    const QString stock = inKey(QStringLiteral("Date_Time")) + w + b;
    // Indexed along with the tags: zt 1, 2, 3, 8 and 10 become tags 1 to 5, so tag 4 is zt 8 and
    // shows as 调拨入库.
    const int kinds[] = {1, 2, 3, 8, 10};
    QStringList parts;
    for (int i = 0; i < 5; ++i)
        parts << one(i + 1, QStringLiteral("sum(dj*sl)"), QStringLiteral("StockChange"), QStringLiteral(" and zt=%1").arg(kinds[i]) + stock);
    // The tender row, tag 10, has no Dj_zt condition, so tenders of repayment documents are
    // counted in it as well, just as repayments are in yyzz. The order of its nine sums has to
    // match tenders below.
    parts << one(6, QStringLiteral("sum(dj*sl*dzl)"), QStringLiteral("StockChange"), QStringLiteral(" and zt=4") + stock)
          << one(7, QStringLiteral("sum(dj*sl*dzl)"), QStringLiteral("StockChange"), QStringLiteral(" and zt=5") + stock)
          << one(8, QStringLiteral("sum(dj*abs(sl))"), QStringLiteral("StockChange"), QStringLiteral(" and zt=7") + stock)
          << one(9, QStringLiteral("sum(dj*abs(sl))"), QStringLiteral("StockChange"), QStringLiteral(" and zt=9") + stock)
          << QStringLiteral("select 10 as tag,sum(FK_Xj) as a1,sum(FK_Czk) as a2,sum(FK_Xyk) as a3,sum(FK_Djq) as a4,sum(FK_JF) as a5,"
                            "sum(FK_Zfb) as a6,sum(FK_Wx) as a7,sum(FK_Qt1) as a8,sum(FK_Qt2) as a9 from PJ_CK where 1=1%1")
                 .arg(inKey(QStringLiteral("Date_Time")) + w + b)
          << one(11, QStringLiteral("sum(M_M_Money)"), QStringLiteral("M_Money"), inKey(QStringLiteral("M_DataTime")) + b);
    tp::ClientDataSet q;
    // a failed query leaves the other figures as they were
    if (!U_Public::Select_SQL(parts.join(QStringLiteral(" union all ")), q)) return;
    QHash<int, QList<double>> byTag;
    for (q.First(); !q.Eof(); q.Next()) {
        QList<double> v;
        for (int i = 1; i <= 9; ++i) v << q.FieldByName(QStringLiteral("a%1").arg(i)).AsFloat();
        byTag.insert(q.FieldByName(QStringLiteral("tag")).AsInteger(), v);
    }
    // A tag or column that did not arrive counts as 0; without i it reads a1.
    const auto sum = [&](int tag, int i = 0) { return byTag.value(tag).value(i, 0.0); };
    put(QStringLiteral("期初建账："), sum(1));
    put(QStringLiteral("进货入库："), sum(2));
    // Returns reduce rk_je, so their sum is negative and is turned round for display: 1000 in and
    // -80 returned give a total of 920, shown as 1000.00 less 80.00.
    put(QStringLiteral("采购退货："), -sum(3));
    put(QStringLiteral("调拨入库："), sum(4));
    put(QStringLiteral("报溢入库："), sum(5));
    put(QStringLiteral("销售出库："), sum(6));
    put(QStringLiteral("销售退货："), -sum(7));
    put(QStringLiteral("调拨出库："), sum(8));
    put(QStringLiteral("报损出库："), sum(9));
    // In the order of a1 to a9 in the tender row, which differs from the panel's: a2 is 储值卡收费,
    // which the panel shows fifth. Looking up by caption makes up for the difference.
    const QStringList tenders{QStringLiteral("现金收费："), QStringLiteral("储值卡收费："), QStringLiteral("银行卡收费："),
                              QStringLiteral("代金券收费："), QStringLiteral("积分收费："), QStringLiteral("支付宝收费："),
                              QStringLiteral("微信收费："), QStringLiteral("扫呗收费："), QStringLiteral("其它收费：")};
    for (int i = 0; i < tenders.size(); ++i) put(tenders[i], sum(10, i));
    put(QStringLiteral("会员交费："), sum(11));
}

void TF_yybb::printDetail(int tab)
{
    // the panel as it stands on the screen, on A4 portrait with a frame round every section
    using namespace tp::report;
    const Panel& p = m_panels[tab];
    Document doc;
    doc.pageSize = QSizeF(210, 297);
    const double margin = 10;
    // With 190 mm of usable width, a panel 1000 pixels wide is scaled by 0.19, while one of 500
    // keeps 0.26 instead of growing to 0.38. qMax avoids a division by zero when the body has no
    // width.
    const double scale = qMin(0.26, (210 - 2 * margin) / qMax(1, p.body->width())); // mm a pixel: 96 dpi, or narrower to fit
    const auto mm = [&](const QWidget* w) {
        // A label inside a group box has a position relative to that box; mapTo() turns it into
        // one within the body, so boxes and labels share one origin.
        const QRect r(w->mapTo(p.body, QPoint(0, 0)), w->size());
        return QRectF(margin + r.x() * scale, margin + r.y() * scale, r.width() * scale, r.height() * scale);
    };
    Page page;
    for (const QGroupBox* box : p.body->findChildren<QGroupBox*>()) {
        Primitive frame;
        frame.kind = Primitive::Kind::Rect;
        frame.rect = mm(box);
        page.items << frame;
    }
    for (const QLabel* l : p.body->findChildren<QLabel*>()) {
        Primitive t;
        t.text = l->text();
        t.rect = mm(l);
        t.frame = l->parentWidget() != p.body; // the figures' grid lines
        page.items << t;
    }
    doc.pages << page;
    showDocument(doc, this);
}
void TF_yybb::showPhonePanel()
{
    Panel3->show();
    // Panel3 has no place in a layout and overlaps its siblings, so it must be brought to the
    // front.
    Panel3->raise();
    Memo1->setFocus();
}

void TF_yybb::savePhones()
{
    // Hidden whatever the outcome. When the write fails, Yybb_Tel keeps the old list while Memo1
    // still holds the new text.
    Panel3->hide();
    const QString tel = Memo1->toPlainText().trimmed();
    // the session's copy follows, so a later opening shows the new list
    if (U_Public::Exec_SQL(tp::Statements::finance::reportPhones, {tel})) U_Public::Yybb_Tel = tel;
}

QString TF_yybb::smsText(int tab, const tp::ClientDataSet& row)
{
    const bool day = tab == Daily;
    const struct {
        QString label;
        const char* field;
    } parts[] = {{day ? QStringLiteral("(营业日报表)日期:") : QStringLiteral("(营业月报表)日期:"), "rq"},
                 {QStringLiteral("入库金额:"), "rk_je"},
                 {QStringLiteral("出库金额:"), "ck_je"},
                 {QStringLiteral("销售金额:"), "xs_je"},
                 {QStringLiteral("销售成本:"), "xs_cb"},
                 {QStringLiteral("销售欠款:"), "qk_je"},
                 {QStringLiteral("会员交费:"), "jfje"},
                 {day ? QStringLiteral("当日利润:") : QStringLiteral("当月利润:"), "lr_je"},
                 {day ? QStringLiteral("当日营业额:") : QStringLiteral("当月营业额:"), "yyzz"}};
    QString text;
    // Nothing separates the parts: a value is followed straight by the next label, as in
    // 销售金额:950销售成本:600.
    for (const auto& p : parts) text += p.label + row.FieldByName(QString::fromLatin1(p.field)).AsString();
    return text;
}

void TF_yybb::sendSms(int tab)
{
    if (Memo1->toPlainText().trimmed().isEmpty()) {
        tp::Msg::Info(QStringLiteral("请先输入发送手机号！"));
        showPhonePanel();
        return;
    }
    tp::ClientDataSet* ds = dataSet(tab);
    if (!ds->Active() || ds->IsEmpty()) {
        tp::Msg::Info(QStringLiteral("请选择要发送短信的记录！"));
        return;
    }
    TF_yybb_sms dlg(this);
    dlg.Memo1->setPlainText(smsText(tab, *ds));
    // The numbers go in as a copy that can be edited for this one message; the stored list is not
    // changed by it.
    dlg.Memo2->setPlainText(Memo1->toPlainText());
    dlg.exec();
}

TF_yybb_sms::TF_yybb_sms(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_yybb_sms"));
    setWindowTitle(QStringLiteral("发送短信"));
    auto* v = new QVBoxLayout(this);
    auto* g1 = new QGroupBox(QStringLiteral("发送短信内容"), this);
    Memo1 = new QPlainTextEdit(g1);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    (new QVBoxLayout(g1))->addWidget(Memo1);
    auto* g2 = new QGroupBox(QStringLiteral("发送手机号"), this);
    Memo2 = new QPlainTextEdit(g2);
    Memo2->setObjectName(QStringLiteral("Memo2"));
    (new QVBoxLayout(g2))->addWidget(Memo2);
    v->addWidget(g1);
    v->addWidget(g2);
    auto* h = new QHBoxLayout;
    Button1 = new QPushButton(QStringLiteral("发送"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2 = new QPushButton(QStringLiteral("退出"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    h->addStretch();
    h->addWidget(Button1);
    h->addWidget(Button2);
    v->addLayout(h);
    connect(Button1, &QPushButton::clicked, this, &TF_yybb_sms::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject); // Esc too
}

// Checks, sends, reports and records in that order; the dialog closes after the attempt whatever
// came of it.
void TF_yybb_sms::Button1Click()
{
    const QString text = Memo1->toPlainText().trimmed();
    QString result, error;
    {
        // Confined to this block so that the wait cursor ends before the message box opens.
        tp::BusyCursor busy;
        const int check = U_SMS::SMS_CheckContent(text, error);
        if (check != 0) {
            result = check == 10054 ? QStringLiteral("用户未登录！") : error;
        } else {
            QString failed;
            // On failure, result comes back with the reason and gets its prefix below; on 0 it is
            // replaced.
            const int code = U_SMS::SMS_Send(Memo2->toPlainText().trimmed(), text, failed, result);
            if (code == 0) result = QStringLiteral("发送完成！");
            else result = QStringLiteral("发送失败:\r") + result;
        }
    }
    // a refused text says why too, instead of the dialog closing without a word
    tp::Msg::Info(result);
    // Also written for refused and failed messages, with the outcome in zt. sl is 1 however many
    // numbers were given.
    TUpdate_SMS row;
    row.Tel = Memo2->toPlainText().trimmed();
    row.nr = text;
    row.zt = result;
    row.sl = 1;
    row.bz = QStringLiteral("给老板发短信");
    U_Public::Update_SMS(row);
    accept();
}
