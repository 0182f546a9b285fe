/*
 * Posts a finished sale either through the server or into the local database, as postSale decides
 * from Net_zt. Both ways settle the cash on a copy of the tender figures, refuse a serial number
 * entered twice, keep a posting key in form.saleKey and end in afterPosting, which prints and
 * moves the window on. On-line, the lines and a header packet go out in one call. Off-line,
 * SaveXS_Client does the bookkeeping itself in one transaction: number, stock, serials, points,
 * bill and member totals. After a failure afterPosting is not reached, so the sale can be tried
 * again.
 */
#include "U_Pos_Post.h"
#include "F_Form1.h"
#include "LocalDb.h"
#include "U_Pos.h"
#include "U_Pos_Sale.h"
#include "client_shell/U_Public_Session.h"
#include "protocol/Calendar.h"
#include "protocol/Exception.h"
#include "server_access/ServerCall.h"
#include "server_access/MsgService.h"
#include "server_access/PostingKey.h"
#include "server_access/U_Public_Net.h"

#include <QComboBox>
#include <QDateTime>
#include <QLineEdit>
#include <QSet>
#include <functional>

namespace pos {

// zl comes in as the amount the cash is still to be taken from and goes out as the rest: 50 with
// xj 30 leaves 20. A negative xj counts as zero while ysje is above zero; otherwise it stays and
// raises zl. The change is made in place, so a second call on the same figures would subtract the
// cash twice.
void adjustCash(TJZ& r)
{
    if (r.xj < tp::Currency() && r.ysje > tp::Currency()) r.xj = tp::Currency();
    r.zl = r.zl - r.xj;
}

// Tenders appear in the order of the table, and zero amounts are left out: 30 in cash and 12.5 by
// credit card give POS销售:[现金:30;信用卡:12.5;]. The off-line bill stores this text in its sm column.
QString tenderText(const TJZ& r)
{
    QString list;
    const std::pair<const char*, tp::Currency> parts[] = {{"现金:", r.xj}, {"储值卡:", r.czk}, {"信用卡:", r.xyk}, {"代金券:", r.djq},
                                                          {"支付宝:", r.zfb}, {"微信:", r.wx}, {"其它1:", r.qt1}, {"其它2:", r.qt2}};
    for (const auto& [label, amount] : parts) {
        if (amount == tp::Currency()) continue;
        QString a = amount.toString(4);
        // Zeros are cut only behind a decimal point; without this test 100 would shrink to 1.
        // 12.5000 becomes 12.5, and 30.0000 loses its point as well.
        if (a.contains(u'.')) {
            while (a.endsWith(u'0')) a.chop(1);
            if (a.endsWith(u'.')) a.chop(1);
        }
        list += QString::fromUtf8(label) + a + u';';
    }
    return QStringLiteral("POS销售:[") + list + u']';
}

// The order of these fields is binding for saleHeader, which fills the row by position. A field
// added or moved here needs the same change there, or the values after it land under the wrong
// names.
tp::DataPacket saleHeaderFields()
{
    using FT = tp::FieldType;
    tp::DataPacket h;
    h.fields = {{"ghs_id", FT::String, 20},  {"ghs_Name", FT::String, 200}, {"rq", FT::String, 20},       {"ckmc", FT::String, 50},
                {"ygmc", FT::String, 50},    {"U_name", FT::String, 20},    {"Chain_ID", FT::String, 20}, {"u_id", FT::String, 20},
                {"xj", FT::Float, 0},        {"czk", FT::Float, 0},         {"xyk", FT::Float, 0},        {"djq", FT::Float, 0},
                {"jf", FT::Currency, 0},     {"yh", FT::Currency, 0},       {"zt", FT::Integer, 0},       {"fkfs", FT::String, 20},
                {"bcjf", FT::Integer, 0},    {"yfje", FT::Currency, 0},     {"sfje", FT::Currency, 0},    {"M_T_Jf", FT::Currency, 0},
                {"bz", FT::String, 100},     {"Print", FT::Boolean, 0},     {"zl", FT::Currency, 0},      {"InvoiceNO", FT::String, 50},
                {"old_id", FT::String, 20},  {"zfb", FT::Currency, 0},      {"wx", FT::Currency, 0},      {"qt1", FT::Currency, 0},
                {"qt2", FT::Currency, 0},    {"ZfbWx_ID", FT::String, 20},  {"Client_Key", FT::String, 50}};
    return h;
}

// Without a member id the phone number takes its place in ghs_id; it also goes into InvoiceNO in
// either case. xj, czk, xyk and djq are sent as doubles to match their Float fields, the other
// amounts as Currency. r.bz travels in ZfbWx_ID, while the field bz itself stays empty.
tp::DataPacket saleHeader(const TForm1& form, const TJZ& r, const QString& clientKey)
{
    tp::DataPacket h = saleHeaderFields();
    const QString phone = form.Edit_lxdh->text().trimmed();
    auto m = [](tp::Currency c) { return QVariant::fromValue(c); };
    h.appendRow({form.memberId().isEmpty() ? phone : form.memberId(), form.Edit_hymc->text(),
                 QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), form.AdvComboBox_ck->currentText(),
                 form.ComboBox_jbr->currentText(), U_Public::U_Name, U_Public::Chain_ID, U_Public::Uses_ID, r.xj.toDouble(), r.czk.toDouble(),
                 r.xyk.toDouble(), r.djq.toDouble(), m(r.jf), m(r.yhje), qint64(0), r.Fkfs, qint64(0), m(r.ysje), m(r.ssje), m(tp::Currency()),
                 QString(), false, m(r.zl), phone, form.Temp_id, m(r.zfb), m(r.wx), m(r.qt1), m(r.qt2), r.bz, clientKey});
    return h;
}

