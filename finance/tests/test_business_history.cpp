// The business history opened through the registry against a server in the test process on each
// engine: the document types and the rows they keep, the party panel's Enter rules over suppliers,
// customers and members, and the print preview of each movement kind.
#include "TFzhcx.h"

#include "client_shell/F_Main.h"
#include "client_shell/F_Popedom.h"
#include "client_shell/Frames.h"
#include "client_shell/FormNames.h"
#include "client_shell/FormRegistry.h"
#include "client_shell/U_Public_Session.h"
#include "client_shell/U_Public_Setup.h"
#include "client_shell/tests/grid_view_support.h"
#include "client_shell/tests/print_test_support.h"
#include "client_shell/tests/test_server_session.h"
#include "client_shell/tests/test_shell_support.h"
#include "client_shell/widgets/DBGridEh.h"
#include "finance/Module.h"
#include "server_access/ClientDataSet.h"
#include "server_access/MsgService.h"
#include "support/TestServer.h"

#include <QComboBox>
#include <algorithm>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

using shelltest::shownCells;
using shelltest::shownFooters;
using shelltest::shownRows;

class BusinessHistory : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override
    {
        shelltest::resetSession();
        ts = std::make_unique<testkit::TestServer>(GetParam());
        shelltest::connectAsAdmin(*ts);
        U_Public::U_Name = QStringLiteral("admin");
        U_Public::Chain_ID = QStringLiteral("01");
        U_Public::Ware_Name = {QStringLiteral("总仓"), QStringLiteral("分仓")};
        U_Public::setProgramFolder(printtest::binFolder());
        U_Public::SetReportName();
        ts->exec("insert into WareBasic (W_Name) values ('总仓'), ('分仓'), ('外仓')");
        ts->exec("insert into PersonnelBasic (Personnel_id, Personnel_Name, Personnel_Stop) values ('Y1', '李四', 0)");
        ts->exec("insert into PartBasic (P_ID, P_Name, P_NameShort, P_Unit, P_Type, P_Specifications, P_RetailPrice, Kc_SP, P_StopUse) "
                 "values ('P002', '保护壳', 'BHK', '个', 'K1', '00000003', 39, 0, 0)");
        ts->exec("insert into ProvideBasic (Provide_id, Provide_Name, Provide_NameShort, P_Type, Provide_Tel, Provide_Money, mr, Provide_Stop) values "
                 "('G001', '华为代理', 'HWDL', '00000001', '13900000001', 0, 1, 0), ('G009', '停用商', 'TYS', '00000001', '', 0, 0, 1)");
        ts->exec("insert into CustomerBasic (C_ID, C_Name, C_NameShort, C_Tel, C_Money, xszk, C_Stop) values "
                 "('K001', '客户一', 'KHY', '13700000001', 0, 1, 0), ('K002', '华南客户', 'HNKH', '', 0, 1, 0)");
        ts->exec("insert into Member (M_ID, M_Name, M_NameShort, M_Tel, M_State) values ('H001', '会员张', 'HYZ', '13600000001', 0), "
                 "('H002', '挂失会员', 'GSHY', '', 1)");
        const QString d = QDate::currentDate().toString("yyyy-MM-dd");
        // heads: a purchase, a purchase return, a sale from two warehouses, a sales return
        ts->exec(QStringLiteral("insert into PJ_RK (id, Dj_zt, Date_Time, Provide_id, Provide_Name, YF_je, SF_je, YH_je, yfk_je, bz) values "
                                "('JH01', 1, '%1 08:00:00', 'G001', '华为代理', 200, 150, 10, 0, '进货备注'), "
                                "('TH01', 2, '%1 08:30:00', 'G001', '华为代理', -40, -40, 0, 0, '')")
                     .arg(d));
        ts->exec(QStringLiteral("insert into PJ_CK (id, Dj_zt, Date_Time, C_id, C_Name, YS_je, SS_je, YH_je, yfk_je, bz) values "
                                "('XS01', 1, '%1 09:00:00', 'K001', '客户一', 300, 250, 20, 10, '销售备注'), "
                                "('XT01', 2, '%1 09:30:00', 'H001', '会员张', -39, -39, 0, 0, '')")
                     .arg(d));
        struct Row {
            const char *id, *zt, *ztsm, *w, *dw, *inv;
            double dj, sl;
        };
        const Row rows[] = {
            {"JH01", "2", "采购进货", "总仓", "华为代理", "FP778", 20, 10},
            {"TH01", "3", "采购退货", "总仓", "华为代理", "", 20, -2},
            {"XS01", "4", "销售出库", "总仓", "客户一", "", 39, -5},
            {"XS01", "4", "销售出库", "分仓", "客户一", "", 39, -3},
            {"XT01", "5", "销售退货", "分仓", "会员张", "", 39, 1},
            {"DB01", "7", "调拔出库", "总仓", "", "", 20, -3},
            {"DB01", "8", "调拔入库", "分仓", "", "", 20, 3},
            {"BS01", "9", "报损", "总仓", "", "", 20, -1},
            {"BY01", "10", "报溢", "总仓", "", "", 20, 2},
            {"CF01", "11", "拆分出库", "总仓", "", "", 5, -1},
            {"KB01", "13", "捆绑出库", "总仓", "", "", 6, -1},
            {"WC01", "9", "报损", "外仓", "", "", 20, -1}, // not the operator's warehouse
        };
        for (const Row& r : rows)
            ts->exec(QStringLiteral("insert into StockChange (id, zt, ztsm, P_ID, dj, sl, dzl, W_Name, DW_Name, Date_Time, U_Name, "
                                    "Personnel_Name, Settlement, bz, InvoiceNO, Chain_ID) values "
                                    "('%1', %2, '%3', 'P002', %4, %5, 1, '%6', '%7', '%8', 'admin', '李四', '现金', '', '%9', '01')")
                         .arg(QString::fromUtf8(r.id), QString::fromUtf8(r.zt), QString::fromUtf8(r.ztsm))
                         .arg(r.dj)
                         .arg(r.sl)
                         .arg(QString::fromUtf8(r.w), QString::fromUtf8(r.dw), d + QStringLiteral(" 10:00:00"), QString::fromUtf8(r.inv)));
        main = std::make_unique<TForm1>();
        registerFinanceForms();
        main->show();
    }
    void TearDown() override
    {
        for (int i = 0; i < 3; ++i) {
            QApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        main.reset();
        shelltest::clearRegistry();
        U_Public::setProgramFolder(QString());
        shelltest::resetSession();
    }
    // Opened as the menu and the frames' links open it: by its registered name, docked as "fzhcx".
    TFzhcx* form()
    {
        EXPECT_TRUE(FormRegistry::open(tp::forms::TFzhcx));
        QCoreApplication::processEvents();
        auto* f = qobject_cast<TFzhcx*>(U_Public::FindFormWidget(QStringLiteral("fzhcx")));
        if (f) f->show();
        return f;
    }
    static QStringList ids(const TFzhcx& f)
    {
        QStringList out;
        for (const QStringList& r : shownCells(*f.grid(0), {"id", "W_Name"})) out << r.join('@');
        out.sort();
        return out;
    }

    std::unique_ptr<testkit::TestServer> ts;
    std::unique_ptr<TForm1> main;
    tp::MessageRecorder boxes;
};

} // namespace

