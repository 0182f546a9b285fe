// The shift figures: opened from the main window's toolbar for the login time to now, the figures
// of a shift window for admin with all operators and for a plain operator fixed to the own shift,
// the statement kept in the program shown in the form's preview and printed without dialog
// ("打印" before "查询" queries first), and the handover's login.
#include "finance_fixture.h"

#include "F_jb.h"

#include "client_shell/FormNames.h"
#include "client_shell/FormRegistry.h"
#include "client_shell/printing/ReportPreview.h"

#include <QDateTimeEdit>
#include <QPushButton>

namespace {

using namespace fintest;

class ShiftFigures : public FinanceTest {
protected:
    void SetUp() override
    {
        FinanceTest::SetUp();
        addOperator("小王", "1");
        // the shift of 2026-03-10 08:00 to 20:00, and a sale after it
        ts->exec("insert into StockChange (id, zt, P_ID, dj, sl, dzl, cb, Date_Time, U_Name) values "
                 "('QC1', 1, 'P1', 10, 2, 1, 10, '2026-03-10 09:00:00', 'admin'), "
                 "('RK1', 2, 'P1', 100, 3, 1, 100, '2026-03-10 10:00:00', '小王'), "
                 "('TH1', 3, 'P1', 100, -1, 1, 100, '2026-03-10 10:05:00', '小王'), "
                 "('DB1', 8, 'P1', 50, 1, 1, 50, '2026-03-10 10:10:00', 'admin'), "
                 "('BY1', 10, 'P1', 20, 1, 1, 20, '2026-03-10 10:20:00', 'admin'), "
                 "('XS1', 4, 'P1', 200, 2, 0.9, 100, '2026-03-10 10:30:00', '小王'), "
                 "('XT1', 5, 'P1', 200, -1, 0.9, 100, '2026-03-10 10:40:00', '小王'), "
                 "('K61', 6, 'P1', 30, 1, 1, 20, '2026-03-10 10:50:00', '小王'), "
                 "('DB2', 7, 'P1', 50, -1, 1, 50, '2026-03-10 11:00:00', 'admin'), "
                 "('BS1', 9, 'P1', 15, -2, 1, 15, '2026-03-10 11:10:00', 'admin'), "
                 "('XS9', 4, 'P1', 999, 1, 1, 100, '2026-03-10 21:00:00', '小王')");
        ts->exec("insert into PJ_CK (id, Dj_zt, Date_Time, U_Name, YS_je, SS_je, YH_je, yfk_je, XS_CB, FK_Xj, FK_Czk, FK_Wx, FK_Zfb) values "
                 "('H1', 1, '2026-03-10 10:30:00', '小王', 400, 300, 20, 0, 250, 200, 80, 20, 0), "
                 "('H2', 2, '2026-03-10 10:40:00', '小王', -180, -180, 0, 0, -100, -180, 0, 0, 0), "
                 "('H3', 3, '2026-03-10 12:30:00', 'admin', 0, 50, 0, 0, 0, 0, 0, 0, 50)"); // a payment counts too
        ts->exec("insert into M_Money (id, M_ID, M_M_Money, M_Yh_Money, Settlement, M_DataTime, U_Name) values "
                 "('CZ1', 'M1', 60, 0, '现金', '2026-03-10 11:00:00', '小王'), ('CZ2', 'M2', 40, 0, '现金', '2026-03-10 12:00:00', 'admin')");
        tp::report::setSink([this](const tp::report::Job& j) { jobs << j; });
    }
    void TearDown() override
    {
        tp::report::setSink({});
        FinanceTest::TearDown();
    }
    static void window(TF_jb& f)
    {
        f.AdvDateTimePicker1->setDateTime(QDateTime(QDate(2026, 3, 10), QTime(8, 0)));
        f.AdvDateTimePicker2->setDateTime(QDateTime(QDate(2026, 3, 10), QTime(20, 0)));
    }
    // "name=value" for each name, in the names' order, as the variables hold them.
    static std::string only(const QMap<QString, QString>& all, const QStringList& names)
    {
        QStringList out;
        for (const QString& n : names) out << n + "=" + all.value(n, "<none>");
        return out.join(' ').toStdString();
    }
    static std::string figures(const QStringList& names, const QStringList& values)
    {
        QStringList out;
        for (int i = 0; i < names.size(); ++i) out << names[i] + "=" + values.value(i);
        return out.join(' ').toStdString();
    }
    QList<tp::report::Job> jobs;
};

const QStringList kNames{"入库总额", "出库总额", "营业总额", "销售成本", "优惠金额", "欠款金额", "当日报损", "当日报溢", "当日毛利",
                         "当日营业额", "期初建帐", "进货入库", "采购退货", "调拔入库", "报溢入库", "销售出库", "销售退货",
                         "商品退货金额", "商品销售金额", "调拔出库", "报损出库", "商品销售成本", "商品退货成本", "现金收费",
                         "储值卡收费", "信用卡收费", "代金券收费", "支付宝收费", "微信收费", "扫呗收费", "其它收费", "会员交费"};

TEST_P(ShiftFigures, AdminSeesTheWholeShiftFromTheToolbarAndPrintsTheStatement)
{
    startAs();
    QString caption, box, start;
    bool boxEnabled = false;
    QMap<QString, QString> vars;
    QStringList printed;
    ModalScript script;
    script.then([&](QWidget* w) {
        auto* f = qobject_cast<TF_jb*>(w);
        if (!f) return false;
        caption = f->windowTitle();
        box = f->AdvComboBox2->currentText();
        boxEnabled = f->AdvComboBox2->isEnabled();
        start = f->AdvDateTimePicker1->dateTime().toString("yyyy-MM-dd HH:mm:ss");
        window(*f);
        f->Button1->click();
        vars = f->data().variables;
        printed = f->document().texts(0);
        f->Button2->click();
        ModalScript::click(f->Button4);
        return true;
    });
    main->findChild<QAbstractButton*>("AdvShapeButton7")->click();
    ASSERT_EQ(script.remaining(), 0);
    EXPECT_EQ(caption, "当班营业数据");
    EXPECT_EQ(box, "所有操作员");
    EXPECT_TRUE(boxEnabled);
    EXPECT_EQ(start, U_Public::Dl_Date); // the shift runs from the login
    // by hand: in 20+300−100+50+20; out 360+50+30−180; sales 400−180−20; profit 130−80−30+20;
    // turnover 100 top-ups + cash 20 + Alipay 50 + WeChat 20 (not the stored-value card's 80)
    const QStringList all{"290.00", "260.00", "200.00", "150.00", "20.00", "30.00", "30.00", "20.00", "40.00", "190.00",
                          "20.00", "300.00", "-100.00", "50.00", "20.00", "360.00", "-180.00", "-180.00", "390.00", "-50.00",
                          "-30.00", "250.00", "-100.00", "20.00", "80.00", "0.00", "0.00", "50.00", "20.00", "0.00", "0.00", "100.00"};
    EXPECT_EQ(only(vars, kNames), figures(kNames, all));
    EXPECT_EQ(vars.value("操作员"), "所有操作员");
    EXPECT_EQ(vars.value("rq1"), "2026-03-10 08:00:00");
    EXPECT_EQ(vars.value("rq2"), "2026-03-10 20:00:00");
    // the preview shows the statement kept in the program
    EXPECT_TRUE(printed.contains("操作员交班统计"));
    EXPECT_TRUE(printed.contains("当班时间：2026-03-10 08:00:00至2026-03-10 20:00:00"));
    EXPECT_TRUE(printed.contains("当班操作员：所有操作员"));
    EXPECT_TRUE(printed.contains("  储值卡收费(不属于营业额)"));
    EXPECT_TRUE(printed.contains("        采购退货(冲减)"));
    EXPECT_TRUE(printed.contains("190.00"));
    // 打印: at once, without dialog
    ASSERT_EQ(jobs.size(), 1);
    EXPECT_FALSE(jobs[0].preview);
    EXPECT_EQ(jobs[0].data.variables.value("当日营业额"), "190.00");
    EXPECT_TRUE(jobs[0].doc.unknownNames.isEmpty()) << jobs[0].doc.unknownNames.join('|').toStdString();
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join('|').toStdString();
}

TEST_P(ShiftFigures, APlainOperatorSeesTheOwnShiftAndPrintBeforeQueryQueriesFirst)
{
    startAs("小王", "1");
    std::unique_ptr<TF_jb> f(qobject_cast<TF_jb*>(FormRegistry::make(tp::forms::TF_jb)));
    ASSERT_TRUE(f);
    f->show();
    EXPECT_EQ(f->AdvComboBox2->currentText(), "小王");
    EXPECT_FALSE(f->AdvComboBox2->isEnabled());
    EXPECT_EQ(f->AdvComboBox2->itemText(0), "所有操作员");
    window(*f);
    f->Button2->click();
    ASSERT_EQ(jobs.size(), 1);
    const QStringList own{"200.00", "180.00", "200.00", "150.00", "20.00", "80.00", "0.00", "0.00", "50.00", "100.00",
                          "0.00", "300.00", "-100.00", "0.00", "0.00", "360.00", "-180.00", "-180.00", "390.00", "0.00",
                          "0.00", "250.00", "-100.00", "20.00", "80.00", "0.00", "0.00", "0.00", "20.00", "0.00", "0.00", "60.00"};
    EXPECT_EQ(only(jobs[0].data.variables, kNames), figures(kNames, own));
    EXPECT_EQ(jobs[0].data.variables.value("操作员"), "小王");
    EXPECT_TRUE(jobs[0].doc.texts(0).contains("当班操作员：小王"));

    // an empty window: every money figure 0.00
    f->AdvDateTimePicker1->setDateTime(QDateTime(QDate(2026, 3, 11), QTime(8, 0)));
    f->AdvDateTimePicker2->setDateTime(QDateTime(QDate(2026, 3, 11), QTime(20, 0)));
    f->Button1->click();
    EXPECT_EQ(only(f->data().variables, kNames), figures(kNames, QStringList(kNames.size(), "0.00")));

    // 开始交班, cancelled: the operator stays logged in, the window keeps its figures
    ModalScript script;
    script.then([](QWidget* w) {
        if (QString(w->metaObject()->className()) != "TF_Login") return false;
        QMetaObject::invokeMethod(w, "reject", Qt::QueuedConnection);
        return true;
    });
    f->Button3->click();
    EXPECT_EQ(script.remaining(), 0);
    EXPECT_EQ(U_Public::U_Name, "小王");
    EXPECT_TRUE(f->isVisible());
    handOverTo("admin");
    EXPECT_EQ(U_Public::U_Name, "admin");
}

INSTANTIATE_TEST_SUITE_P(Engines, ShiftFigures, ::testing::ValuesIn(testkit::testEngines()));

} // namespace
