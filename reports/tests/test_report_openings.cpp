// The reports as the program opens them, on both engines: each from its link of the purchase or
// sales frame under its rights item, docked under its name and activated on a second opening; and
// the period condition as a range over the date text, giving the rows of the ten-character test.
#include "reports_test_support.h"

#include "client_shell/F_Popedom.h"
#include "client_shell/Frames.h"
#include "client_shell/queries/QueryForm.h"

#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>

using namespace reporttest;
using namespace shelltest;

namespace {

// zhang: a back-office operator whose purchase and sales rights a case sets before handing over.
class ReportOpenings : public Shop {
protected:
    void seed() override
    {
        Shop::seed();
        addOperator(QStringLiteral("02"), QStringLiteral("zhang"), {{"U_Purchase", QString(40, u'1')}, {"U_Sale", QString(40, u'1')}});
    }
};

struct Link {
    bool sale;
    const char* label;
    const char* tab;
    const char* caption;
    int group, item;
    const char* linkText = nullptr; // when the link's text is not the caption
};
const Link kLinks[] = {
    {false, "Label1", "F_P_cghz", "采购汇总报表", 2, 18},        {false, "Label2", "F_p_ghsspxs", "供货商商品销售查询", 2, 19},
    {false, "Label5", "F_p_ghssjgz", "供货商事件跟踪", 2, 20},   {false, "Label6", "F_p_jjfx", "商品进价分析", 2, 21},
    {false, "Label7", "F_p_jhyfx", "商品进货月分析", 2, 22},     {false, "Label10", "F_ghschkc", "供货商串号库存情况", 2, 24},
    {false, "Label11", "F_ghschxsqk", "供货商串号销售情况", 2, 25}, {true, "Label1", "F_spxsfx", "商品销售分析", 3, 23, "商品销售跟踪分析"},
};

QPushButton* link(TForm1& main, const Link& l)
{
    QWidget* frame = l.sale ? static_cast<QWidget*>(main.F_Sale1) : static_cast<QWidget*>(main.F_Purchase1);
    return frame->findChild<QPushButton*>(QString::fromLatin1(l.label));
}

} // namespace

TEST_P(ReportOpenings, EachFromItsFrameLinkOnceUnderItsRight)
{
    for (const Link& l : kLinks) {
        SCOPED_TRACE(l.tab);
        QPushButton* b = link(*main, l);
        ASSERT_TRUE(b);
        EXPECT_EQ(b->text(), QString::fromUtf8(l.linkText ? l.linkText : l.caption));
        EXPECT_TRUE(b->isEnabled()) << "registered";
        b->click();
        QCoreApplication::processEvents();
        auto* f = qobject_cast<TQueryForm*>(U_Public::FindFormWidget(QString::fromLatin1(l.tab)));
        ASSERT_TRUE(f);
        EXPECT_EQ(f->windowTitle(), QString::fromUtf8(l.caption));
        EXPECT_EQ(f->grid(0)->dataSet()->Active() ? f->grid(0)->dataSet()->RecordCount() : 0, 0) << "nothing queried at opening";
        b->click(); // a second opening activates the same tab
        QCoreApplication::processEvents();
        EXPECT_EQ(U_Public::FindFormWidget(QString::fromLatin1(l.tab)), f);
        f->close();
        settle();
    }
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join('|').toStdString();

    // an operator without the item gets the notice and no form
    for (const Link& l : kLinks) {
        SCOPED_TRACE(l.tab);
        QString rights(40, u'1');
        rights[l.item - 1] = u'0';
        ts->exec(QStringLiteral("update Users set U_Purchase='%1', U_Sale='%2' where U_Name='zhang'")
                     .arg(l.group == 2 ? rights : QString(40, u'1'), l.group == 3 ? rights : QString(40, u'1')));
        handOverTo("zhang");
        bool refused = false;
        ModalScript script;
        script.then([&refused](QWidget* w) {
            auto* p = qobject_cast<TF_Popedom*>(w);
            if (p) {
                refused = true;
                ModalScript::click(p->Button1);
            }
            return p != nullptr;
        });
        link(*main, l)->click();
        QCoreApplication::processEvents();
        EXPECT_TRUE(refused);
        EXPECT_FALSE(U_Public::FindFormWidget(QString::fromLatin1(l.tab)));
    }
}