// Returns the first serial that occurs a second time, or empty text when there is none. Serials
// are compared trimmed, so "A1" and "A1 " count as the same; lines without a serial are passed
// over and may repeat freely.
QString duplicateSerial(const tp::DataPacket& lines)
{
    const int c = lines.indexOf(QStringLiteral("ch"));
    if (c < 0) return {};
    QSet<QString> seen;
    for (int i = 0; i < lines.rowCount(); ++i) {
        const QString ch = lines.cell(i, c).toString().trimmed();
        if (ch.isEmpty()) continue;
        if (seen.contains(ch)) return ch;
        seen.insert(ch);
    }
    return {};
}

// Runs after posting, so the balance and points are read back as they stand once the sale is
// booked. If a query fails or finds no row, the message still goes out with those fields at their
// initial values.
void sendMemberSms(const TJZ& r, const QString& mid, const QString& phone, const QString& name, const QString& djid)
{
    if (!U_Public::hyxf_SMS || phone.trimmed().isEmpty()) return;
    Thyxx_SMS sms;
    sms.hykh = mid;
    sms.hymc = name;
    sms.lxdh = phone.trimmed();
    sms.xfje = r.ssje;
    sms.ysje = r.ysje;
    sms.ssje = r.ssje;
    sms.yhje = r.yhje;
    sms.SMS_nr = U_Public::hyxf_nr;
    sms.Sms_lx = QStringLiteral("会员消费");
    sms.Send_zt = true;
    tp::ClientDataSet m;
    if (!mid.isEmpty() && Select_SQL(QStringLiteral("select M_Integral, M_Money, M_Consume from Member where M_ID=%1").arg(U_Public::QuotedStr(mid)), m) &&
        !m.IsEmpty()) {
        m.First();
        sms.dqjf = m.FieldByName(QStringLiteral("M_Integral")).AsInteger();
        sms.knje = m.FieldByName(QStringLiteral("M_Money")).AsCurrency();
        sms.ljxf = m.FieldByName(QStringLiteral("M_Consume")).AsCurrency();
    }
    tp::ClientDataSet h;
    if (Select_SQL(QStringLiteral("select jf from PJ_CK where id=%1").arg(U_Public::QuotedStr(djid)), h) && !h.IsEmpty()) {
        h.First();
        sms.bcjf = h.FieldByName(QStringLiteral("jf")).AsInteger();
    }
    // The device hooks are optional; one that is not set is skipped, here as well as for the
    // receipt.
    if (devices().sendSms) devices().sendSms(sms);
}

