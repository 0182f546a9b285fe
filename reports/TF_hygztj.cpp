/*
 * Filters the Member table by one of three rules and hands the phone numbers of the result to the
 * SMS window. The choice in AdvComboBox1 drives both halves: it turns Notebook1 to the page with
 * the matching edit, and runQuery switches on the same index to build the where clause. The order
 * of the combo entries, of the page() calls and of the switch cases therefore has to stay the
 * same. Criteria are read from the edits at query time, and nothing is kept between runs except
 * the data set.
 */
#include "TF_hygztj.h"

#include "SalesSql.h"

#include "client_shell/U_SMS.h"

#include "client_shell/widgets/DBGridEh.h"
#include "server_access/ClientDataSet.h"
#include "server_access/U_Public_Net.h"

#include <QComboBox>
#include <QDate>
#include <QDoubleValidator>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>

using U_Public::QuotedStr;

namespace {

TQueryForm::Setup hygztjSetup()
{
    TQueryForm::Setup s;
    s.form = QStringLiteral("F_hygztj");
    s.caption = QStringLiteral("会员跟踪统计");
    s.criteria = 0;
    return s;
}

} // namespace

TF_hygztj::TF_hygztj(QWidget* parent) : TQueryForm(hygztjSetup(), parent)
{
    AdvComboBox1 = new QComboBox;
    AdvComboBox1->setObjectName(QStringLiteral("AdvComboBox1"));
    AdvComboBox1->addItems({QStringLiteral("会员消费跟踪"), QStringLiteral("会员到期跟踪"), QStringLiteral("储值卡余额跟踪")});
    Notebook1 = new QStackedWidget;
    Notebook1->setObjectName(QStringLiteral("Notebook1"));
    // Each call appends one page, so the order of the calls fixes the page index. The layout is
    // installed on p, which makes p the parent of the labels and the edit, and the stacked widget
    // takes p over in turn.
    auto page = [this](const QString& before, QLineEdit* e, const QString& after) {
        auto* p = new QWidget;
        auto* h = new QHBoxLayout(p);
        h->setContentsMargins(0, 0, 0, 0);
        h->addWidget(new QLabel(before));
        h->addWidget(e);
        h->addWidget(new QLabel(after));
        h->addStretch(1);
        Notebook1->addWidget(p);
    };
    // The validator admits whole numbers from 0 to 100000. An edit the user has emptied is read by
    // toInt() as 0.
    auto days = [](const char* name) {
        auto* e = new QLineEdit(QStringLiteral("0"));
        e->setObjectName(QString::fromLatin1(name));
        e->setValidator(new QIntValidator(0, 100000, e));
        e->setMaximumWidth(80);
        return e;
    };
    AdvEdit1 = days("AdvEdit1");
    AdvEdit3 = days("AdvEdit3");
    AdvEdit2 = new QLineEdit(QStringLiteral("0.00"));
    AdvEdit2->setObjectName(QStringLiteral("AdvEdit2"));
    auto* money = new QDoubleValidator(-1e12, 1e12, 2, AdvEdit2);
    money->setNotation(QDoubleValidator::StandardNotation);
    money->setLocale(QLocale::c());
    AdvEdit2->setValidator(money);
    AdvEdit2->setMaximumWidth(80);
    page(QStringLiteral("超过"), AdvEdit1, QStringLiteral("天没来消费的会员"));
    page(QStringLiteral("还有"), AdvEdit3, QStringLiteral("天到期的会员"));
    page(QStringLiteral("卡内余额少于"), AdvEdit2, QStringLiteral("元的会员"));
    // The combo index is used directly as the page index, without a mapping.
    connect(AdvComboBox1, &QComboBox::currentIndexChanged, Notebook1, &QStackedWidget::setCurrentIndex);
    addCriterion(new QLabel(QStringLiteral("查询条件：")));
    addCriterion(AdvComboBox1);
    addCriterion(Notebook1);
    BitBtn7 = toolButton("BitBtn7", QStringLiteral("群发短信"));

    const int t = addTab(windowTitle(), QStringLiteral("DBGridEh1"), QStringLiteral("CDS"));
    grid(t)->setColumns({{"M_ID", "会员编号", 90, FooterValueType::StaticText, "记录数："},
                         {"M_Name", "会员姓名", 90, FooterValueType::Count},
                         {"End_Rq", "最后消费日期", 130},
                         {"M_Type", "会员类型", 70},
                         {"M_Integral", "会员积分", 70},
                         {"M_Money", "卡内金额", 90, FooterValueType::Sum, {}, ColumnKind::Money},
                         {"M_Consume", "累计消费", 90, FooterValueType::Sum, {}, ColumnKind::Money},
                         {"M_State", "会员状态", 60},
                         {"Add_RQ", "加入日期", 90},
                         {"M_Sex", "性别", 40},
                         {"M_Birthday", "会员生日", 70},
                         {"End_Data", "到期日期", 90},
                         {"M_Tel", "联系电话", 100},
                         {"M_Credentials", "证件号码", 120},
                         {"M_Address", "联系地址", 160},
                         {"M_Bz", "备注", 120}});
    // The numbers come from the rows already in the list, the query is not run again here. M_Tel
    // has to stay in the select list of runQuery for this.
    connect(BitBtn7, &QPushButton::clicked, this, [this] { U_Public::OpenSmsWithNumbersOf(*dataSet(0), QStringLiteral("M_Tel")); });
    finishSetup();
}

void TF_hygztj::runQuery(int tab)
{
    // the consumption password is not read
    QString sql = QStringLiteral("select M_ID,M_Name,End_Rq,M_Type,M_Integral,M_Money,M_Consume,M_State,Add_RQ,M_Sex,M_Birthday,End_Data,"
                                 "M_Tel,M_Credentials,M_Address,M_Bz from Member where ");
    const QDate today = QDate::currentDate();
    auto day = [](const QDate& d) { return QuotedStr(d.toString(QStringLiteral("yyyy-MM-dd"))); };
    switch (AdvComboBox1->currentIndex()) {
    // Example: N = 30 on 31 March gives the bound 2 March, so a last purchase at any time on 1
    // March, 30 days back, still matches.
    case 0:
        // bought last on or before the cut-off day (any time of it), or never
        sql += QStringLiteral("(End_Rq<%1 or End_Rq is null)").arg(day(today.addDays(1 - AdvEdit1->text().toInt())));
        break;
    // A half-open range that starts today: N = 7 on 1 May matches end dates from 1 to 7 May, and N
    // = 0 matches nobody. Memberships that have already ended stay out.
    case 1: sql += QStringLiteral("End_Data<%1 and End_Data>=%2").arg(day(today.addDays(AdvEdit3->text().toInt())), day(today)); break;
    // The amount itself is included. Format 'f' with 2 decimals keeps large values out of exponent
    // notation, so 1500000 becomes 1500000.00 in the SQL.
    default: sql += QStringLiteral("M_Money<=%1").arg(QString::number(AdvEdit2->text().toDouble(), 'f', 2)); break;
    }
    U_Public::Select_SQL(sql, *dataSet(tab));
}
