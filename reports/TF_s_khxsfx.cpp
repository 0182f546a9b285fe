/*
 * Joins three queries in memory into one row per customer, then answers later queries by putting a
 * new filter on that data set, without going back to the server. The constructor builds three
 * criteria pages, one per item of AdvComboBox1. runQuery calls load until one load has succeeded,
 * which m_loaded records, and then turns the visible page into a predicate over xsrq, xsje or
 * qkje. Figures therefore stay as they were first read for as long as the form lives.
 */
#include "TF_s_khxsfx.h"

#include "SalesSql.h"

#include "client_shell/U_SMS.h"

#include "client_shell/widgets/DBGridEh.h"
#include "server_access/ClientDataSet.h"
#include "server_access/MsgService.h"
#include "server_access/U_Public_Net.h"

#include <QComboBox>
#include <QDate>
#include <QDoubleValidator>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>

using tp::FieldType;

namespace {

TQueryForm::Setup khxsfxSetup()
{
    TQueryForm::Setup s;
    s.plainMenuTexts = true;
    s.form = QStringLiteral("F_s_khxsfx");
    s.caption = QStringLiteral("客户销售跟踪分析");
    // No stock criteria are asked for; the constructor adds its own controls through addCriterion.
    s.criteria = 0;
    return s;
}

// The position is the operator code that compare switches on: 1 is >, 2 is <, 3 is <>, and = at 0
// falls to the default branch. Reordering the list means changing compare too.
const QStringList kOperators{QStringLiteral("="), QStringLiteral(">"), QStringLiteral("<"), QStringLiteral("<>")};

// a comparison by one of the fixed operators
bool compare(double a, int op, double b)
{
    // Half a unit of the fourth decimal absorbs the rounding of floating-point sums: against 100,
    // a value of 100.00004 counts as equal and 100.0001 as greater.
    const double eps = 0.00005; // money to four decimals
    switch (op) {
    case 1: return a > b + eps;
    case 2: return a < b - eps;
    case 3: return std::abs(a - b) > eps;
    default: return std::abs(a - b) <= eps;
    }
}

} // namespace