// The receipt first, then what follows it (the member SMS), then the window clears.
static void afterPosting(TForm1& form, const TJZ& r, const QString& djid, const std::function<void()>& afterReceipt = {})
{
    if (r.prxp && devices().printReceipt) devices().printReceipt(djid, r.zl);
    // The callback passed by SaveXS reads member, phone and name from the form when it runs, so it
    // has to come before NextSheet.
    if (afterReceipt) afterReceipt();
    form.setPreviousSale(r.ysje, r.zl);
    form.NextSheet();
}

bool SaveXS(TForm1& form, const TJZ& jz)
{
    // The caller's figures stay untouched, so a retry starts from the original zl and does not
    // lose the cash part a second time.
    TJZ r = jz;
    adjustCash(r);
    const QString dup = duplicateSerial(form.CDS_Ls.ToPacket());
    if (!dup.isEmpty()) {
        tp::Msg::Info(QStringLiteral("下列串号重复输入：") + dup);
        return false;
    }
    tp::BusyCursor busy;
    // one key per sale, kept while it is retried: a sale whose answer was lost is not posted twice
    tp::keepPostingKey(form.saleKey);
    // Built after keepPostingKey, because the header carries the key to the server in Client_Key.
    const tp::DataPacket head = saleHeader(form, r, form.saleKey);
    yzCDS_Ch(form.CDS_Ls);
    QString djid;
    // The call fills djid with the number of the new bill, which the receipt and the points query
    // of the SMS then use.
    const bool ok = U_Public::ServerCall(&TServerMethods1Client::Save_HyXs, djid, form.CDS_Ls.Data(), tp::OleVariant(head));
    if (!ok) return false;
    afterPosting(form, r, djid, [&] { sendMemberSms(r, form.memberId(), form.Edit_lxdh->text(), form.Edit_hymc->text(), djid); });
    return true;
}

// Builds LS, the day as eight digits, the operator's id and a running number after a dash. The
// highest number in use is looked up again on each call, so the bill has to be inserted before the
// next number is asked for; SaveXS_Client does both inside one transaction.
QString GetXSid(const QDate& day)
{
    const QString prefix = QStringLiteral("LS") + day.toString(QStringLiteral("yyyyMMdd")) + U_Public::Uses_ID + u'-';
    // the sales whose number carries this operator's id; the part after "-" is read whole
    const tp::DataPacket p = workingDb().select(QStringLiteral("select id from PJ_CK where dj_zt=1 and substr(id, 1, ?)=?"),
                                                {qint64(prefix.size()), prefix});
    // Starting at 5000 makes the first bill of an operator's day end in 5001.
    qint64 top = 5000;
    for (int i = 0; i < p.rowCount(); ++i) {
        bool ok = false;
        // The numbers are compared as integers, since as text 9999 would rank above 10000. An
        // ending that is not a number is ignored.
        const qint64 n = p.cell(i, 0).toString().mid(prefix.size()).toLongLong(&ok);
        if (ok) top = std::max(top, n);
    }
    // The padding sets a minimum width and cuts nothing off, so 10000 keeps its five digits.
    return prefix + QString::number(top + 1).rightJustified(4, u'0');
}

// Needs a settings row, which GetBcjf has checked before calling. Kind 1 is a date range, kind 2 a
// weekday mask, and other kinds give no bonus day.
static bool bonusDay(const tp::DataPacket& s, const QDate& today)
{
    const int kind = int(s.value(0, QStringLiteral("jf_Double_zt")).toLongLong());
    if (kind == 1) {
        // Just the first ten characters are parsed, so a time behind the date does no harm. Both
        // end days belong to the range, and an unreadable date means no bonus.
        const QDate a = QDate::fromString(s.value(0, QStringLiteral("rq1")).toString().left(10), QStringLiteral("yyyy-MM-dd"));
        const QDate b = QDate::fromString(s.value(0, QStringLiteral("rq2")).toString().left(10), QStringLiteral("yyyy-MM-dd"));
        return a.isValid() && b.isValid() && a <= today && today <= b;
    }
    if (kind == 2) {
        const QString mask = s.value(0, QStringLiteral("rq3")).toString();
        // Qt numbers Monday 1 to Sunday 7, and the remainder turns Sunday into 0: a Wednesday
        // tests index 3, the fourth character. A mask too short for the day counts as not set.
        const int pos = today.dayOfWeek() % 7; // position 1 is Sunday
        return pos < mask.size() && mask.at(pos) == u'1';
    }
    return false;
}

