// Master data on a large account set: the goods list over 100,000 goods queried and shown (limit
// 1 s), a batch price change of 3 formulas over 10,000 goods (limit 5 s) and an import of 10,000
// spreadsheet rows (limit 15 s), each through its window on loopback. SQLite always, PostgreSQL
// when TP_TEST_PG is set.
#include "F_M_Input_new.h"
#include "F_Part.h"
#include "F_SetPrice.h"

#include "app_server/Server.h"
#include "app_server/db/Database.h"
#include "client_shell/widgets/DBGridEh.h"
#include "protocol/IniFile.h"
#include "server_access/ClientDataSet.h"
#include "server_access/MsgService.h"
#include "server_access/U_Public_Net.h"
#include "client_shell/U_Public_Session.h"
#include "support/TestServer.h"
#include "bench_client.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <cstdio>
#include <xlsxwriter.h>

namespace {

constexpr int kGoods = 100000;
constexpr int kRepriced = 10000;
constexpr int kImported = 10000;

void buildFixture(srv::Database& db)
{
    const QString numbers = QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < %1) ");
    db.begin();
    db.exec(QStringLiteral("insert into WareBasic (W_Name) values ('总仓')"));
    db.exec(QStringLiteral("insert into Part_Class (Father_Num, Child_Num, NoteName, Folder, FileType) values "
                           "('00000001', '00000002', '手机', 0, 0)"));
    // the first 10,000 goods in one category, the batch change's list
    db.exec(numbers.arg(kGoods) + QStringLiteral("insert into PartBasic (P_ID, P_Name, P_NameShort, P_Unit, P_Specifications, Kc_SP, "
                                                 "P_StopUse, P_RetailPrice, P_PurchasePrice1) select 'SP' || i, '商品' || i, 'sp' || i, '台', "
                                                 "case when i <= %1 then '00000002' else '00000001' end, 0, 0, 100, 80 from n")
                                      .arg(kRepriced));
    db.exec(numbers.arg(kGoods) + QStringLiteral("insert into Stock (P_ID, W_Name, Part_SL, Part_CB) select 'SP' || i, '总仓', i % 7, 80 from n"));
    db.commit();
}

QString writeSheet(const QString& dir)
{
    const QString file = dir + QStringLiteral("/goods.xlsx");
    lxw_workbook* wb = workbook_new(QFile::encodeName(file).constData());
    lxw_worksheet* ws = workbook_add_worksheet(wb, nullptr);
    const char* heads[] = {"商品编码", "商品名称", "单位", "零售价格", "库存数量", "成本均价"};
    for (int c = 0; c < 6; ++c) worksheet_write_string(ws, 0, lxw_col_t(c), heads[c], nullptr);
    for (int r = 1; r <= kImported; ++r) {
        worksheet_write_string(ws, lxw_row_t(r), 0, QStringLiteral("IM%1").arg(r).toUtf8().constData(), nullptr);
        worksheet_write_string(ws, lxw_row_t(r), 1, QStringLiteral("导入商品%1").arg(r).toUtf8().constData(), nullptr);
        worksheet_write_string(ws, lxw_row_t(r), 2, "台", nullptr);
        worksheet_write_number(ws, lxw_row_t(r), 3, 99, nullptr);
        worksheet_write_number(ws, lxw_row_t(r), 4, r % 3, nullptr);
        worksheet_write_number(ws, lxw_row_t(r), 5, 50, nullptr);
    }
    workbook_close(wb);
    return file;
}

void runOn(const QString& engine)
{
    std::printf("master data on %s\n", qPrintable(engine));
    bench::LoopbackServer server(engine, QStringLiteral("benchmaster"), buildFixture);
    if (!server.connected) {
        std::printf("  no connection\n");
        return;
    }
    U_Public::U_Name = QStringLiteral("admin");
    U_Public::Ware_Name = QStringList{QStringLiteral("总仓")};
    tp::MessageRecorder boxes;

    {
        TF_Part list;
        list.show();
        QApplication::processEvents();
        QElapsedTimer t;
        t.start();
        list.SpeedButton_Query->click();
        QApplication::processEvents(); // the grid and its footers follow
        bench::report(qPrintable(QStringLiteral("goods list, %1 goods").arg(list.CDS_Spxx()->RecordCount())), t.elapsed(), 1000);

        // the 10,000 goods of one category
        list.SelectID = QStringLiteral("'00000002'");
        list.Query();
        TF_SetPrice d(list.CDS_Spxx());
        d.Source[6]->setCurrentIndex(7);   // 零售价格 = 零售价格 * 110%
        d.Value[6]->setValue(110);
        d.Source[1]->setCurrentIndex(10);  // 计划进价2 = 成本价 + 5
        d.Operator[1]->setCurrentIndex(1);
        d.Value[1]->setValue(5);
        d.Source[8]->setCurrentIndex(7);   // 会员售价 = 零售价格 - 2
        d.Operator[8]->setCurrentIndex(2);
        d.Value[8]->setValue(2);
        boxes.answerYes();
        t.restart();
        d.Button1->click();
        bench::report(qPrintable(QStringLiteral("batch change, 3 formulas x %1 goods").arg(list.CDS_Spxx()->RecordCount())), t.elapsed(), 5000);
    }
    {
        QTemporaryDir sheetDir;
        const QString file = writeSheet(sheetDir.path());
        TF_M_Input_new import;
        QElapsedTimer t;
        t.start();
        import.OpenFile(file);
        import.ComboBox1->setCurrentIndex(0);
        import.Import();
        const qint64 ms = t.elapsed();
        const int lines = import.Memo1->document()->blockCount() - 1;
        // a row that failed is logged as quickly: the figure counts only with every row imported
        const int imported = int(import.Memo1->toPlainText().count(QStringLiteral("成功")));
        bench::report(qPrintable(QStringLiteral("import, %1 rows, %2 imported").arg(lines).arg(imported)), ms, 15000);
    }
}

} // namespace

void benchMasterData()
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        std::printf("master data benchmark skipped: no QApplication\n");
        return;
    }
    runOn(QStringLiteral("sqlite"));
    if (!qEnvironmentVariableIsEmpty("TP_TEST_PG")) runOn(QStringLiteral("postgresql"));
}
