// The customer and member tracking on both engines: the customer figures of a small ledger posted
// through the server loaded once per opening, the client filters by days, the four operators and no
// arrears; the member tests with their edges; and the phones shown handed to the mass SMS window,
// empty ones skipped and duplicates kept.
#include "TF_hygztj.h"
#include "TF_s_khxsfx.h"
#include "sales_test_support.h"

#include "client_shell/Frames.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

using namespace reporttest;
using namespace salestest;
using namespace shelltest;

namespace {

// The mass SMS window lives in another module: a stand-in under its name takes the numbers.
class SmsStandIn : public QWidget {
    Q_OBJECT
public:
    Q_INVOKABLE void handNumbers(const QStringList& phones) { handed = phones; }
    static inline QStringList handed;
};

// The sales shop with the stand-in registered beside the reports, as the client's main registers
// the mass SMS window.
class SmsShop : public SalesShop {
protected:
    void registerForms() override
    {
        SalesShop::registerForms();
        SmsStandIn::handed.clear();
        FormRegistry::Register(tp::forms::TF_SMS, QStringLiteral("短信群发"), [](const FormRegistry::Prepare& p) {
            SmsStandIn w;
            if (p) p(&w);
        });
    }
};

// 客户一 bought 5 cases ten days ago, paid; 客户二 a phone today and owes an opening 300; 客户三
// (no phone) never bought and prepaid 50.
class CustomerTracking : public SmsShop {
protected:
    void seed() override
    {
        SmsShop::seed();
        ts->exec("insert into CustomerBasic (C_ID, C_Name, C_Money, xszk, C_Stop) values ('K003', '客户三', 0, 1, 0)");
        ts->exec("update CustomerBasic set C_Tel='13800000001' where C_ID in ('K001', 'K002')");
        ts->exec(QStringLiteral("insert into PJ_CK (id, Dj_zt, Date_Time, C_id, C_Name, YS_je, SS_je, YH_je, yfk_je, bz, sm) values "
                                "('QC0001', 3, '%1 07:00:00', 'K002', '客户二', 300, 0, 0, 0, '', '期初欠款'), "
                                "('QC0002', 3, '%1 07:00:00', 'K003', '客户三', 0, 50, 0, 0, '', '预收')")
                     .arg(today()));
        post(DocKind::Purchase, "G001", "总仓", {{"P002", "", 20, 20}, {"P003", "", 500, 5}}, "2020-01-01 08:00:00");
        tenDaysAgo = QDate::currentDate().addDays(-10).toString("yyyy-MM-dd") + " 09:00:00";
        post(DocKind::Sale, "K001", "总仓", {{"P002", "", 39, 5}}, tenDaysAgo);
        post(DocKind::Sale, "K002", "总仓", {{"P003", "", 999, 1}}, today() + " 09:00:00");
    }
    TF_s_khxsfx* form()
    {
        QPushButton* b = main->F_Sale1->findChild<QPushButton*>("Label2");
        EXPECT_TRUE(b);
        if (!b) return nullptr;
        b->click();
        QCoreApplication::processEvents();
        return qobject_cast<TF_s_khxsfx*>(U_Public::FindFormWidget("F_s_khxsfx"));
    }
    // the customers shown, by id (the server returns them in no fixed order)
    static QStringList ids(TF_s_khxsfx& f)
    {
        QStringList out;
        for (const QStringList& r : shownCells(*f.grid(0), {"c_id"})) out << r[0];
        out.sort();
        return out;
    }
    QString tenDaysAgo;
};

} // namespace

TEST_P(CustomerTracking, FiguresLoadedOnceAndFilteredOnTheClient)
{
    TF_s_khxsfx* f = form();
    ASSERT_TRUE(f);
    EXPECT_EQ(f->windowTitle(), "客户销售跟踪分析");
    f->AdvEdit2->setText("5");
    QTest::keyClick(f->AdvEdit2, Qt::Key_Return);
    QList<QStringList> shown = shownCells(*f->grid(0), {"c_id", "xsrq", "xsje", "qkje"});
    std::sort(shown.begin(), shown.end());
    EXPECT_EQ(shown, (QList<QStringList>{{"K001", tenDaysAgo, "195.00", "0.00"}, {"K003", "", "0.00", "-50.00"}}));
    f->RadioButton2->setChecked(true); // never sold to
    QTest::mouseClick(f->BitBtn1, Qt::LeftButton);
    EXPECT_EQ(ids(*f), QStringList{"K003"});

    f->AdvComboBox1->setCurrentIndex(1);
    f->AdvEdit4->setText("195");
    const struct {
        const char* op;
        QStringList ids;
    } byTotal[] = {{"=", {"K001"}}, {">", {"K002"}}, {"<", {"K003"}}, {"<>", {"K002", "K003"}}};
    for (const auto& c : byTotal) {
        SCOPED_TRACE(c.op);
        f->ComboBox1->setCurrentText(QString::fromLatin1(c.op));
        QTest::mouseClick(f->BitBtn1, Qt::LeftButton);
        EXPECT_EQ(ids(*f), c.ids);
    }
    f->AdvComboBox1->setCurrentIndex(2);
    f->ComboBox2->setCurrentText(">");
    f->AdvEdit1->setText("0");
    QTest::mouseClick(f->BitBtn1, Qt::LeftButton);
    EXPECT_EQ(shownCells(*f->grid(0), {"c_id", "xsje", "qkje"}), (QList<QStringList>{{"K002", "1299.00", "300.00"}}));
    f->RadioButton4->setChecked(true); // no arrears: the prepaid too
    QTest::mouseClick(f->BitBtn1, Qt::LeftButton);
    EXPECT_EQ(ids(*f), (QStringList{"K001", "K003"}));

    // a new sale shows only after the form is opened again
    post(DocKind::Sale, "K003", "总仓", {{"P002", "", 39, 1}}, today() + " 10:00:00");
    QTest::mouseClick(f->BitBtn1, Qt::LeftButton);
    EXPECT_EQ(ids(*f), (QStringList{"K001", "K003"}));
    EXPECT_EQ(f->loads, 1);
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join('|').toStdString();
}

