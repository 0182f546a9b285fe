/*
 * Prints till receipts and opens the cash drawer. A raw job gathers bytes in a PrinterHandle
 * between Print_Begin and Print_End and goes out in one piece; pictures join it as bit-image
 * commands made by TPosPrintBmp. Receipts start at PrintXP, which picks the style by the setting.
 * The template styles read the sale through readSale, on-line or off-line alike, and hand named
 * variables and row tables to the report module.
 */
#include "U_PosPrint.h"
#include "U_Pos.h"
#include "U_PrintSet.h"
#include "client_shell/printing/RawPrint.h"
#include "client_shell/printing/ReportPreview.h"
#include "client_shell/U_Public_Session.h"
#include "client_shell/U_Public_Setup.h"
#include "protocol/IniFile.h"
#include "server_access/ClientDataSet.h"
#include "server_access/MsgService.h"
#include "server_access/U_Public_Net.h"

#include <QFileInfo>
#include <QImage>
#include <QImageReader>

namespace pos {

// ---- raw jobs ----

void Print_Begin(PrinterHandle& h)
{
    // Clears what an earlier job left, so a handle can be used again. The printer gets nothing
    // until Print_End.
    h.bytes.clear();
    h.open = true;
}

void Print_Write(PrinterHandle& h, const QByteArray& bytes)
{
    // Bytes written before Print_Begin or after Print_End are dropped without a word.
    if (h.open) h.bytes += bytes;
}

bool Print_End(PrinterHandle& h, QString* error)
{
    // Closed before sending, so the job is over even when the send fails; another try needs
    // Print_Begin and all the bytes again.
    h.open = false;
    return tp::rawprint::send(h.name, QStringLiteral("POS_Print"), h.bytes, error);
}

// The length is given because the sequence holds a zero byte: read as a C string it would end
// after the first two.
QByteArray drawerPulse() { return QByteArray("\x1B\x70\x00\x3C\x3F", 5); }

void Print_qx(PrinterHandle& h) { Print_Write(h, drawerPulse()); }

static void printImage(PrinterHandle& h, const QString& file)
{
    TPosPrintBmp bmp(file);
    QByteArray seq;
    if (bmp.GetDocument(seq)) Print_Write(h, seq);
}

void Print_Image1(PrinterHandle& h, const QString& file) { printImage(h, file); }
void Print_Image2(PrinterHandle& h, const QString& file) { printImage(h, file); }

bool printerInstalled(const QString& name)
{
    // The name is not looked up in the list: one installed printer is enough to pass, and a target
    // that needs no installed printer passes at once.
    if (tp::rawprint::isDirectTarget(name) || !tp::rawprint::printers().isEmpty()) return true;
    tp::Msg::Warning(QStringLiteral("打印失败:没有安装打印机"));
    return false;
}

// ---- TPosPrintBmp ----

TPosPrintBmp::TPosPrintBmp(const QString& fileName) : m_fileName(fileName) {}

QList<QList<bool>> TPosPrintBmp::GetBitmapData(const QImage& image)
{
    // Brings every colour depth to 32 bits a pixel, which the cast of the scan line to QRgb below
    // relies on.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    QList<QList<bool>> dots(rgb.height());
    for (int y = 0; y < rgb.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        QList<bool>& row = dots[y];
        row.resize(rgb.width());
        for (int x = 0; x < rgb.width(); ++x) {
            // 0.3 R + 0.59 G + 0.11 B in hundredths, rounded half to even
            const int v = 30 * qRed(line[x]) + 59 * qGreen(line[x]) + 11 * qBlue(line[x]);
            int lum = v / 100;
            const int rest = v % 100;
            // With v = 12650 lum is 126 and even, so the half stays down and the pixel is a dot;
            // 12651 gives 127 and no dot.
            if (rest > 50 || (rest == 50 && (lum & 1))) ++lum;
            row[x] = lum < 127;
        }
    }
    return dots;
}

QByteArray TPosPrintBmp::RenderLogo(const QList<QList<bool>>& dots, int width)
{
    const int height = int(dots.size());
    // Rounds up: a height of 50 makes 3 bands, the last with 2 rows of the picture and 22 blank
    // ones.
    const int bands = (height + 23) / 24;
    QByteArray out;
    out.reserve(7 + bands * (5 + 3 * width + 1) + 4);
    // ESC @ resets the printer, undoing modes set earlier in the same job. ESC 3 24 then makes a
    // line feed as high as one band, so the bands join without white gaps.
    out += QByteArray("\x1B\x40\x0A\x1B\x33\x18", 6);
    for (int b = 0; b < bands; ++b) {
        const int top = b * 24;
        out += QByteArray("\x1B\x2A\x21", 3);
        // The width goes low byte first: 384 dots are sent as 128 and 1.
        out += char(width % 256);
        out += char((width / 256) % 256);
        for (int x = 0; x < width; ++x)
            for (int k = 0; k < 3; ++k) {
                // Each column is three bytes from top to bottom, the highest bit uppermost. Row 10
                // of a band is bit 2 of the second byte, 0x20. Rows below the picture stay blank,
                // and the check on y also keeps the index inside dots.
                unsigned char byte = 0;
                for (int bit = 0; bit < 8; ++bit) {
                    const int y = top + 8 * k + bit;
                    if (y < height && dots[y][x]) byte |= 0x80 >> bit;
                }
                out += char(byte);
            }
        // The last band gets its feed from the closing sequence, after the line spacing has been
        // set to 30.
        if (b + 1 < bands) out += '\x0A';
    }
    out += QByteArray("\x1B\x33\x1E\x0A", 4);
    return out;
}

bool TPosPrintBmp::GetDocument(QByteArray& out)
{
    const bool jpeg = QFileInfo(m_fileName).suffix().compare(QLatin1String("jpg"), Qt::CaseInsensitive) == 0;
    QImageReader reader(m_fileName, jpeg ? "jpg" : "bmp");
    QImage image;
    // out and the length stay as they were when the picture cannot be read.
    if (!reader.read(&image) || image.isNull()) return false;
    out = RenderLogo(GetBitmapData(image), image.width());
    m_length = int(out.size());
    return true;
}

// ---- receipts ----

void PrintXP(const QString& djid, tp::Currency zl)
{
    // The default 0 and any number outside 1 to 3 print nothing.
    const int style = U_Public::SysSetupIni().ReadInteger(QStringLiteral("F_xp"), QStringLiteral("RadioButton1"), 0);
    if (style == 1 || style == 2) {
        PrintXP_dj(djid, zl, style);
    } else if (style == 3) {
        U_PrintSet::Buffer buffer;
        U_PrintSet::ShowPrint(buffer, djid, zl);
    }
}

bool readSale(const QString& djid, const QString& headColumns, const QString& lineColumns, tp::ClientDataSet& head,
              tp::ClientDataSet& lines, tp::ClientDataSet& member)
{
    // The number is quoted because it becomes part of the SQL text. The column lists go in as they
    // are, so they must come from the program, and headColumns must include C_id, which is read
    // from the head below.
    const QString id = U_Public::QuotedStr(djid);
    if (!Select_SQL(QStringLiteral("select %1 from PJ_CK where id=%2").arg(headColumns, id), head)) return false;
    if (head.IsEmpty()) {
        // an unknown number prints no blank receipt
        tp::Msg::Info(QStringLiteral("没有找到销售单：") + djid);
        return false;
    }
    head.First();
    if (!Select_SQL(QStringLiteral("select %1 from StockChange left join PartBasic on StockChange.P_ID=PartBasic.P_ID where "
                                   "StockChange.id=%2 order by StockChange.Auto_ID")
                        .arg(lineColumns, id),
                    lines))
        return false;
    // Closed before the member number is known, so a walk-in sale does not show the member of an
    // earlier one. A number without a Member row is no failure either: the dataset is merely
    // empty, and PrintXP_dj falls back on the name in the sale.
    member.Close();
    const QString mid = head.FieldByName(QStringLiteral("C_id")).AsString();
    if (!mid.isEmpty() &&
        !Select_SQL(QStringLiteral("select M_ID,M_Name,M_Consume,M_Money,M_Integral,M_Tel,M_Address,M_Type from Member where M_ID=") +
                        U_Public::QuotedStr(mid),
                    member))
        return false;
    if (!member.IsEmpty()) member.First();
    return true;
}

bool PrintXP_dj(const QString& djid, tp::Currency& zl, int zt)
{
    tp::ClientDataSet head, lines, member;
    // zhj is the unit price after the rate and zje the line total: dj 10, dzl 0.8 and sl 3 give 8
    // and 24.
    if (!readSale(djid,
                  QStringLiteral("Personnel_Name,U_Name,C_Name,InvoiceNO,Date_Time,jf,SS_je,YH_je,FK_Xj,FK_Czk,FK_Xyk,FK_Djq,FK_JF,"
                                 "FK_Zfb,FK_Wx,FK_Qt1,FK_Qt2,ZfbWx_ID,w_name,c_id"),
                  QStringLiteral("StockChange.P_ID,P_Name,T_P_Unit,P_Unit,dj,sl,dzl,dj*dzl as zhj,dj*dzl*sl as zje,T_P_Tm,ch,ys,pz,"
                                 "DW_ID,bz"),
                  head, lines, member))
        return false;
    auto h = [&](const char* f) { return head.FieldByName(QString::fromLatin1(f)); };
    tp::report::ReportData d;
    // These names are the link to the report templates, so renaming one here means changing the
    // templates too. They are Chinese and need fromUtf8; the column names are plain ASCII.
    auto var = [&](const char* name, const QString& v) { d.variables.insert(QString::fromUtf8(name), v); };
    auto money = [&](const char* f) { return h(f).AsCurrency().toString(2); };
    var("单号", djid);
    var("经办人", h("Personnel_Name").AsString());
    var("收银员", h("U_Name").AsString());
    var("单据日期", h("Date_Time").AsString());
    var("仓库名称", h("w_name").AsString());
    var("实收金额", money("SS_je"));
    // The change comes from the caller, as the head columns read above do not include it.
    var("找零金额", zl.toString(2));
    var("现金付款", money("FK_Xj"));
    var("储值卡付款", money("FK_Czk"));
    var("信用卡付款", money("FK_Xyk"));
    var("代金券付款", money("FK_Djq"));
    var("优惠金额", money("YH_je"));
    var("积分付款", money("FK_JF"));
    var("支付宝", money("FK_Zfb"));
    var("微信", money("FK_Wx"));
    var("其它1", money("FK_Qt1"));
    var("其它2", money("FK_Qt2"));
    var("订单号", h("ZfbWx_ID").AsString());
    const QString jf = QString::number(h("jf").AsInteger());
    d.sources.insert(QStringLiteral("lines"), tp::report::RowTable::fromDataSet(lines));
    // For a walk-in customer neither the member table nor the points variables are handed over, so
    // a template has to do without them.
    if (!member.IsEmpty()) {
        d.sources.insert(QStringLiteral("member"), tp::report::RowTable::fromDataSet(member));
        auto m = [&](const char* f) { return member.FieldByName(QString::fromLatin1(f)); };
        var("会员编号", m("M_ID").AsString());
        var("会员姓名", m("M_Name").AsString());
        var("会员类型", m("M_Type").AsString());
        var("累计消费", m("M_Consume").AsCurrency().toString(2));
        var("卡内余额", m("M_Money").AsCurrency().toString(2));
        var("会员积分", QString::number(m("M_Integral").AsInteger()));
        var("本次积分", jf);
        var("联系电话", m("M_Tel").AsString());
        var("联系地址", m("M_Address").AsString());
    } else {
        // a walk-in customer: the name and telephone typed in the sale window
        var("会员姓名", h("C_Name").AsString());
        var("联系电话", h("InvoiceNO").AsString());
    }
    d.logo = U_Public::C_Jpg;
    return tp::report::run(QStringLiteral("report"), zt == 1 ? QStringLiteral("POSXP") : QStringLiteral("POSDJ"), d, true);
}

void OpenQX()
{
    // The drawer hangs on the receipt printer, so the job goes to the printer of the receipt
    // settings and carries nothing but the pulse.
    const U_PrintSet::TPrint_Record r = U_PrintSet::LoadPrint_Record();
    if (!printerInstalled(r.P_Name)) return;
    PrinterHandle h;
    h.name = r.P_Name;
    Print_Begin(h);
    Print_qx(h);
    tp::BusyCursor busy;
    if (!Print_End(h)) {
        // The wait cursor goes before the warning, which would otherwise come up under it.
        busy.restore();
        tp::Msg::Warning(QStringLiteral("打印失败:打印机驱动出错"));
    }
}

} // namespace pos