// Works out the points in three steps: the money part by the method in jf_zt, then the fixed
// points of the goods, then the multiplier. The result can be negative for a return. Without a
// Member_JF row no points are given.
int GetBcjf(const PointsBasis& b, const MemberForPoints& m, const QList<PointsLine>& lines, const QDate& today)
{
    const tp::DataPacket s = workingDb().select(QStringLiteral("select * from Member_JF"));
    if (s.rowCount() == 0) return 0;
    auto money = [&](const char* n) { return s.value(0, QString::fromLatin1(n)).value<tp::Currency>(); };
    const bool tjsp = s.value(0, QStringLiteral("jf_tjsp")).toBool();
    // A line that has fixed points and a special price sits in both deductions, so it is added
    // back once. With 100 paid and such a line of 30, tjsp set gives 100-30-30+30=70, leaving the
    // line out once; without tjsp it is 100-30+30=100 and the line earns like ordinary goods.
    const tp::Currency a = b.paidLessPoints - b.specialGoods - (tjsp ? b.specialPrice : tp::Currency()) + b.specialGoodsAtSpecialPrice;
    qint64 p = 0;
    switch (int(s.value(0, QStringLiteral("jf_zt")).toLongLong())) {
    case 0: {
        const tp::Currency je = money("jf_je");
        // The zero test guards the division. The scale of the two raw values cancels out, leaving
        // the number of times je fits into the basis, each time worth jf_jf points.
        if (je != tp::Currency()) p = qint64(money("jf_jf").toDouble() * double(a.raw() / je.raw()));
        break;
    }
    case 1:
        // Fractions of a point are dropped: 250 at 3 per point gives 83.
        if (m.yuanPerPoint != tp::Currency()) p = a.raw() / m.yuanPerPoint.raw();
        break;
    case 2:
        // This method uses the line amounts and the rate of each category, not the basis a, so the
        // money paid with points is not deducted here. A category without a rate earns nothing.
        for (const PointsLine& l : lines) {
            if (l.fixedPoints || (tjsp && l.sptj)) continue;
            const tp::Currency rate = tp::Currency::fromDouble(
                workingDb().scalar(QStringLiteral("select jf from Part_Class where Child_Num=?"), {l.category}).toDouble());
            // Rounding down happens line by line: two lines of 15 at a rate of 10 give 1+1=2
            // points, not 3.
            if (rate != tp::Currency()) p += l.amount.raw() / rate.raw();
        }
        break;
    default: break;
    }
    bool doubled = bonusDay(s, today);
    if (!doubled && s.value(0, QStringLiteral("jf_Double_sr")).toBool()) {
        // birState decides in which form today's date is written; the stored birthday must have
        // that same form, as the two are compared as text.
        const QString md = m.birState == 1 ? Calendar::FormatDate(today, 1) : today.toString(QStringLiteral("MM-dd"));
        doubled = !m.birthday.isEmpty() && m.birthday == md;
    }
    // Added before the multiplier, so the fixed points of the goods are multiplied as well.
    p += b.fixedPoints;
    const qint64 times = s.value(0, QStringLiteral("jf_Double_sl")).toLongLong();
    // A multiplier of 0 counts as not set and leaves the points as they are instead of wiping them
    // out. A bonus day that is also the birthday multiplies once.
    if (doubled && times != 0) p *= times;
    return int(p);
}

