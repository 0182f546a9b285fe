// The monthly goods sales analysis on a small ledger posted through the server, on both engines:
// this year's net sales per goods over the months (a return in May negative), last year's never,
// the customer box, and the month chart of a row.
#include "TF_s_xsyfx.h"
#include "sales_test_support.h"

#include "client_shell/Frames.h"
#include "client_shell/queries/TF_p_jjfx_tb.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QtCharts/QChart>

using namespace reporttest;
using namespace salestest;
using namespace shelltest;

namespace {

// This year: 5 cases at 39 to 客户一 in January, 2 back in May; a phone at 999 to 客户二 this month.
// Last year: 3 cases to 客户一.
class MonthlySales : public SalesShop {
protected:
    void seed() override
    {
        SalesShop::seed();
        const int y = QDate::currentDate().year();
        post(DocKind::Purchase, "G001", "总仓", {{"P002", "", 20, 20}, {"P003", "", 500, 5}}, "2020-01-01 08:00:00");
        post(DocKind::Sale, "K001", "总仓", {{"P002", "", 39, 3}}, QStringLiteral("%1-06-01 09:00:00").arg(y - 1));
        post(DocKind::Sale, "K001", "总仓", {{"P002", "", 39, 5}}, QStringLiteral("%1-01-10 09:00:00").arg(y));
        post(DocKind::Return, "K001", "总仓", {{"P002", "", 39, 2}}, QStringLiteral("%1-05-10 09:00:00").arg(y));
        post(DocKind::Sale, "K002", "总仓", {{"P003", "", 999, 1}}, today() + " 09:00:00");
    }
    TF_s_xsyfx* form()
    {
        QPushButton* b = main->F_Sale1->findChild<QPushButton*>("Label11");
        EXPECT_TRUE(b);
        if (!b) return nullptr;
        b->click();
        QCoreApplication::processEvents();
        return qobject_cast<TF_s_xsyfx*>(U_Public::FindFormWidget("F_s_xsyfx"));
    }
    // the shown row of a goods
    static QStringList rowOf(TF_s_xsyfx& f, const QString& spid, const QStringList& fields)
    {
        for (const QStringList& r : shownCells(*f.grid(0), QStringList{"spid"} + fields))
            if (r[0] == spid) return r.mid(1);
        return {};
    }
};

} // namespace

TEST_P(MonthlySales, NetSalesOverTheMonthsOfThisYear)
{
    TF_s_xsyfx* f = form();
    ASSERT_TRUE(f);
    EXPECT_EQ(f->windowTitle(), "商品销售月分析");
    QTest::mouseClick(f->BitBtn1, Qt::LeftButton);
    const int now = QDate::currentDate().month();
    ASSERT_EQ(shownRows(*f->grid(0)), 2);
    if (now > 5)
        EXPECT_EQ(rowOf(*f, "P002", {"zsl", "zje", "sl1", "je1", "sl5", "je5"}), (QStringList{"3", "117.00", "5", "195.00", "-2", "-78.00"}));
    EXPECT_EQ(rowOf(*f, "P003", {"zsl", "zje", QStringLiteral("sl%1").arg(now)}), (QStringList{"1", "999.00", "1"}));
    EXPECT_EQ(shownFooters(*f->grid(0), {"zsl", "zje"}), (QStringList{"4", "1116.00"})) << "last year's sale counts nowhere";

    // the customer box: only what was booked to that name
    f->PartyEdit->setText("客户一");
    QTest::mouseClick(f->BitBtn1, Qt::LeftButton);
    EXPECT_EQ(shownCells(*f->grid(0), {"spid", "zsl"}), (QList<QStringList>{{"P002", "3"}}));

    // the month chart of the row by quantity: May's return below zero
    QList<double> values;
    QString title;
    ModalScript script;
    script.then([&](QWidget* w) {
        auto* c = qobject_cast<TF_p_jjfx_tb*>(w);
        if (!c) return false;
        values = c->values();
        title = c->Chart3->title();
        QTest::keyClick(c, Qt::Key_Escape);
        return true;
    });
    f->PopupMenu_Chart->actions().at(1)->trigger();
    EXPECT_EQ(script.remaining(), 0);
    EXPECT_EQ(title, "商品月分析图(商品名称：保护壳)");
    ASSERT_EQ(values.size(), 12);
    EXPECT_EQ(values[0], 5);
    EXPECT_EQ(values[4], -2);
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join('|').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Engines, MonthlySales, ::testing::ValuesIn(testkit::testEngines()));
