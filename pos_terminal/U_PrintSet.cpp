/*
 * Lays out a sale receipt as a list of byte lines and sends it to the printer named in the
 * settings. ShowPrint reads the sale, layoutSale fills the buffer section by section as the ini
 * switches allow, and Print_Pos_New has jobBytes add the printer commands, copies and feeds.
 * Widths are counted in bytes of printer text, where a double-byte character takes two, so cutting
 * and wrapping go through LeftStrEx and StrHH. The layout reads the ini directly and the job reads
 * it through LoadPrint_Record; the title is enlarged only if both see the same text.
 */
#include "U_PrintSet.h"
#include "U_Pos.h"
#include "U_PosPrint.h"
#include "client_shell/U_Public_Setup.h"
#include "protocol/IniFile.h"
#include "server_access/ClientDataSet.h"
#include "server_access/MsgService.h"
#include "server_access/U_Public_Net.h"

#include <QDateTime>
#include <algorithm>

namespace pos::U_PrintSet {

namespace {

const QString kStyle = QStringLiteral("PrintStyle");

QByteArray bytes(const QString& s) { return tp::rawprint::toPrinterText(s); }

// Strips spaces only; QByteArray::trimmed would also take tabs and line breaks.
QByteArray trimmedSpaces(const QByteArray& b)
{
    int from = 0, to = int(b.size());
    while (from < to && b[from] == ' ') ++from;
    while (to > from && b[to - 1] == ' ') --to;
    return b.mid(from, to - from);
}

// Byte i (0-based) starts a double-byte character when a lead byte sits on a character start.
bool startsDoubleByte(const QByteArray& b, int i)
{
    // The walk must start at byte 0, because a second byte can also be 0x81 or above and looks
    // like a lead byte on its own. For B0 A1 41 and i = 1 the walk steps from 0 to 2, misses 1 and
    // answers false.
    int p = 0;
    while (p < i) p += static_cast<unsigned char>(b[p]) >= 0x81 ? 2 : 1;
    return p == i && static_cast<unsigned char>(b[i]) >= 0x81;
}

QString moneyText(tp::Currency c) { return c.toString(2); }

} // namespace

// A key missing from the ini gives the default named here: 10 feed lines, one copy, switches off.
// PrintWidth is an index for GetPrintWidth, not a number of columns.
TPrint_Record LoadPrint_Record()
{
    const tp::IniFile ini = U_Public::SysSetupIni();
    TPrint_Record r;
    r.bt1 = ini.ReadString(kStyle, QStringLiteral("TRMemo_Pos_Bt1"));
    r.P_Name = ini.ReadString(kStyle, QStringLiteral("AdvComboBox_Print"));
    r.XP_KH = ini.ReadInteger(kStyle, QStringLiteral("AdvEdit_Kh"), 10);
    r.fs = ini.ReadInteger(kStyle, QStringLiteral("AdvEdit_fs"), 1);
    r.XP_Image1 = ini.ReadBool(kStyle, QStringLiteral("CheckBox_Pos_kttb"), false);
    r.XP_Image2 = ini.ReadBool(kStyle, QStringLiteral("CheckBox_Pos_ewm"), false);
    r.Image_Str1 = ini.ReadString(kStyle, QStringLiteral("AdvEdit_kttp"));
    r.Image_Str2 = ini.ReadString(kStyle, QStringLiteral("AdvEdit_ewm"));
    r.qx = ini.ReadBool(kStyle, QStringLiteral("CheckBox_Pos_qx"), false);
    r.qz = ini.ReadBool(kStyle, QStringLiteral("CheckBox_Pos_qz"), false);
    r.PrintFont = ini.ReadInteger(kStyle, QStringLiteral("TRComboBox_Pos_Font"), 0);
    r.PrintWidth = ini.ReadInteger(kStyle, QStringLiteral("Pos_PrintWidth"), 0);
    r.PrintBt1 = ini.ReadBool(kStyle, QStringLiteral("CheckBox_POS_Bt1"), false);
    r.Dyjlx = ini.ReadInteger(kStyle, QStringLiteral("TRComboBox_Pos_Dyjlx"), 0);
    return r;
}

void DefaultPrintSet()
{
    tp::IniFile ini = U_Public::SysSetupIni();
    // An existing Pos_PrintWidth marks a terminal that is already set up, so its settings are not
    // overwritten.
    if (ini.ValueExists(kStyle, QStringLiteral("Pos_PrintWidth"))) return;
    auto on = [&](const char* key) { ini.WriteBool(kStyle, QString::fromLatin1(key), true); };
    auto num = [&](const QString& key, int v) { ini.WriteInteger(kStyle, key, v); };
    num(QStringLiteral("Pos_PrintWidth"), 0);
    on("CheckBox_POS_Bt1");
    num(QStringLiteral("TRComboBox_Pos_Font"), 1);
    ini.WriteString(kStyle, QStringLiteral("TRMemo_Pos_Bt1"), QStringLiteral("测试标题1"));
    ini.WriteString(kStyle, QStringLiteral("TRMemo_Pos_Bt2"), QStringLiteral("测试标题2"));
    for (const char* k : {"CheckBox_Pos_Bt2", "CheckBox_Pos_Dh", "CheckBox_Pos_xsrq", "CheckBox_Pos_syy"}) on(k);
    // Column code, width in bytes, position. At the default width of 32 the name and unit fill the
    // first line exactly (26 + 6), and the other four (10 + 8 + 7 + 6 = 31) wrap onto the second.
    const std::tuple<const char*, int, int> columns[] = {{"spmc", 26, 1}, {"dw", 6, 2}, {"spid", 10, 3},
                                                         {"yj", 8, 4},    {"sl", 7, 5}, {"zje", 6, 6}};
    for (const auto& [code, width, position] : columns) {
        const QString c = QString::fromLatin1(code);
        ini.WriteBool(kStyle, QStringLiteral("CheckBox_Pos_") + c, true);
        num(QStringLiteral("TRIntEdit_Pos_") + c, width);
        num(QStringLiteral("TRIntEdit_Pos_ws_") + c, position);
    }
    for (const char* k : {"TRIntEdit_Pos_dzl", "TRIntEdit_Pos_ws_dzl", "TRIntEdit_Pos_ws_zhj"}) num(QString::fromLatin1(k), 1);
    for (const char* k : {"CheckBox_Pos_pzhj", "CheckBox_Pos_slhj", "CheckBox_Pos_jehj", "CheckBox_Pos_ssje", "CheckBox_Pos_zkyh",
                          "CheckBox_Pos_hykh", "CheckBox_Pos_hymc", "CheckBox_Pos_bcjf", "CheckBox_Pos_dqjf", "CheckBox_Pos_khqj",
                          "CheckBox_Pos_qx", "CheckBox_Pos_qz"})
        on(k);
    ini.WriteString(kStyle, QStringLiteral("AdvEdit_Kh"), QStringLiteral("10"));
    ini.WriteString(kStyle, QStringLiteral("AdvEdit_fs"), QStringLiteral("1"));
}

// Turns the stored index into bytes per line, so index 1 gives 40. An index outside the table
// gives 0, which leaves rulings empty and the title uncentred.
int GetPrintWidth(int index)
{
    static const int widths[] = {32, 40, 46, 50, 58};
    return index >= 0 && index < 5 ? widths[index] : 0;
}

// Types 3 and 4 take GS ! with a byte from the table, the other types up to 8 take ESC ! with size
// times 0x10, so size 2 sends 0x20. A size outside 0 to 3 sends 0, and a type outside 0 to 8 sends
// no command at all.
QByteArray GetPosFont(int printerType, int size)
{
    if (printerType < 0 || printerType > 8) return {};
    if (printerType == 3 || printerType == 4) {
        static const char gs[] = {0x00, 0x01, 0x10, 0x00};
        return QByteArray("\x1D\x21", 2) + char(size >= 0 && size <= 3 ? gs[size] : 0);
    }
    return QByteArray("\x1B\x21", 2) + char(size >= 0 && size <= 3 ? size * 0x10 : 0);
}

// Type 1 has its own command; the other types from 0 to 8 share the second one. Any other type
// gets no bytes, so nothing unknown reaches the printer.
QByteArray Print_qz(int printerType)
{
    if (printerType < 0 || printerType > 8) return {};
    return printerType == 1 ? QByteArray("\x1D\x56\x31", 3) : QByteArray("\x1B\x69", 2);
}

QByteArray LeftStrEx(const QByteArray& text, int n)
{
    if (n < 0) n = 0;
    // If the last byte that fits would be the first half of a double-byte character, it is left
    // out as well. Three such characters (6 bytes) cut to 5 keep bytes 0 to 3, since byte 4 starts
    // the third.
    if (text.size() > n) return text.left(n > 0 && startsDoubleByte(text, n - 1) ? n - 1 : n);
    // Padding stops at 39 spaces: a 2-byte text in a column of 50 comes out 41 bytes long.
    return text + QByteArray(std::min<int>(n - int(text.size()), 39), ' ');
}

// Breaks once at most: what follows the first n bytes becomes the second line, whatever its
// length. The break falls between characters because LeftStrEx makes the cut.
QByteArray StrHH(const QByteArray& text, int n)
{
    if (text.size() <= n) return text;
    const QByteArray first = LeftStrEx(text, n);
    // the rest starts right after what the first line kept, padding aside
    return trimmedSpaces(first) + '\n' + trimmedSpaces(text.mid(first.size()));
}

QByteArray AddLine(int n) { return QByteArray(std::max(n, 0), '-'); }

// Centres text by leading spaces. Sizes 2 and 3 print double width, and so do the spaces, hence
// the second halving: 8 bytes at width 32 and size 2 take 16 columns, leave 8 on the left, and get
// 4 spaces.
QByteArray FormatStrClient(const QByteArray& text, int width, int size)
{
    const bool wide = size == 2 || size == 3;
    const int L = int(text.size()) * (wide ? 2 : 1);
    if (L >= width) return text;
    int pad = (width - L) / 2;
    if (wide) pad /= 2;
    return QByteArray(pad, ' ') + text;
}

// Keeps the first and last three characters: an 11-digit number shows 3 digits, 5 stars and 3
// digits. Blank input gives empty text.
QString GetHylxdh(const QString& tel)
{
    if (tel.trimmed().isEmpty()) return {};
    const int stars = std::clamp(int(tel.size()) - 6, 0, 13);
    return tel.left(3) + QString(stars, u'*') + tel.right(3);
}

// Keeps one printed line per buffer entry, because jobBytes ends each entry with a line feed
// itself. A title or footer of several lines is split here, with LF or CRLF breaks.
void add(Buffer& buffer, const QByteArray& text)
{
    for (QByteArray line : text.split('\n')) {
        if (line.endsWith('\r')) line.chop(1);
        buffer.append(line);
    }
}

// The order matters twice: columnTitle finds its caption at the same index, so both lists must
// change together, and columns set to equal positions print in this order.
const QStringList& columnCodes()
{
    static const QStringList codes{"spid", "spmc", "dw", "tm", "cd", "yj", "sl", "dzl", "zhj", "zje", "ch", "ys"};
    return codes;
}

QString columnTitle(const QString& code)
{
    static const QStringList titles{"商品编号", "商品名称", "单位", "条码", "产地", "原价", "数量", "折扣", "折后价", "总金额", "串号", "颜色"};
    const int i = int(columnCodes().indexOf(code));
    return i < 0 ? QString() : titles[i];
}

QList<Column> Load_CdsSpmxSet()
{
    const tp::IniFile ini = U_Public::SysSetupIni();
    QList<Column> out;
    for (const QString& code : columnCodes()) {
        if (!ini.ReadBool(kStyle, QStringLiteral("CheckBox_Pos_") + code, false)) continue;
        out.append({code, ini.ReadInteger(kStyle, QStringLiteral("TRIntEdit_Pos_") + code, 10),
                    ini.ReadInteger(kStyle, QStringLiteral("TRIntEdit_Pos_ws_") + code, 1)});
    }
    // The sort must be stable, since 1 is the default position and several columns may share it.
    std::stable_sort(out.begin(), out.end(), [](const Column& a, const Column& b) { return a.position < b.position; });
    return out;
}

// Uses the same widths and the same wrapping as Load_CdsSpmxContent, so captions stand above their
// values.
QByteArray Load_SpxxBT(const QList<Column>& columns, int width)
{
    QByteArray row;
    for (const Column& c : columns) row += LeftStrEx(bytes(columnTitle(c.code)), c.width);
    return StrHH(row, width);
}

QByteArray Load_CdsSpmxContent(const QList<Column>& columns, int width, const std::function<QString(const QString&)>& value)
{
    QByteArray row;
    for (const Column& c : columns) row += LeftStrEx(bytes(value(c.code)), c.width);
    return StrHH(row, width);
}

// Prints the captions and one entry per sale line, and sums the totals in the same pass. The
// cursor is left at the end of lines.
SpmxTotals Set_PrintSpmx(Buffer& buffer, tp::ClientDataSet& lines, int width)
{
    const QList<Column> columns = Load_CdsSpmxSet();
    add(buffer, Load_SpxxBT(columns, width));
    add(buffer, AddLine(width));
    static const QHash<QString, QString> field{{"spid", "P_ID"}, {"spmc", "P_Name"}, {"dw", "P_Unit"}, {"tm", "P_Tm"},
                                               {"cd", "P_Address"}, {"yj", "dj"}, {"sl", "sl"}, {"dzl", "dzl"},
                                               {"zhj", "zhj"}, {"zje", "zje"}, {"ch", "ch"}, {"ys", "ys"}};
    SpmxTotals t;
    for (lines.First(); !lines.Eof(); lines.Next()) {
        add(buffer, Load_CdsSpmxContent(columns, width, [&](const QString& code) {
                // A column whose field is not in the dataset prints blank but keeps its width, so
                // later columns stay in place.
                const tp::Field f = lines.FindField(field.value(code));
                return f.isValid() ? f.AsString() : QString();
            }));
        const double sl = lines.FieldByName(QStringLiteral("sl")).AsFloat();
        const tp::Currency dj = lines.FieldByName(QStringLiteral("dj")).AsCurrency();
        const double dzl = lines.FieldByName(QStringLiteral("dzl")).AsFloat();
        ++t.lines;
        t.sl += sl;
        t.zje = t.zje + lines.FieldByName(QStringLiteral("zje")).AsCurrency().rounded(4);
        // The part of the list price given away: a dj of 100, dzl 0.9 and sl 2 give 20. Each line
        // is rounded before it is added.
        t.discount = t.discount + tp::Currency::fromDouble((1 - dzl) * dj.toDouble() * sl).rounded(4);
    }
    return t;
}

// The order of the calls is the order on paper. A switch missing from the ini counts as off. The
// title has to be added first, because jobBytes looks for it only in the first buffer entry.
void layoutSale(Buffer& buffer, tp::ClientDataSet& head, tp::ClientDataSet& lines, tp::ClientDataSet* member, tp::Currency zl)
{
    const tp::IniFile ini = U_Public::SysSetupIni();
    auto on = [&](const char* key) { return ini.ReadBool(kStyle, QString::fromLatin1(key), false); };
    auto h = [&](const char* f) { return head.FieldByName(QString::fromLatin1(f)); };
    const int width = GetPrintWidth(ini.ReadInteger(kStyle, QStringLiteral("Pos_PrintWidth"), 0));
    buffer.clear();
    if (on("CheckBox_POS_Bt1"))
        add(buffer, FormatStrClient(bytes(ini.ReadString(kStyle, QStringLiteral("TRMemo_Pos_Bt1"))), width,
                                    ini.ReadInteger(kStyle, QStringLiteral("TRComboBox_Pos_Font"), 0)));
    if (on("CheckBox_POS_Bt2")) add(buffer, ini.ReadString(kStyle, QStringLiteral("TRMemo_Pos_Bt2")));
    add(buffer, AddLine(width));

    if (on("CheckBox_Pos_Dh")) add(buffer, QStringLiteral("单据号：") + h("id").AsString());
    if (on("CheckBox_Pos_xsrq")) add(buffer, QStringLiteral("销售日期：") + h("Date_Time").AsString());
    if (on("CheckBox_Pos_ckmc")) add(buffer, QStringLiteral("仓库名称：") + h("W_Name").AsString());
    if (on("CheckBox_Pos_jbr")) add(buffer, QStringLiteral("经办人：") + h("Personnel_Name").AsString());
    if (on("CheckBox_Pos_syy")) add(buffer, QStringLiteral("收银员：") + h("U_Name").AsString());
    if (on("CheckBox_Pos_dysj")) add(buffer, QStringLiteral("打印时间：") + U_Public::DateTimeToStr(QDateTime::currentDateTime()));
    add(buffer, AddLine(width));

    const SpmxTotals t = Set_PrintSpmx(buffer, lines, width);
    add(buffer, AddLine(width));

    if (on("CheckBox_Pos_pzhj")) add(buffer, QStringLiteral("品种合计：") + QString::number(t.lines));
    // Fifteen significant digits hide the rounding noise of summed doubles: 0.1 + 0.2 prints as
    // 0.3, and 2 prints without decimals.
    if (on("CheckBox_Pos_slhj")) add(buffer, QStringLiteral("数量合计：") + QString::number(t.sl, 'g', 15));
    if (on("CheckBox_Pos_jehj")) add(buffer, QStringLiteral("金额合计：") + moneyText(t.zje) + QStringLiteral("元"));
    if (on("CheckBox_Pos_ssje")) add(buffer, QStringLiteral("实收金额：") + moneyText(h("ss_je").AsCurrency()) + QStringLiteral("元"));
    if (on("CheckBox_Pos_zkyh")) add(buffer, QStringLiteral("优惠折扣：") + moneyText(t.discount) + QStringLiteral("元"));
    add(buffer, AddLine(width));

    const QString order = h("ZfbWx_ID").AsString();
    // Prints a tender only when its amount is not zero and tells whether it did, so the order
    // number follows only a payment that was made. The captions are UTF-8, which fromLatin1 would
    // garble.
    auto tender = [&](const char* caption, const char* f) {
        const tp::Currency c = h(f).AsCurrency();
        if (c.isZero()) return false;
        add(buffer, QString::fromUtf8(caption) + moneyText(c) + QStringLiteral("元"));
        return true;
    };
    tender("优惠金额：", "YH_je");
    tender("现金支付：", "FK_Xj");
    tender("储值卡支付：", "FK_czk");
    tender("银行卡支付：", "FK_xyk");
    tender("代金券支付：", "FK_djq");
    tender("积分支付：", "FK_jf");
    if (tender("支付宝支付：", "FK_Zfb") && !order.isEmpty()) add(buffer, QStringLiteral("订  单  号:") + order);
    if (tender("微信支付：", "FK_Wx") && !order.isEmpty()) add(buffer, QStringLiteral("订 单 号:") + order);
    tender("扫码支付：", "FK_Qt1");
    tender("其它支付：", "FK_Qt2");
    add(buffer, QStringLiteral("找零金额：") + moneyText(zl) + QStringLiteral("元"));
    add(buffer, AddLine(width));

    if (member && !member->IsEmpty()) {
        member->First();
        auto m = [&](const char* f) { return member->FieldByName(QString::fromLatin1(f)); };
        if (on("CheckBox_Pos_hykh")) add(buffer, QStringLiteral("会员卡号：") + m("M_ID").AsString());
        if (on("CheckBox_Pos_hymc")) add(buffer, QStringLiteral("会员名称：") + m("M_Name").AsString());
        if (on("CheckBox_Pos_hylx")) add(buffer, QStringLiteral("会员类型：") + m("M_Type").AsString());
        if (on("CheckBox_Pos_ljxf")) add(buffer, QStringLiteral("累计消费：") + moneyText(m("M_Consume").AsCurrency()) + QStringLiteral("元"));
        if (on("CheckBox_Pos_knje")) add(buffer, QStringLiteral("卡内余额：") + moneyText(m("M_Money").AsCurrency()) + QStringLiteral("元"));
        // This sale's points come from the sale header, while the balance below comes from the
        // member row.
        if (on("CheckBox_Pos_bcjf")) add(buffer, QStringLiteral("本次积分：") + h("jf").AsString() + QStringLiteral("分"));
        if (on("CheckBox_Pos_dqjf")) add(buffer, QStringLiteral("当前积分：") + m("M_Integral").AsString() + QStringLiteral("分"));
        if (on("CheckBox_Pos_lxdh")) add(buffer, QStringLiteral("联系电话：") + GetHylxdh(m("M_Tel").AsString()));
        add(buffer, AddLine(width));
    }

    // The stored footer holds character 1 where a line break belongs; it becomes CRLF here so that
    // add can split it.
    if (on("CheckBox_Pos_Jz")) add(buffer, ini.ReadString(kStyle, QStringLiteral("TRMemo_Pos_Jz")).replace(QChar(1), QStringLiteral("\r\n")));
    if (on("CheckBox_Pos_khqj")) add(buffer, QStringLiteral("客户签字：______________"));
}

// Each header field that layoutSale reads must be in the first list. The second computes zje and
// zhj from dj, dzl and sl under the names Set_PrintSpmx expects. False means that either reading
// or printing failed.
bool ShowPrint(Buffer& buffer, const QString& djid, tp::Currency& zl)
{
    tp::ClientDataSet head, lines, member;
    if (!readSale(djid,
                  QStringLiteral("id,Personnel_Name,U_Name,ys_je,ss_je,yh_je,FK_Xj,FK_czk,FK_xyk,FK_djq,FK_jf,jf,C_id,FK_Zfb,FK_Wx,"
                                 "FK_Qt1,FK_Qt2,ZfbWx_ID,Date_Time,W_Name,C_Name,InvoiceNO"),
                  QStringLiteral("StockChange.P_ID,P_Name,dj,sl,dzl,dj*sl*dzl as zje,P_Unit,P_Tm,ch,ys,pz,T_P_Unit,T_P_Tm,P_Type,"
                                 "P_Brand,bz,dj*dzl as zhj,P_Address"),
                  head, lines, member))
        return false;
    layoutSale(buffer, head, lines, member.IsEmpty() ? nullptr : &member, zl);
    return Print_Pos_New(buffer);
}

QByteArray jobBytes(const Buffer& buffer, const TPrint_Record& r)
{
    PrinterHandle h;
    Print_Begin(h);
    if (r.qx) Print_qx(h);
    // Trimmed because layoutSale put centring spaces before the title; the comparison below
    // ignores them on both sides.
    const QByteArray title = trimmedSpaces(bytes(r.bt1.trimmed()));
    for (int copy = 0; copy < r.fs; ++copy) {
        if (r.XP_Image1 && !r.Image_Str1.isEmpty()) Print_Image1(h, r.Image_Str1);
        for (int i = 0; i < buffer.size(); ++i) {
            const QByteArray& line = buffer[i];
            // The first entry is written even when blank; later blank entries are skipped to save
            // paper.
            if (i == 0) {
                if (r.PrintBt1 && !title.isEmpty() && line.trimmed() == title) {
                    // Size 0 after the title returns the printer to normal, or the rest of the
                    // receipt would print enlarged.
                    Print_Write(h, GetPosFont(r.Dyjlx, r.PrintFont) + line + '\n' + GetPosFont(r.Dyjlx, 0));
                } else {
                    Print_Write(h, line + '\n');
                }
                continue;
            }
            if (line.trimmed().isEmpty()) continue;
            Print_Write(h, line + '\n');
        }
        if (r.XP_Image2 && !r.Image_Str2.isEmpty()) Print_Image2(h, r.Image_Str2);
        // The feed comes before the Print_qz command, so the last lines have moved on by then.
        if (r.XP_KH > 0) Print_Write(h, QByteArray(r.XP_KH, '\n'));
        if (r.qz) Print_Write(h, Print_qz(r.Dyjlx));
    }
    return h.bytes;
}

bool Print_Pos_New(const Buffer& buffer)
{
    const TPrint_Record r = LoadPrint_Record();
    // A printer that is not installed gives false without a message; only a failed job shows the
    // warning.
    if (!printerInstalled(r.P_Name)) return false;
    tp::BusyCursor busy;
    PrinterHandle h;
    h.name = r.P_Name;
    Print_Begin(h);
    Print_Write(h, jobBytes(buffer, r));
    QString why;
    if (!Print_End(h, &why)) {
        // The normal cursor has to be back before the message waits for the user.
        busy.restore();
        tp::Msg::Warning(QStringLiteral("打印失败:打印机驱动出错"));
        return false;
    }
    return true;
}

} // namespace pos::U_PrintSet