TF_s_khxsfx::TF_s_khxsfx(QWidget* parent) : TQueryForm(khxsfxSetup(), parent)
{
    AdvComboBox1 = new QComboBox;
    AdvComboBox1->setObjectName(QStringLiteral("AdvComboBox1"));
    AdvComboBox1->addItems({QStringLiteral("消费时间跟踪"), QStringLiteral("消费金额跟踪"), QStringLiteral("客户欠款跟踪")});
    Notebook1 = new QStackedWidget;
    Notebook1->setObjectName(QStringLiteral("Notebook1"));
    auto number = [this](const char* name, bool whole) {
        auto* e = new QLineEdit(whole ? QStringLiteral("0") : QStringLiteral("0.00"));
        e->setObjectName(QString::fromLatin1(name));
        if (whole) e->setValidator(new QIntValidator(0, 100000, e));
        else {
            auto* v = new QDoubleValidator(-1e12, 1e12, 2, e);
            v->setNotation(QDoubleValidator::StandardNotation);
            v->setLocale(QLocale::c());
            e->setValidator(v);
        }
        e->setMaximumWidth(80);
        // With a validator set, Qt emits returnPressed only for acceptable input, so Enter cannot
        // start a query on a half-typed number.
        connect(e, &QLineEdit::returnPressed, this, [this] { BitBtn1->click(); });
        return e;
    };
    auto ops = [](const char* name) {
        auto* c = new QComboBox;
        c->setObjectName(QString::fromLatin1(name));
        c->addItems(kOperators);
        return c;
    };
    // Adding the widgets to the layout makes them children of the page. Radio buttons exclude one
    // another among siblings, so RadioButton1 and RadioButton2 form one group and RadioButton3 and
    // RadioButton4 another, without a QButtonGroup.
    auto page = [this](std::initializer_list<QWidget*> ws) {
        auto* p = new QWidget;
        auto* h = new QHBoxLayout(p);
        h->setContentsMargins(0, 0, 0, 0);
        for (QWidget* w : ws) h->addWidget(w);
        h->addStretch(1);
        Notebook1->addWidget(p);
    };
    RadioButton1 = new QRadioButton(QStringLiteral("显示最后一次消费后"));
    RadioButton1->setChecked(true);
    RadioButton2 = new QRadioButton(QStringLiteral("从未消费过的客户"));
    AdvEdit2 = number("AdvEdit2", true);
    page({RadioButton1, AdvEdit2, new QLabel(QStringLiteral("天内未再消费的客户")), RadioButton2});
    ComboBox1 = ops("ComboBox1");
    AdvEdit4 = number("AdvEdit4", false);
    page({new QLabel(QStringLiteral("累计消费金额")), ComboBox1, AdvEdit4, new QLabel(QStringLiteral(" 元的客户"))});
    RadioButton3 = new QRadioButton(QStringLiteral("累计欠款金额"));
    RadioButton3->setChecked(true);
    RadioButton4 = new QRadioButton(QStringLiteral("无欠款的客户"));
    ComboBox2 = ops("ComboBox2");
    AdvEdit1 = number("AdvEdit1", false);
    page({RadioButton3, ComboBox2, AdvEdit1, new QLabel(QStringLiteral(" 元的客户")), RadioButton4});
    // The combo index is used directly as the page index, so the page calls above must follow the
    // order of the combo's items; runQuery relies on the same order.
    connect(AdvComboBox1, &QComboBox::currentIndexChanged, Notebook1, &QStackedWidget::setCurrentIndex);
    addCriterion(new QLabel(QStringLiteral("查询条件：")));
    addCriterion(AdvComboBox1);
    addCriterion(Notebook1);
    BitBtn7 = toolButton("BitBtn7", QStringLiteral("群发短信"));

    const int t = addTab(windowTitle(), QStringLiteral("DBGridEh1"), QStringLiteral("ClientDataSet1"));
    // xsrq is text rather than a date: an empty string marks a customer without a sale, and
    // runQuery compares it as a string.
    declareSummary(t, {{"c_id", FieldType::String, 20},   {"c_name", FieldType::String, 100}, {"khlx", FieldType::String, 50},
                       {"lxr", FieldType::String, 50},    {"lxdh", FieldType::String, 50},    {"ywy", FieldType::String, 50},
                       {"lxdz", FieldType::String, 200},  {"xsrq", FieldType::String, 20},    {"xsje", FieldType::Currency},
                       {"qkje", FieldType::Currency}});
    grid(t)->setColumns({{"c_id", "客户编号", 80, FooterValueType::StaticText, "记录数："},
                         {"c_name", "客户名称", 140, FooterValueType::Count},
                         {"khlx", "客户类型", 80},
                         {"lxr", "联系人", 70},
                         {"lxdh", "联系电话", 100},
                         {"ywy", "业务员", 70},
                         {"xsrq", "最后消费日期", 130},
                         {"xsje", "累计消费", 90, FooterValueType::Sum, {}, ColumnKind::Money},
                         {"qkje", "欠款金额", 90, FooterValueType::Sum, {}, ColumnKind::Money},
                         {"lxdz", "联系地址", 160}});
    connect(BitBtn7, &QPushButton::clicked, this, [this] { U_Public::OpenSmsWithNumbersOf(*dataSet(0), QStringLiteral("lxdh")); });
    finishSetup();
}