TEST_P(CustomerTracking, ThePhonesShownGoToTheSmsWindow)
{
    TF_s_khxsfx* f = form();
    ASSERT_TRUE(f);
    f->BitBtn7->click();
    EXPECT_TRUE(SmsStandIn::handed.isEmpty()) << "nothing on an empty list";
    f->AdvComboBox1->setCurrentIndex(1);
    f->ComboBox1->setCurrentText("<>");
    f->AdvEdit4->setText("0");
    QTest::mouseClick(f->BitBtn1, Qt::LeftButton);
    EXPECT_EQ(ids(*f), (QStringList{"K001", "K002"}));
    f->BitBtn7->click();
    EXPECT_EQ(SmsStandIn::handed, (QStringList{"13800000001", "13800000001"})) << "duplicates kept";
    f->ComboBox1->setCurrentText("="); // 客户三 alone: no phone, nothing handed
    QTest::mouseClick(f->BitBtn1, Qt::LeftButton);
    SmsStandIn::handed = {"x"};
    f->BitBtn7->click();
    EXPECT_TRUE(SmsStandIn::handed.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Engines, CustomerTracking, ::testing::ValuesIn(testkit::testEngines()));

namespace {

// 王五 last bought ten days ago, ends in ten days, no stored value; 赵一 never bought, ended
// yesterday, 100 stored; 钱二 (no phone) bought today, ends on the 29th day from today, 50 stored.
class MemberTracking : public SmsShop {
protected:
    void seed() override
    {
        SmsShop::seed();
        const QDate d = QDate::currentDate();
        auto day = [&d](int n) { return d.addDays(n).toString("yyyy-MM-dd"); };
        ts->exec(QStringLiteral("update Member set End_Rq='%1 15:00:00', End_Data='%2', M_Money=0, M_Tel='13900000009' where M_ID='M001'")
                     .arg(day(-10), day(10)));
        ts->exec(QStringLiteral("insert into Member (M_ID, M_Name, M_Type, M_Integral, M_Money, M_Consume, M_State, zdsj, BirState, M_Birthday, "
                                "End_Rq, End_Data, M_Tel) values "
                                "('M002', '赵一', '普通', 0, 100, 0, 0, 1, 0, '01-01', '', '%1', '13900000009'), "
                                "('M003', '钱二', '普通', 0, 50, 0, 0, 1, 0, '01-01', '%2 10:00:00', '%3', '')")
                     .arg(day(-1), day(0), day(29)));
    }
    TF_hygztj* form()
    {
        // the member frame's link presses the sales frame's
        QPushButton* b = main->F_hygl1->findChild<QPushButton*>("Label9");
        EXPECT_TRUE(b);
        if (!b) return nullptr;
        b->click();
        QCoreApplication::processEvents();
        return qobject_cast<TF_hygztj*>(U_Public::FindFormWidget("F_hygztj"));
    }
    static QStringList ids(TF_hygztj& f, int item, QLineEdit* box, const QString& value)
    {
        f.AdvComboBox1->setCurrentIndex(item);
        box->setText(value);
        QTest::mouseClick(f.BitBtn1, Qt::LeftButton);
        QStringList out;
        for (const QStringList& r : shownCells(*f.grid(0), {"M_ID"})) out << r[0];
        out.sort();
        return out;
    }
};

} // namespace

TEST_P(MemberTracking, TheThreeTestsAndThePhones)
{
    TF_hygztj* f = form();
    ASSERT_TRUE(f);
    EXPECT_EQ(f->windowTitle(), "会员跟踪统计");
    EXPECT_EQ(ids(*f, 0, f->AdvEdit1, "5"), (QStringList{"M001", "M002"})) << "ten days away, or never";
    EXPECT_EQ(ids(*f, 0, f->AdvEdit1, "0"), (QStringList{"M001", "M002", "M003"})) << "today's purchase counts";
    EXPECT_EQ(ids(*f, 0, f->AdvEdit1, "10"), (QStringList{"M001", "M002"})) << "the cut-off day itself counts";
    EXPECT_EQ(ids(*f, 1, f->AdvEdit3, "30"), (QStringList{"M001", "M003"})) << "up to the 29th day, the ended not";
    EXPECT_EQ(ids(*f, 1, f->AdvEdit3, "29"), (QStringList{"M001"}));
    EXPECT_EQ(ids(*f, 2, f->AdvEdit2, "50"), (QStringList{"M001", "M003"}));

    EXPECT_EQ(ids(*f, 0, f->AdvEdit1, "0"), (QStringList{"M001", "M002", "M003"}));
    f->BitBtn7->click();
    EXPECT_EQ(SmsStandIn::handed, (QStringList{"13900000009", "13900000009"})) << "no empty phone, duplicates kept";
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join('|').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Engines, MemberTracking, ::testing::ValuesIn(testkit::testEngines()));

#include "test_customer_tracking.moc"
