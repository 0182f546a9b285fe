// The shift figures: opened from the main window's toolbar for the login time to now, the figures
// of today's shift over the posted ledger for admin with all operators and for a plain operator
// fixed to the own shift,
// the statement kept in the program shown in the form's preview and printed without dialog
// ("打印" before "查询" queries first), and the handover's login.
#include "finance_ledger.h"

#include "F_jb.h"

#include "client_shell/FormNames.h"
#include "client_shell/FormRegistry.h"
#include "client_shell/printing/ReportPreview.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

using namespace fintest;

class ShiftFigures : public LedgerTest {
protected:
    void SetUp() override
    {
        LedgerTest::SetUp();
        tp::report::setSink([this](const tp::report::Job& j) { jobs << j; });
    }
    void TearDown() override
    {
        tp::report::setSink({});
        LedgerTest::TearDown();
    }
    // Today's shift, set as the user sets it: the whole day (the purchase on E is before it).
    void window(TF_jb& f) const
    {
        f.AdvDateTimePicker1->setDateTime(QDateTime(T, QTime(0, 0)));
        f.AdvDateTimePicker2->setDateTime(QDateTime(T, QTime(23, 59, 59)));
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
    QString caption, box, start;
    bool boxEnabled = false, cut = false;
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
        // each stamp box shows its whole text
        for (QDateTimeEdit* e : {f->AdvDateTimePicker1, f->AdvDateTimePicker2}) {
            auto* text = e->findChild<QLineEdit*>();
            if (!text) return false;
            cut = cut || text->width() < text->fontMetrics().horizontalAdvance(text->text()) + 4;
            if (cut) qWarning("%s: %d px for %s", qPrintable(e->objectName()), text->width(), qPrintable(text->text()));
        }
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
    EXPECT_FALSE(cut) << "a shift's start or end shows cut";
    EXPECT_EQ(start, U_Public::Dl_Date); // the shift runs from the login
    // by hand, today's part of the ledger, every operator:
    //   入库总额  kinds 1, 2, 3, 8, 10: 40 − 36 + 40 + 45                     = 89
    //   出库总额  kinds 4, 7, 9 as sizes: 250 + 100 + 40 + 16; kind 5: −50     = 356
    //   营业总额  every head: 250 − 50 + 0 + 100, less the discount 10        = 290
    //   销售成本  100 − 20 + 34 = 114;  优惠 10
    //   欠款金额  (250 − 200 paid with the repayment − 10) + 0 + 0 + 0          = 40
    //   当日毛利  140 − 30 + 66, loss −16, gain 45                            = 205
    //   当日营业额 top-up 100 + cash 50 + WeChat 20 (the stored value 30 not)  = 170
    //   detail: opening 40, purchase return −36, transfer in 40, gain 45, sale out 250 + 100,
    //   sales return −50, transfer out −40, loss −16; sales cost (Dj_zt 1) 134, return cost −20.
    //   The part issued to the repair (kind 17) and the purchase on E are in no figure.
    const QStringList all{"89.00",  "356.00", "290.00", "114.00", "10.00", "40.00",  "16.00",  "45.00",  "205.00", "170.00", "40.00",
                          "0.00",   "-36.00", "40.00",  "45.00",  "350.00", "-50.00", "-50.00", "350.00", "-40.00", "-16.00", "134.00",
                          "-20.00", "50.00",  "30.00",  "0.00",   "0.00",   "0.00",   "20.00",  "0.00",   "0.00",   "100.00"};
    EXPECT_EQ(only(vars, kNames), figures(kNames, all));
    EXPECT_EQ(vars.value("操作员"), "所有操作员");
    EXPECT_EQ(vars.value("rq1"), day(T) + " 00:00:00");
    EXPECT_EQ(vars.value("rq2"), day(T) + " 23:59:59");
    // the preview shows the statement kept in the program
    EXPECT_TRUE(printed.contains("操作员交班统计"));
    EXPECT_TRUE(printed.contains("当班时间：" + day(T) + " 00:00:00至" + day(T) + " 23:59:59"));
    EXPECT_TRUE(printed.contains("当班操作员：所有操作员"));
    EXPECT_TRUE(printed.contains("  储值卡收费(不属于营业额)"));
    EXPECT_TRUE(printed.contains("        采购退货(冲减)"));
    EXPECT_TRUE(printed.contains("170.00"));
    // 打印: at once, without dialog
    ASSERT_EQ(jobs.size(), 1);
    EXPECT_FALSE(jobs[0].preview);
    EXPECT_EQ(jobs[0].data.variables.value("当日营业额"), "170.00");
    EXPECT_TRUE(jobs[0].doc.unknownNames.isEmpty()) << jobs[0].doc.unknownNames.join('|').toStdString();
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join('|').toStdString();
}

TEST_P(ShiftFigures, APlainOperatorSeesTheOwnShiftAndPrintBeforeQueryQueriesFirst)
{
    handOverTo("小王", "1");
    std::unique_ptr<TF_jb> f(qobject_cast<TF_jb*>(FormRegistry::make(tp::forms::TF_jb)));
    ASSERT_TRUE(f);
    f->show();
    EXPECT_EQ(f->AdvComboBox2->currentText(), "小王");
    EXPECT_FALSE(f->AdvComboBox2->isEnabled());
    EXPECT_EQ(f->AdvComboBox2->itemText(0), "所有操作员");
    window(*f);
    f->Button2->click();
    ASSERT_EQ(jobs.size(), 1);
    // 小王's own: the till sale (100, cost 34, paid in full: cash 50, stored value 30, WeChat 20)
    // and the top-up 100
    const QStringList own{"0.00",  "100.00", "100.00", "34.00", "0.00", "0.00", "0.00", "0.00",  "66.00", "170.00", "0.00",
                          "0.00",  "0.00",   "0.00",   "0.00",  "100.00", "0.00", "0.00", "100.00", "0.00", "0.00", "34.00",
                          "0.00",  "50.00",  "30.00",  "0.00",  "0.00", "0.00", "20.00", "0.00", "0.00", "100.00"};
    EXPECT_EQ(only(jobs[0].data.variables, kNames), figures(kNames, own));
    EXPECT_EQ(jobs[0].data.variables.value("操作员"), "小王");
    EXPECT_TRUE(jobs[0].doc.texts(0).contains("当班操作员：小王"));

    // an empty window: every money figure 0.00
    f->AdvDateTimePicker1->setDateTime(QDateTime(E.addDays(1), QTime(8, 0)));
    f->AdvDateTimePicker2->setDateTime(QDateTime(E.addDays(1), QTime(20, 0)));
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
    handOverTo("admin", QString());
    EXPECT_EQ(U_Public::U_Name, "admin");
}

TEST_P(ShiftFigures, NoBoxOfTheTopRowsCoversAnother)
{
    std::unique_ptr<TF_jb> f(qobject_cast<TF_jb*>(FormRegistry::make(tp::forms::TF_jb)));
    ASSERT_TRUE(f);
    f->show();
    QCoreApplication::processEvents();
    QList<QWidget*> row;
    for (QWidget* w : f->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (w->isVisible() && (qobject_cast<QLabel*>(w) || qobject_cast<QAbstractButton*>(w) || qobject_cast<QDateTimeEdit*>(w) ||
                               qobject_cast<QComboBox*>(w)) && w != f->RMPreview1)
            row << w;
    ASSERT_GE(row.size(), 9);
    for (int i = 0; i < row.size(); ++i) {
        EXPECT_TRUE(f->rect().contains(row[i]->geometry())) << row[i]->objectName().toStdString();
        for (int j = i + 1; j < row.size(); ++j)
            EXPECT_FALSE(row[i]->geometry().intersects(row[j]->geometry()))
                << qPrintable(row[i]->objectName() + "|" + row[j]->objectName()) << " " << qPrintable(qobject_cast<QLabel*>(row[i]) ? qobject_cast<QLabel*>(row[i])->text() : QString()) << " " << qPrintable(qobject_cast<QLabel*>(row[j]) ? qobject_cast<QLabel*>(row[j])->text() : QString());
    }
}

TEST_P(ShiftFigures, MovementKindSixCountsInTheGoodsSalesAmountOnly)
{
    // no posting writes kind 6; a row of it, as older data may hold, still counts as the statement says
    ts->exec("insert into StockChange (id, zt, P_ID, dj, sl, dzl, cb, Date_Time, U_Name) values "
             "('K61', 6, 'P002', 30, 1, 1, 20, '" + day(T) + " 00:00:01', 'admin')");
    std::unique_ptr<TF_jb> f(qobject_cast<TF_jb*>(FormRegistry::make(tp::forms::TF_jb)));
    ASSERT_TRUE(f);
    f->show();
    window(*f);
    f->Button1->click();
    EXPECT_EQ(only(f->data().variables, {"销售出库", "商品销售金额", "出库总额"}),
              figures({"销售出库", "商品销售金额", "出库总额"}, {"350.00", "380.00", "356.00"}));
}

INSTANTIATE_TEST_SUITE_P(Engines, ShiftFigures, ::testing::ValuesIn(testkit::testEngines()));

} // namespace