// The questions and checks come first, before the wait cursor and the transaction, so a refused
// sale has written nothing. Errors inside the transaction are thrown, which skips the commit and
// ends in the message at the bottom.
bool SaveXS_Client(TForm1& form, const TJZ& jz)
{
    tp::ClientDataSet& ls = form.CDS_Ls;
    if (U_Public::P_MinimumPrice_TS) {
        const QString below = MinimumPrice(ls);
        if (!below.isEmpty() && !tp::Msg::Question(QStringLiteral("下列商品销售价低于最低售价，请确认是否继续过账？\r") + below)) return false;
    }
    // One copy of the lines serves both the serial check and the posting loop.
    const tp::DataPacket lines = ls.ToPacket();
    const QString dup = duplicateSerial(lines);
    if (!dup.isEmpty()) {
        tp::Msg::Info(QStringLiteral("下列串号重复输入：") + dup);
        return false;
    }
    TJZ r = jz;
    adjustCash(r);
    tp::BusyCursor busy;
    const LocalDb& db = workingDb();
    const QString now = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    const QString ware = form.AdvComboBox_ck->currentText();
    const QString mid = form.memberId();
    const QString mname = form.Edit_hymc->text();
    const QString handler = form.ComboBox_jbr->currentText();
    tp::keepPostingKey(form.saleKey);
    QString djid;
    try {
        LocalTransaction t(db);
        djid = GetXSid(QDate::currentDate());
        PointsBasis basis;
        QList<PointsLine> pointLines;
        auto col = [&](const char* n) { return lines.indexOf(QString::fromLatin1(n)); };
        for (int i = 0; i < lines.rowCount(); ++i) {
            auto v = [&](const char* n) { return lines.cell(i, col(n)); };
            const QString pid = v("P_id").toString();
            const double q = v("sl").toDouble();
            const tp::Currency dj = v("dj").value<tp::Currency>();
            const double rate = v("DZL").toDouble();
            const tp::Currency amount = v("zje").value<tp::Currency>();
            const QString ch = v("ch").toString().trimmed();
            tp::Currency cost;
            // Goods with kc_sp set move no stock. With before equal to q their KC_sl, the stock
            // after the line, is recorded as 0.
            double before = q;
            if (v("kc_sp").toLongLong() == 0) {
                const tp::DataPacket st = db.select(QStringLiteral("select Part_SL, Part_CB from Stock where P_ID=? and W_Name=?"), {pid, ware});
                // a goods without a stock row has none in the warehouse
                before = st.rowCount() ? st.cell(0, 0).toDouble() : 0;
                if (st.rowCount()) cost = st.cell(0, 1).value<tp::Currency>();
                // Fkc allows selling below zero. Each line reads the stock left by the lines
                // before it: with 5 in stock and two lines of 3 for the same goods, the first
                // leaves 2 and the second is refused, which abandons the whole sale.
                if (!U_Public::Fkc && before < q)
                    throw tp::Exception(QStringLiteral("[") + v("p_name").toString() + QStringLiteral("]库存数量小于销售数量。"));
                if (st.rowCount()) {
                    // Only the quantity changes; the cost is written back as it was read. A return
                    // has a negative q and so adds to the stock.
                    db.exec(QStringLiteral("update Stock set Part_SL=Part_SL-?, Part_CB=? where P_ID=? and W_Name=?"), {q, cost.toDouble(), pid, ware});
                } else {
                    // Without a stock row there is no recorded cost, so it is derived from the
                    // line: a dj of 20 with a DZL of 0.8 gives 16. The new row opens at -q, which
                    // is -3 for a sale of 3 and 2 for a return of 2.
                    cost = dj * rate;
                    db.exec(QStringLiteral("insert into Stock (P_ID, W_Name, Part_SL, Part_CB) values (?, ?, ?, ?)"), {pid, ware, -q, cost.toDouble()});
                }
            }
            const bool fixed = v("p_jf_zt").toBool();
            const bool special = v("sptj").toBool();
            // The quantity is cut to a whole number first, so 2.7 units at 10 points earn 20. A
            // return gives negative points.
            const qint64 fixedPts = qint64(v("p_jf").toLongLong() * qint64(q));
            if (fixed) { basis.fixedPoints += fixedPts; basis.specialGoods += amount; }
            if (special) basis.specialPrice += amount;
            // Undoes the fixed points for goods sold at a special price and notes the amount, so
            // that GetBcjf can correct its double deduction.
            if (fixed && special) { basis.specialGoodsAtSpecialPrice += amount; basis.fixedPoints -= fixedPts; }
            if (!ch.isEmpty()) {
                // For goods with a serial the cost of that very piece replaces the stock cost
                // found above. A return looks for the newest entry already marked as gone, a sale
                // for the oldest one still there.
                if (q < 0) {
                    const QVariant unitCost = db.scalar(QStringLiteral("select dj from StockChange where ch=? and T_SL=0 and zt in %1 order by Auto_ID desc").arg(kInStockKinds), {ch});
                    cost = tp::Currency::fromDouble(unitCost.toDouble());
                    // Puts just the newest matching entry back in stock; older entries of the same
                    // serial stay closed.
                    db.exec(QStringLiteral("update StockChange set T_SL=1 where Auto_ID=(select max(Auto_ID) from StockChange where ch=? and T_SL=0 and zt in %1)").arg(kInStockKinds), {ch});
                } else {
                    const QVariant unitCost = db.scalar(QStringLiteral("select dj from StockChange where ch=? and T_SL>0 and zt in %1 order by Auto_ID").arg(kInStockKinds), {ch});
                    cost = tp::Currency::fromDouble(unitCost.toDouble());
                    db.exec(QStringLiteral("update StockChange set T_SL=0 where ch=?"), {ch});
                }
            }
            const QString category = db.scalar(QStringLiteral("select P_Specifications from PartBasic where P_ID=?"), {pid}).toString();
            pointLines.append({category, amount, special, fixed});
            // Inserted after the serial update on purpose: the sale's update clears T_SL on each
            // row with this serial and would otherwise clear the new row too.
            db.exec(QStringLiteral("insert into StockChange (id, zt, ztsm, P_ID, dj, sl, cb, Date_Time, U_Name, W_Name, DW_Name, bz, Settlement, DW_ID, "
                                   "Personnel_Name, KC_sl, InvoiceNO, T_P_Unit, T_P_Tm, Useful_Life, T_SL, Unit_SL, Chain_ID, tcje, dzl, ch, ys, pz, sptj) "
                                   "values (?, 4, 'POS销售', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, '', ?, '', '', ?, ?, ?, 0, ?, ?, ?, ?, ?)"),
                    {djid, pid, dj.toDouble(), q, cost.toDouble(), now, U_Public::U_Name, ware, mname,
                     v("bz").toString() + u';' + v("spbz").toString(), r.Fkfs, mid, handler, before - q, v("T_P_Unit").toString(), q, q,
                     U_Public::Chain_ID, rate, ch, v("ys").toString(), v("pz").toString(), special});
        }
        // Stays 0 for a sale without a member, for which no points are worked out.
        int earned = 0;
        if (!mid.isEmpty()) {
            // The part paid with points earns no new ones: 100 received with 20 of it in points
            // leaves a basis of 80.
            basis.paidLessPoints = r.ssje - r.jf;
            MemberForPoints m;
            m.yuanPerPoint = form.jfje;
            const tp::DataPacket mb = db.select(QStringLiteral("select M_Birthday, BirState from Member where M_ID=?"), {mid});
            if (mb.rowCount()) { m.birthday = mb.cell(0, 0).toString(); m.birState = int(mb.cell(0, 1).toLongLong()); }
            earned = GetBcjf(basis, m, pointLines, QDate::currentDate());
        }
        // Multiplying before dividing by the scale keeps parts of a unit: 0.5 at an xfjf of 100
        // costs 50 points, where dividing first would give 0.
        const qint64 spent = (r.jf.raw() * xfjf) / tp::Currency::Scale;
        // dj_zt is written as 1, the value GetXSid filters on; with another value the next sale
        // would get the same number again. XS_CB starts at 0 and not null, because the update
        // below adds to it.
        db.exec(QStringLiteral("insert into PJ_CK (id, Date_Time, C_id, C_Name, W_Name, InvoiceNO, YS_je, SS_je, YH_je, Personnel_Name, bz, dj_zt, "
                               "Settlement, SS, sm, HK_Date_Time, YH, FK_Xj, FK_Czk, FK_Xyk, FK_Djq, U_Name, jf, XS_CB, POSXS_ZT, Chain_ID, FK_JF, "
                               "xf_jf, FK_Zfb, FK_Wx, FK_Qt1, FK_Qt2, ZfbWx_ID, Client_Key) "
                               "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'POS销售', 1, ?, ?, ?, '', ?, ?, ?, ?, ?, ?, ?, 0, 0, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                {djid, now, mid, form.Edit_hymc->text(), ware, form.Edit_lxdh->text().trimmed(), r.ysje.toDouble(), r.ssje.toDouble(),
                 r.yhje.toDouble(), handler, r.Fkfs, r.ssje.toDouble(), tenderText(r), r.yhje.toDouble(), r.xj.toDouble(), r.czk.toDouble(),
                 r.xyk.toDouble(), r.djq.toDouble(), U_Public::U_Name, earned, U_Public::Chain_ID, r.jf.toDouble(), spent, r.zfb.toDouble(),
                 r.wx.toDouble(), r.qt1.toDouble(), r.qt2.toDouble(), r.bz, form.saleKey});
        // Sums the lines just written: 2 pieces at a cost of 10 and one returned at 4 give
        // 20-4=16. coalesce keeps the total at 0 when the bill has no lines.
        db.exec(QStringLiteral("update PJ_CK set XS_CB=XS_CB+(select coalesce(sum(sl*cb),0) from StockChange where id=?) where id=?"), {djid, djid});
        if (!mid.isEmpty()) {
            // Earned and spent points are booked as one difference: 12 earned and 200 spent change
            // M_Integral by -188. Only the stored-value part lowers M_Money, while M_Consume grows
            // by the whole ssje.
            db.exec(QStringLiteral("update Member set M_Integral=M_Integral+?, M_Money=M_Money-?, M_Consume=M_Consume+? where M_ID=?"),
                    {qint64(earned) - spent, r.czk.toDouble(), r.ssje.toDouble(), mid});
            if (form.zdsj) {
                // Read after the update above, so this sale already counts towards the member's
                // level.
                const QVariant consume = db.scalar(QStringLiteral("select M_Consume from Member where M_ID=?"), {mid});
                if (consume.isValid()) {
                    // If several levels match, the lowest id wins; if none does, the member keeps
                    // his type.
                    const QVariant type = db.scalar(QStringLiteral("select M_T_Name from Member_Type where sx<? and ?<xx order by id limit 1"),
                                                    {consume.toDouble(), consume.toDouble()});
                    if (type.isValid()) db.exec(QStringLiteral("update Member set M_Type=? where M_ID=?"), {type.toString(), mid});
                }
            }
        }
        // The held sheet is removed in the same transaction, so it disappears only together with
        // the posted bill.
        if (!form.Temp_id.isEmpty()) db.exec(QStringLiteral("delete from TempSheet where id=?"), {form.Temp_id});
        t.commit();
    } catch (const tp::Exception& e) {
        // The wait cursor is taken off before the message box. The form keeps its lines and its
        // key for the next attempt.
        busy.restore();
        tp::Msg::Info(e.message(), QStringLiteral("保存失败"));
        return false;
    }
    // Called without a follow-up step, so a sale posted off-line sends no member SMS from here.
    afterPosting(form, r, djid);
    return true;
}

// In a network state that is neither Online nor Offline nothing is posted and no message appears;
// the caller just gets false.
bool postSale(TForm1& form, const TJZ& r)
{
    if (Net_zt == Online) return SaveXS(form, r);
    if (Net_zt == Offline) return SaveXS_Client(form, r);
    return false;
}

} // namespace pos