// Fills the data set with one row per record of the customer query. The three selects are chained,
// so the first failure returns before the set is touched and leaves m_loaded false, and the next
// runQuery tries again. Arrears are what remains of YS_je after three deductions: 1000 less 600,
// 50 and 100 gives 250.
void TF_s_khxsfx::load()
{
    tp::ClientDataSet customers, last, figures;
    if (!U_Public::Select_SQL(QStringLiteral("select Customer_Type.NoteName,CustomerBasic.C_ID,CustomerBasic.C_Name,CustomerBasic.C_Linkman,"
                                             "CustomerBasic.C_Tel,CustomerBasic.C_Address,CustomerBasic.C_Personnel_Name from CustomerBasic "
                                             "left join Customer_Type on CustomerBasic.C_Type=Customer_Type.Child_Num"),
                              customers) ||
        !U_Public::Select_SQL(QStringLiteral("select DW_ID,max(Date_Time) as rq from StockChange where zt=4 and substring(id,1,2)='CK' "
                                             "group by DW_ID"),
                              last) ||
        !U_Public::Select_SQL(QStringLiteral("select C_ID,sum(YS_je) as xsje,sum(YS_je-SS_je-YH_je-yfk_je) as qkje from PJ_CK "
                                             "where bz<>'POS销售' group by C_ID"),
                              figures))
        return;
    ++loads;
    // Maps a customer number to its row, so the loop below needs one lookup per customer instead
    // of a scan.
    const QHash<QString, int> lastOf = reports::rowsBy(last, QStringLiteral("DW_ID"));
    const QHash<QString, int> figuresOf = reports::rowsBy(figures, QStringLiteral("C_ID"));
    tp::ClientDataSet& s = *dataSet(0);
    s.setFiltered(false);
    if (s.Active()) s.Close();
    s.CreateDataSet();
    auto text = [&customers](int r, const char* f) { return customers.cellAt(r, customers.FieldIndex(QString::fromLatin1(f))).toString(); };
    for (int r = 0; r < customers.RecordCount(); ++r) {
        const QString id = text(r, "C_ID");
        s.Append();
        s.FieldByName(QStringLiteral("c_id")).setAsString(id);
        s.FieldByName(QStringLiteral("c_name")).setAsString(text(r, "C_Name"));
        s.FieldByName(QStringLiteral("khlx")).setAsString(text(r, "NoteName"));
        s.FieldByName(QStringLiteral("lxr")).setAsString(text(r, "C_Linkman"));
        s.FieldByName(QStringLiteral("lxdh")).setAsString(text(r, "C_Tel"));
        s.FieldByName(QStringLiteral("ywy")).setAsString(text(r, "C_Personnel_Name"));
        s.FieldByName(QStringLiteral("lxdz")).setAsString(text(r, "C_Address"));
        const auto l = lastOf.constFind(id);
        // Column 1 is rq by its place in the select list, as 1 and 2 are xsje and qkje in figures;
        // changing those lists shifts what is read here.
        s.FieldByName(QStringLiteral("xsrq")).setAsString(l == lastOf.constEnd() ? QString() : last.cellAt(*l, 1).toString());
        const auto fg = figuresOf.constFind(id);
        // A customer without figures gets 0, not an empty cell, and so still matches comparisons
        // such as "= 0".
        s.FieldByName(QStringLiteral("xsje")).setAsFloat(fg == figuresOf.constEnd() ? 0 : reports::cellNumber(figures.cellAt(*fg, 1)));
        s.FieldByName(QStringLiteral("qkje")).setAsFloat(fg == figuresOf.constEnd() ? 0 : reports::cellNumber(figures.cellAt(*fg, 2)));
        s.Post();
    }
    m_loaded = true;
}

void TF_s_khxsfx::runQuery(int)
{
    if (!m_loaded) load();
    tp::ClientDataSet& s = *dataSet(0);
    // After a failed first load the set may not be open, and there is nothing to filter.
    if (!s.Active()) return;
    s.setFiltered(false);
    // the filter is built from the fixed operators and the validated numbers only
    const int item = AdvComboBox1->currentIndex();
    tp::ClientDataSet::Filter f;
    if (item == 0) {
        const bool never = RadioButton2->isChecked();
        // ISO order makes text comparison follow the calendar. With 7 days on the 15th, cut is the
        // 8th: a last sale on the 7th is listed, while one on the 8th with a time after the date
        // sorts behind the bare date and is not. An empty box reads as 0 days.
        const QString cut = QDate::currentDate().addDays(-AdvEdit2->text().toInt()).toString(QStringLiteral("yyyy-MM-dd"));
        f = [never, cut](const tp::RecordRef& r) {
            const QString rq = r.FieldByName(QStringLiteral("xsrq")).AsString();
            // Customers who never bought also pass the first choice; RadioButton2 narrows the list
            // to them alone.
            return never ? rq.isEmpty() : (rq.isEmpty() || rq <= cut);
        };
    } else if (item == 1) {
        const int op = ComboBox1->currentIndex();
        const double v = AdvEdit4->text().toDouble();
        // Operator and amount are captured by value, so editing the boxes changes nothing until
        // the next query.
        f = [op, v](const tp::RecordRef& r) { return compare(r.FieldByName(QStringLiteral("xsje")).AsFloat(), op, v); };
    } else if (RadioButton4->isChecked()) {
        // A negative balance counts as no arrears, as does the 0 that load writes for customers
        // without figures.
        f = [](const tp::RecordRef& r) { return r.FieldByName(QStringLiteral("qkje")).AsFloat() <= 0; };
    } else {
        const int op = ComboBox2->currentIndex();
        const double v = AdvEdit1->text().toDouble();
        f = [op, v](const tp::RecordRef& r) { return compare(r.FieldByName(QStringLiteral("qkje")).AsFloat(), op, v); };
    }
    s.setFilter(f);
    s.setFiltered(true);
    s.First();
}
