/*
 * Answers the sale window's lookups and checks on the sale's lines. The lookups build SQL text,
 * run it through Select_Packet and read the packet by column position, so the order of columns in
 * each select must match the code that reads it. The line checks walk the caller's dataset from
 * its first row and then put the cursor back. Device calls go through one shared Devices object
 * whose callbacks may be unset.
 */
#include "U_Pos_Sale.h"
#include "F_Form1.h"
#include "LocalDb.h"
#include "U_Pos.h"
#include "client_shell/IC4442.h"
#include "protocol/Exception.h"
#include "server_access/MsgService.h"
#include "server_access/U_Public_Net.h"

#include <QLineEdit>

namespace pos {

using U_Public::LikeEscape;
using U_Public::LikeStr;
using U_Public::QuotedStr;

// The %1 stays open for the caller's quantity expression: the stock row's Part_SL, 1 for a serial
// unit or 0 for non-stock goods. Both halves of the union in findGoods use this text, so they
// agree in column count and order.
QString goodsColumns()
{
    return QStringLiteral("b.P_ID, b.P_Name, b.P_Unit, b.P_RetailPrice, b.P_Member_Price, %1 as Part_SL, b.P_BZ, b.Kc_SP, b.P_jf, b.P_jf_zt");
}

bool findSerialUnit(const QString& ware, const QString& text, SerialUnit& unit)
{
    // the serial condition comes first: the engine tests it before the others on every unit it reads
    auto query = [&](const QString& serial) {
        // The closing arg call fills only the last literal, and replaces its markers in one pass,
        // so a typed text that contains %2 stays as typed.
        return QStringLiteral("select a.ch, a.ys, a.pz, ") + goodsColumns().arg(QStringLiteral("cast(1 as float)")) +
               QStringLiteral(" from StockChange a join PartBasic b on b.P_ID=a.P_ID where %1 and a.W_Name=%2 and a.zt in %3 "
                              "and a.T_SL>0 and a.ch<>'' and b.P_StopUse=0 order by a.Auto_ID")
                   .arg(serial, QuotedStr(ware), kInStockKinds);
    };
    tp::DataPacket p;
    // the serial number typed in full wins over one that merely ends with it
    if (!Select_Packet(query(QStringLiteral("a.ch=%1").arg(QuotedStr(text))), p)) return false;
    if (p.rowCount() == 0 &&
        !Select_Packet(query(QStringLiteral("a.ch like %1%2").arg(LikeStr(text, U_Public::LikeMatch::Suffix), LikeEscape)), p))
        return false;
    if (p.rowCount() == 0) return false;
    unit.ch = p.cell(0, 0).toString();
    unit.ys = p.cell(0, 1).toString();
    unit.pz = p.cell(0, 2).toString();
    // The first three columns describe the unit; without them the row has the same layout as one
    // from findGoods.
    unit.goods.fields = p.fields.mid(3);
    QList<QVariant> row;
    for (int c = 3; c < p.fieldCount(); ++c) row.append(p.cell(0, c));
    unit.goods.appendRow(row);
    return true;
}

bool findGoods(const QString& ware, const QString& text, bool fuzzy, tp::DataPacket& out)
{
    QString cond;
    if (fuzzy) {
        const QString l = LikeStr(text);
        cond = QStringLiteral("(b.P_ID like %1%2 or b.P_Name like %1%2 or b.P_NameShort like %1%2 or b.P_Tm like %1%2)").arg(l, LikeEscape);
    } else {
        // one indexed lookup per column; an "or" over the three makes the engines read every goods
        const QString q = QuotedStr(text);
        cond = QStringLiteral("b.P_ID in (select P_ID from PartBasic where P_ID=%1 union select P_ID from PartBasic where P_Tm=%1 "
                              "union select P_ID from PartBasic where P_Tm1=%1)")
                   .arg(q);
    }
    // Goods with Kc_SP 0 need a Stock row of this warehouse and show its quantity; goods with
    // Kc_SP 1 come from the second half with quantity 0. No goods can meet both conditions, so
    // union all repeats none across the halves. The closing order by 1 sorts the joined result by
    // P_ID.
    const QString sql = QStringLiteral("select ") + goodsColumns().arg(QStringLiteral("s.Part_SL")) +
                        QStringLiteral(" from PartBasic b join Stock s on s.P_ID=b.P_ID and s.W_Name=%1 where b.Kc_SP=0 and b.P_StopUse=0 and %2"
                                       " union all select ")
                            .arg(QuotedStr(ware), cond) +
                        goodsColumns().arg(QStringLiteral("cast(0 as float)")) +
                        QStringLiteral(" from PartBasic b where b.Kc_SP=1 and b.P_StopUse=0 and %1 order by 1").arg(cond);
    return Select_Packet(sql, out);
}

bool inStockUnits(const QString& ware, const QString& pid, tp::DataPacket& out)
{
    return Select_Packet(QStringLiteral("select ch, ys, pz from StockChange where W_Name=%1 and P_ID=%2 and zt in %3 and T_SL>0 "
                                        "and ch<>'' order by Auto_ID")
                             .arg(QuotedStr(ware), QuotedStr(pid), kInStockKinds),
                         out);
}

// Reads the rule, then its gifts. An empty ksrq means no date limit; otherwise both end days
// count. Gifts are appended to the caller's list, so rule must come in fresh. A rule without gift
// rows still returns true.
bool findGiftRule(const QString& pid, const QDate& day, GiftRule& rule)
{
    const QString today = QuotedStr(day.toString(QStringLiteral("yyyy-MM-dd")));
    tp::DataPacket r;
    if (!Select_Packet(QStringLiteral("select id, xssl from cxfa where p_id=%1 and zt<>0 and (coalesce(ksrq,'')='' or "
                                      "(ksrq<=%2 and jzrq>=%2)) order by id")
                           .arg(QuotedStr(pid), today),
                       r) ||
        r.rowCount() == 0)
        return false;
    rule.id = r.cell(0, 0).toLongLong();
    rule.xssl = r.cell(0, 1).toDouble();
    tp::DataPacket g;
    if (!Select_Packet(QStringLiteral("select m.p_id, b.P_Name, b.P_Unit, b.P_RetailPrice, b.P_Member_Price, m.zssl, b.Kc_SP, b.P_jf, b.P_jf_zt "
                                      "from cxfamx m join PartBasic b on b.P_ID=m.p_id where m.cxfa_id=%1")
                           .arg(rule.id),
                       g))
        return false;
    for (int i = 0; i < g.rowCount(); ++i)
        rule.gifts.append({g.cell(i, 0).toString(), g.cell(i, 1).toString(), g.cell(i, 2).toString(), g.cell(i, 3).value<tp::Currency>(),
                           g.cell(i, 4).value<tp::Currency>(), g.cell(i, 5).toDouble(), int(g.cell(i, 6).toLongLong()),
                           int(g.cell(i, 7).toLongLong()), g.cell(i, 8).toBool()});
    return true;
}

// Cuts each line's quantity to a whole number before adding it: two lines of 1.5 count 2, not 3.
int GetSpsl(const QString& pid, tp::ClientDataSet& lines)
{
    int n = 0;
    const int keep = lines.RecNo();
    for (lines.First(); !lines.Eof(); lines.Next())
        if (lines.FieldByName(QStringLiteral("P_id")).AsString() == pid && lines.FieldByName(QStringLiteral("bz")).AsString() == QStringLiteral("销售"))
            n += int(lines.FieldByName(QStringLiteral("sl")).AsFloat());
    if (keep > 0) lines.setRecNo(keep);
    return n;
}

// Ends inside its where clause, so the text of memberFilter, which starts with "and", can be
// appended directly.
QString memberQueryText()
{
    return QStringLiteral("select Member.M_ID, M_Name, M_NameShort, M_Type, M_Integral, M_Money, M_Consume, M_Pass, dzl, M_Tel, M_T_Jf, zdsj "
                          "from Member join Member_Type on Member.M_Type=Member_Type.M_T_Name where M_State=0");
}

QString memberFilter(const QString& text)
{
    const QString l = LikeStr(text);
    return QStringLiteral(" and (M_Tel like %1%2 or Member.M_ID like %1%2 or M_Name like %1%2 or M_NameShort like %1%2)").arg(l, LikeEscape);
}

// Looks up P_MinimumPrice line by line. A null minimum reads as 0 and so flags no price of 0 or
// more. With a minimum of 10, a zhj of 9.50 is listed and one of 10 is not.
QString MinimumPrice(tp::ClientDataSet& lines)
{
    tp::BusyCursor busy;
    QString out;
    const int keep = lines.RecNo();
    for (lines.First(); !lines.Eof(); lines.Next()) {
        const QVariant min = workingDb().scalar(QStringLiteral("select P_MinimumPrice from PartBasic where P_ID=?"),
                                                {lines.FieldByName(QStringLiteral("P_id")).AsString()});
        const tp::Currency m = tp::Currency::fromDouble(min.toDouble());
        const tp::Currency zhj = lines.FieldByName(QStringLiteral("zhj")).AsCurrency();
        if (zhj < m)
            out += QStringLiteral("商品名称：") + lines.FieldByName(QStringLiteral("p_name")).AsString() + QStringLiteral("  最低售价：") + m.toString(2) +
                   QStringLiteral("元  本次售价：") + zhj.toString(2) + QStringLiteral("元\r");
    }
    if (keep > 0) lines.setRecNo(keep);
    return out;
}

void yzCDS_Ch(tp::ClientDataSet& lines)
{
    const int keep = lines.RecNo();
    for (lines.First(); !lines.Eof(); lines.Next()) {
        if (lines.FieldByName(QStringLiteral("ch")).AsString().isEmpty()) continue;
        const double q = lines.FieldByName(QStringLiteral("sl")).AsFloat();
        if (q == 1 || q == -1) continue;
        lines.Edit();
        lines.FieldByName(QStringLiteral("sl")).setAsFloat(1);
        // The line total has to follow the quantity: 3 pieces at a zhj of 20 become quantity 1
        // with a zje of 20, not 60.
        lines.FieldByName(QStringLiteral("zje")).setAsCurrency(lines.FieldByName(QStringLiteral("zhj")).AsCurrency());
        lines.Post();
    }
    if (keep > 0) lines.setRecNo(keep);
}

int pendingUploads()
{
    try {
        return workingDb().scalar(QStringLiteral("select count(*) from PJ_CK where POSXS_ZT=0")).toInt();
    } catch (const tp::Exception&) {
        // A failed query counts as nothing pending, so 0 is no proof that every sale has been
        // uploaded.
        return 0;
    }
}

// Built on first use and returned by reference, so a callback assigned through it serves all later
// calls. The last four start empty.
Devices& devices()
{
    static Devices d{U_SMS::SMS_Send_ts, U_Public::Read_IC, {}, {}, {}, {}};
    return d;
}

// Calling an empty std::function throws, hence the test before the call; with no reader set the
// answer is false.
bool readMemberCard(QLineEdit* box) { return devices().readCard && devices().readCard(box->window(), box); }
void openDrawer()
{
    if (devices().openDrawer) devices().openDrawer();
}

} // namespace pos