// The period as a range: the same rows as comparing the first ten characters, for date-only and
// date-time texts at both ends of the period and for an empty text.
TEST_P(ReportOpenings, PeriodRangeMatchesTheTenCharacterTest)
{
    const QStringList dates{"", "2024-02-29", "2024-02-29 23:59:59", "2024-03-01", "2024-03-01 00:00:00", "2024-03-15 12:30",
                            "2024-03-31", "2024-03-31 23:59:59", "2024-04-01", "2024-04-01 00:00:00"};
    for (int i = 0; i < dates.size(); ++i)
        ts->exec(QStringLiteral("insert into StockChange (id, zt, P_ID, dj, sl, T_SL, W_Name, Date_Time, dzl) values "
                                "('R%1', 2, 'P002', 1, 1, 1, '总仓', '%2', 1)")
                     .arg(i)
                     .arg(dates[i]));
    main->F_Purchase1->findChild<QPushButton*>("Label6")->click();
    QCoreApplication::processEvents();
    auto* f = qobject_cast<TQueryForm*>(U_Public::FindFormWidget("F_p_jjfx"));
    ASSERT_TRUE(f);
    const struct {
        QDate from, to;
    } periods[] = {{QDate(2024, 3, 1), QDate(2024, 3, 31)}, {QDate(2024, 2, 29), QDate(2024, 3, 1)}, {QDate(2024, 3, 31), QDate(2024, 4, 1)}};
    for (const auto& p : periods) {
        f->DateTimePicker1->setDate(p.from);
        f->DateTimePicker2->setDate(p.to);
        const QString range = f->periodFilter("Date_Time");
        auto ids = [&](const QString& cond) {
            QStringList out;
            const tp::DataPacket rows = ts->query("select id from StockChange where id like 'R%'" + cond + " order by id");
            for (int r = 0; r < rows.rowCount(); ++r) out << rows.cell(r, 0).toString();
            return out;
        };
        const QString tenChars = QStringLiteral(" and substr(Date_Time,1,10)>='%1' and substr(Date_Time,1,10)<='%2'")
                                     .arg(p.from.toString("yyyy-MM-dd"), p.to.toString("yyyy-MM-dd"));
        EXPECT_EQ(ids(range), ids(tenChars)) << range.toStdString();
        EXPECT_FALSE(ids(range).isEmpty());
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, ReportOpenings, ::testing::ValuesIn(testkit::testEngines()));

namespace {

// A report over every party (the business history's panel): suppliers, customers, then members.
class AllPartiesReport : public TQueryForm {
public:
    AllPartiesReport() : TQueryForm(setupOf())
    {
        addTab(QStringLiteral("一"), QStringLiteral("DBGridEh1"), QStringLiteral("CDS_1"));
        finishSetup();
    }

protected:
    void runQuery(int) override {}

private:
    static Setup setupOf()
    {
        Setup s;
        s.form = QStringLiteral("F_Test_All");
        s.party = PartyKind::AllParties;
        s.partyLabel = QStringLiteral("往来单位：");
        return s;
    }
};

} // namespace

TEST_P(ReportOpenings, AllPartiesPanelListsSuppliersCustomersAndMembers)
{
    ts->exec("insert into Member (M_ID, M_Name, M_NameShort, M_Tel, M_State) values ('M001', '会员甲', 'HYJ', '13700000001', 0)");
    AllPartiesReport f;
    f.show();
    QTest::mouseClick(f.PartyButton, Qt::LeftButton);
    EXPECT_TRUE(f.Panel8->isVisible());
    EXPECT_EQ(shownCells(*f.DBGridEh6, {"C_ID", "lx"}),
              (QList<QStringList>{{"G001", "供货商"}, {"G002", "供货商"}, {"G003", "供货商"}, {"K001", "客户"}, {"M001", "会员"}}));
    f.PartyEdit->setText("13700000001"); // one match by phone, taken by name
    QTest::keyClick(f.PartyEdit, Qt::Key_Return);
    EXPECT_EQ(f.PartyEdit->text(), "会员甲");
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join('|').toStdString();
}