TEST_P(BusinessHistory, DocumentTypesKeepTheirMovementKinds)
{
    TFzhcx* f = form();
    ASSERT_TRUE(f);
    EXPECT_EQ(shownRows(*f->grid(0)), 0) << "nothing runs at opening";
    const struct {
        const char* type;
        QStringList rows;
    } cases[] = {
        {"所有单据", {"BS01@总仓", "BY01@总仓", "CF01@总仓", "DB01@分仓", "DB01@总仓", "JH01@总仓", "KB01@总仓", "TH01@总仓", "XS01@分仓",
                  "XS01@总仓", "XT01@分仓"}},
        {"进货单", {"JH01@总仓"}},
        {"进货退货单", {"TH01@总仓"}},
        {"销售单", {"XS01@分仓", "XS01@总仓"}},
        {"销售退货单", {"XT01@分仓"}},
        {"调拔单", {"DB01@分仓", "DB01@总仓"}},
        {"报损单", {"BS01@总仓"}},
        {"报溢单", {"BY01@总仓"}},
        {"拆分单", {"CF01@总仓"}},
        {"捆绑单", {"KB01@总仓"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        f->AdvComboBox1->setCurrentText(QString::fromUtf8(c.type));
        QTest::mouseClick(f->BitBtn1, Qt::LeftButton);
        EXPECT_EQ(ids(*f), c.rows);
    }
    // a sale from two warehouses: each row carries the head's amounts; a transfer each side its lines
    f->AdvComboBox1->setCurrentText("销售单");
    QTest::mouseClick(f->BitBtn1, Qt::LeftButton);
    EXPECT_EQ(shownCells(*f->grid(0), {"ys_je", "ss", "yh_je", "qkje", "bz"}),
              (QList<QStringList>{{"300.00", "250.00", "20.00", "20.00", "销售备注"}, {"300.00", "250.00", "20.00", "20.00", "销售备注"}}));
    EXPECT_EQ(shownFooters(*f->grid(0), {"id", "Date_Time", "ys_je", "qkje"}), (QStringList{"记录数：", "2", "600.00", "40.00"}));
    f->AdvComboBox1->setCurrentText("调拔单");
    QTest::mouseClick(f->BitBtn1, Qt::LeftButton);
    EXPECT_EQ(shownCells(*f->grid(0), {"ztsm", "ys_je", "ss", "qkje"}).size(), 2);
    for (const QStringList& r : shownCells(*f->grid(0), {"ys_je", "ss", "qkje"})) EXPECT_EQ(r, (QStringList{"60.00", "60.00", "0.00"}));

    // the number box finds by any part of the number or the invoice number, not the remark
    f->AdvComboBox1->setCurrentIndex(0);
    const struct {
        const char* text;
        QStringList rows;
    } numbers[] = {{"JH0", {"JH01@总仓"}}, {"778", {"JH01@总仓"}}, {"进货备注", {}}, {"%", {}}};
    for (const auto& n : numbers) {
        SCOPED_TRACE(n.text);
        f->AdvEdit_cx->setText(QString::fromUtf8(n.text));
        QTest::keyClick(f->AdvEdit_cx, Qt::Key_Return);
        EXPECT_EQ(ids(*f), n.rows);
    }
    f->AdvEdit_cx->clear();
    // a warehouse chosen; an operator without warehouses sees nothing under 所有仓库
    f->AdvComboBox_ck->setCurrentText("分仓");
    EXPECT_EQ(ids(*f), (QStringList{"DB01@分仓", "XS01@分仓", "XT01@分仓"}));
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join('|').toStdString();
}

TEST_P(BusinessHistory, NoWarehousesOfTheOperatorListNothing)
{
    U_Public::Ware_Name.clear();
    TFzhcx* f = form();
    ASSERT_TRUE(f);
    QTest::mouseClick(f->BitBtn1, Qt::LeftButton);
    EXPECT_EQ(shownRows(*f->grid(0)), 0);
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join('|').toStdString();
}

TEST_P(BusinessHistory, PartyPanelEnterRules)
{
    TFzhcx* f = form();
    ASSERT_TRUE(f);
    QLineEdit* box = f->PartyEdit;
    EXPECT_EQ(box->objectName(), "AdvEditBtn2");
    // the button lists every active supplier, customer and member, in that order
    QTest::mouseClick(f->PartyButton, Qt::LeftButton);
    ASSERT_TRUE(f->Panel8->isVisible());
    QList<QStringList> listed = shownCells(*f->DBGridEh6, {"lx", "C_ID"});
    EXPECT_EQ(listed, (QList<QStringList>{{"供货商", "G001"}, listed.value(1), listed.value(2), {"会员", "H001"}}));
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, (QList<QStringList>{{"会员", "H001"}, {"供货商", "G001"}, {"客户", "K001"}, {"客户", "K002"}}));
    QTest::mouseClick(f->SpeedButton8, Qt::LeftButton);
    EXPECT_FALSE(f->Panel8->isVisible());

    // panel hidden: one hit is taken at once and queries
    box->setText("13600000001");
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(box->text(), "会员张");
    EXPECT_FALSE(f->Panel8->isVisible());
    EXPECT_EQ(ids(*f), (QStringList{"XT01@分仓"}));
    // panel hidden, several hits: the panel opens on them
    box->setText("华");
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_TRUE(f->Panel8->isVisible());
    EXPECT_EQ(shownCells(*f->DBGridEh6, {"lx", "C_Name"}), (QList<QStringList>{{"供货商", "华为代理"}, {"客户", "华南客户"}}));
    // panel shown: no hit keeps the focus in the box, several move it to the list
    box->setText("无此单位");
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_TRUE(box->hasFocus());
    box->setText("华");
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_TRUE(f->DBGridEh6->hasFocus());
    // panel shown, one hit (by short code): taken, the panel closes, the query runs
    box->setFocus();
    box->setText("HWDL");
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(box->text(), "华为代理");
    EXPECT_FALSE(f->Panel8->isVisible());
    EXPECT_EQ(ids(*f), (QStringList{"JH01@总仓", "TH01@总仓"}));
    // blanks around a name are kept, so it matches no party
    box->setText(" 华为代理");
    QTest::mouseClick(f->BitBtn1, Qt::LeftButton);
    EXPECT_EQ(shownRows(*f->grid(0)), 0);
    // an empty box runs the query over every party
    box->setText("  ");
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_FALSE(f->Panel8->isVisible());
    EXPECT_EQ(shownRows(*f->grid(0)), 11);
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join('|').toStdString();
}

TEST_P(BusinessHistory, ViewerByMovementKind)
{
    TFzhcx* f = form();
    ASSERT_TRUE(f);
    {
        printtest::JobRecorder jobs;
        QTest::keyClick(f, Qt::Key_F4);
        EXPECT_TRUE(jobs.jobs.isEmpty()) << "nothing to view on an empty list";
    }
    QTest::mouseClick(f->BitBtn1, Qt::LeftButton);
    QStringList seen;
    for (int r = 0; r < f->CDS_DJ->RecordCount(); ++r) {
        f->CDS_DJ->setRecNo(r + 1);
        printtest::JobRecorder jobs;
        f->SpeedButton_View->click();
        const QString zt = f->CDS_DJ->FieldByName("zt").AsString();
        seen << zt + QLatin1Char('=') + (jobs.jobs.isEmpty() ? QString() : QFileInfo(jobs.last().templatePath).completeBaseName());
        if (!jobs.jobs.isEmpty()) EXPECT_TRUE(jobs.last().preview) << zt.toStdString();
    }
    seen.removeDuplicates();
    seen.sort();
    // splits and bundles have no viewer
    EXPECT_EQ(seen, (QStringList{"10=byd", "11=", "13=", "2=rkd", "3=thd", "4=xsd", "5=xsthd", "7=dbd", "8=dbd", "9=bsd"}));
}

TEST_P(BusinessHistory, OpensFromBothFrameLinksUnderItsRight)
{
    QWidget* frames[] = {main->F_Purchase1, main->F_Sale1};
    const char* labels[] = {"Label8", "Label7"};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(labels[i]);
        auto* b = frames[i]->findChild<QPushButton*>(QString::fromLatin1(labels[i]));
        ASSERT_TRUE(b);
        EXPECT_EQ(b->text(), "经营历程");
        b->click();
        QCoreApplication::processEvents();
        auto* f = qobject_cast<TFzhcx*>(U_Public::FindFormWidget(QStringLiteral("fzhcx")));
        ASSERT_TRUE(f);
        EXPECT_EQ(f->windowTitle(), "经营历程");
        b->click(); // a second opening activates the same tab
        QCoreApplication::processEvents();
        EXPECT_EQ(U_Public::FindFormWidget(QStringLiteral("fzhcx")), f);
        f->close();
        for (int k = 0; k < 3; ++k) {
            QApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    // without item 1 of group 6: the notice and no form
    U_Public::U_Name = QStringLiteral("zhang");
    QString rights(40, u'1');
    rights[0] = u'0';
    U_Public::Qx[6] = rights;
    bool refused = false;
    shelltest::ModalScript script;
    script.then([&refused](QWidget* w) {
        auto* p = qobject_cast<TF_Popedom*>(w);
        if (p) {
            refused = true;
            shelltest::ModalScript::click(p->Button1);
        }
        return p != nullptr;
    });
    main->F_Purchase1->findChild<QPushButton*>("Label8")->click();
    QCoreApplication::processEvents();
    EXPECT_TRUE(refused);
    EXPECT_FALSE(U_Public::FindFormWidget(QStringLiteral("fzhcx")));
    U_Public::Qx[6] = QString(40, u'1');
}

INSTANTIATE_TEST_SUITE_P(Engines, BusinessHistory, ::testing::ValuesIn(testkit::testEngines()));
