// A text receipt of a 10-line member sale, off-line: read from the local file, laid out and sent as
// one raw job to a device file (/dev/null), and the layout alone. Target: under 5 ms a receipt.
#include "LocalDb.h"
#include "U_Pos.h"
#include "U_PrintSet.h"
#include "client_shell/U_Public_Session.h"
#include "client_shell/U_Public_Setup.h"
#include "protocol/IniFile.h"
#include "server_access/ClientDataSet.h"
#include "server_access/MsgService.h"
#include "server_access/U_Public_Net.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>

// Points the program folder and the settings directory at a temporary folder, opens the local
// database and stores one sale, LS1, with its goods and member. It then takes two averages over
// 200 rounds: ShowPrint, which is given only the sale's id, and layoutSale, which is fed data sets
// read beforehand. The gap between the two is therefore roughly the cost of reading and sending.
void benchReceipt()
{
    QTemporaryDir dir;
    U_Public::setProgramFolder(dir.path());
    qputenv("TP_SETTINGS_DIR", dir.path().toUtf8());
    tp::MessageRecorder quiet;
    QString result;
    if (!pos::Conn_ClientADO(result)) {
        std::printf("receipt: local file: %s\n", qPrintable(result));
        return;
    }
    pos::Net_zt = pos::Offline;
    const pos::LocalDb& db = pos::workingDb();
    // Every %1 in a statement takes the same number, so i = 3 stores goods G3 and a line of
    // quantity 3 with serial SN3; the matching P_ID is what the join further down relies on.
    for (int i = 1; i <= 10; ++i) {
        db.exec(QStringLiteral("insert into PartBasic (P_ID, P_Name, P_Unit, P_Tm) values ('G%1', '华为手机保护壳%1号', '个', '69%1')").arg(i));
        db.exec(QStringLiteral("insert into StockChange (id, zt, P_ID, dj, sl, dzl, ch) values ('LS1', 4, 'G%1', 19.9, %1, 0.95, 'SN%1')").arg(i));
    }
    // The header agrees with the lines: quantities 1 to 10 add up to 55, and 19.9 * 0.95 * 55 =
    // 1039.775, stored as 1039.78, which is also FK_Xj plus FK_Wx.
    db.exec("insert into PJ_CK (id, Date_Time, C_id, W_Name, Personnel_Name, U_Name, SS_je, FK_Xj, FK_Wx, ZfbWx_ID, jf) values "
            "('LS1', '2026-01-02 10:00:00', 'M1', '总仓', '李四', '张三', 1039.78, 1000, 39.78, 'WFK20260102100000', 103)");
    db.exec("insert into Member (M_ID, M_Name, M_Type, M_Integral, M_Money, M_Consume, M_Tel) values "
            "('M1', '王五', '金卡', 1000, 300, 900, '13800000001')");
    // Defaults are set before the individual values below, so that those are written last.
    pos::U_PrintSet::DefaultPrintSet();
    tp::IniFile ini = U_Public::SysSetupIni();
    ini.WriteString("PrintStyle", "AdvComboBox_Print", "/dev/null");
    for (const char* k : {"CheckBox_Pos_ckmc", "CheckBox_Pos_jbr", "CheckBox_Pos_dysj", "CheckBox_Pos_hylx", "CheckBox_Pos_lxdh", "CheckBox_Pos_Jz"})
        ini.WriteBool("PrintStyle", k, true);
    ini.WriteString("PrintStyle", "TRMemo_Pos_Jz", QStringLiteral("谢谢惠顾\x01欢迎再次光临"));

    constexpr int n = 200;
    pos::U_PrintSet::Buffer buffer;
    tp::Currency zl = tp::Currency::fromInt(10);
    pos::U_PrintSet::ShowPrint(buffer, "LS1", zl); // warm
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < n; ++i) pos::U_PrintSet::ShowPrint(buffer, "LS1", zl);
    // Nanoseconds to milliseconds, then per receipt: 400,000,000 ns over 200 rounds is 2 ms.
    const double whole = t.nsecsElapsed() / 1e6 / n;

    tp::ClientDataSet head, lines, member;
    pos::Select_SQL("select * from PJ_CK where id='LS1'", head);
    head.First();
    // For quantity 3, zje is 19.9 * 3 * 0.95 = 56.715 and zhj is 18.905; the left join would keep
    // a line whose goods are absent.
    pos::Select_SQL("select StockChange.P_ID,P_Name,dj,sl,dzl,dj*sl*dzl as zje,P_Unit,P_Tm,ch,ys,pz,dj*dzl as zhj,P_Address from "
                    "StockChange left join PartBasic on StockChange.P_ID=PartBasic.P_ID where StockChange.id='LS1'", lines);
    pos::Select_SQL("select * from Member where M_ID='M1'", member);
    t.start();
    for (int i = 0; i < n; ++i) pos::U_PrintSet::layoutSale(buffer, head, lines, &member, zl);
    const double layout = t.nsecsElapsed() / 1e6 / n;
    std::printf("text receipt, 10 lines, read + layout + raw job: %.3f ms (target < 5 ms); layout alone %.3f ms; %d lines, %lld bytes\n",
                whole, layout, int(buffer.size()),
                qlonglong(pos::U_PrintSet::jobBytes(buffer, pos::U_PrintSet::LoadPrint_Record()).size()));
    if (!quiet.texts().isEmpty()) std::printf("messages: %s\n", qPrintable(quiet.texts().join('|')));
    // Closed while the temporary folder still exists, since dir removes it only on return.
    pos::workingDb().close();
    U_Public::setProgramFolder(QString());
    qunsetenv("TP_SETTINGS_DIR");
}
