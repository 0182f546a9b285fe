// The terminal's sale (on-line, and the upload of sales made off-line): stock, serial units, the
// tender split, the member's points, stored value, spend total and type.
#include "protocol/InputLimits.h"
#include "protocol/Calendar.h"
#include "app_server/Call.h"
#include "PostingFrame.h"
#include "money_common.h"
#include "retail_repair.h"
#include <QDate>
#include <QSqlQuery>
#include <algorithm>
#include <cmath>

namespace srv {

namespace {

using namespace ledger;



// ---------------------------------------------------------------- points scheme

struct Scheme {
    int zt = -1;           // jf_zt: 0 per amount, 1 per member type, 2 per goods category
    tp::Currency je, jf;   // mode 0: points jf per je yuan
    bool tjsp = false;     // special-price lines earn no points
    int doubleZt = 0;      // 1 date range, 2 weekdays
    QString rq1, rq2, rq3;
    bool doubleSr = false; // the member's birthday is a bonus day
    int doubleSl = 0;      // the bonus multiplier
    qint64 jfxf = 0;       // points that pay one yuan
};

// Whole part of a / b (0 when b is 0), exact on four-decimal amounts.
qint64 wholeQuotient(tp::Currency a, tp::Currency b) { return b.isZero() ? 0 : a.raw() / b.raw(); }

struct Member {
    QString id, name, type, birthday;
    qint64 points = 0;
    tp::Currency money, consume;
    bool autoUpgrade = false;
    bool lunarBirthday = false;
    tp::Currency typeRate; // M_T_Jf of its type: yuan a point when points go by member type
};

// What the sale reads before its lines: the stock setting (Fkc), the points scheme, the settlement
// method as stored, whether the warehouse exists and the member. One statement: on a database
// server a round trip each would cost more than reading them.
struct SaleFrame {
    bool allowNegative = false;
    Scheme scheme;
    QString settlement; // the method of exactly that name, '' when none
    bool warehouseKnown = false;
    std::optional<Member> member;
};

// Sent now, read by the function given back (Database::execLater).
std::function<SaleFrame()> readFrameLater(Database& db, const QString& settlement, const QString& warehouse, const QString& memberId)
{
    std::function<QSqlQuery()> sent = db.execLater(
        QStringLiteral("select (select Fkc from Sys_Setup limit 1), (select Settlement from Settlement where Settlement = ?), "
                       "j.found, j.jf_zt, j.jf_je, j.jf_jf, j.jf_tjsp, j.jf_Double_zt, j.rq1, j.rq2, j.rq3, j.jf_Double_sr, "
                       "j.jf_Double_sl, j.jfxf, "
                       "m.M_ID, m.M_Name, m.M_Type, m.M_Birthday, m.M_Integral, m.M_Money, m.M_Consume, m.zdsj, m.BirState, t.M_T_Jf, "
                       "(select count(*) from WareBasic where W_Name = ?) "
                       "from (select 1 as one) o "
                       "left join (select 1 as found, jf_zt, jf_je, jf_jf, jf_tjsp, jf_Double_zt, rq1, rq2, rq3, jf_Double_sr, "
                       "jf_Double_sl, jfxf from Member_JF limit 1) j on 1 = 1 "
                       "left join Member m on m.M_ID = ? and m.M_ID <> '' "
                       "left join Member_Type t on t.M_T_Name = m.M_Type"),
        {settlement, warehouse, memberId});
    return [sent = std::move(sent)] {
        QSqlQuery q = sent();
        SaleFrame f;
        if (!q.next()) return f;
        f.allowNegative = q.value(0).toInt() != 0;
        f.settlement = q.value(1).toString();
        f.warehouseKnown = q.value(24).toInt() > 0;
        if (!q.value(2).isNull()) {
            Scheme& s = f.scheme;
            s.zt = q.value(3).toInt();
            s.je = moneyOf(q.value(4));
            s.jf = moneyOf(q.value(5));
            s.tjsp = q.value(6).toInt() != 0;
            s.doubleZt = q.value(7).toInt();
            s.rq1 = q.value(8).toString();
            s.rq2 = q.value(9).toString();
            s.rq3 = q.value(10).toString();
            s.doubleSr = q.value(11).toInt() != 0;
            s.doubleSl = q.value(12).toInt();
            s.jfxf = q.value(13).toLongLong();
        }
        if (!q.value(14).isNull()) {
            Member m;
            m.id = q.value(14).toString();
            m.name = q.value(15).toString();
            m.type = q.value(16).toString();
            m.birthday = q.value(17).toString();
            m.points = q.value(18).toLongLong();
            m.money = moneyOf(q.value(19));
            m.consume = moneyOf(q.value(20));
            m.autoUpgrade = q.value(21).toInt() != 0;
            m.lunarBirthday = q.value(22).toInt() == 1;
            m.typeRate = moneyOf(q.value(23));
            f.member = m;
        }
        return f;
    };
}

// The amounts of a sale that the points scheme looks at, gathered line by line.
struct PointsBase {
    double fixed = 0;              // Σ p_jf × q of special goods, less those also at a special price
    tp::Currency specialGoods;     // amount of special goods (fixed points instead of points by amount)
    tp::Currency specialPrice;     // amount of lines at a special price
    tp::Currency specialBoth;      // amount of special goods at a special price
    qint64 byCategory = 0;         // mode 2: Σ whole part of line amount ÷ the category's rate
};

void addLinePoints(PointsBase& b, const Scheme& s, const Goods& g, double q, tp::Currency amount, bool sptj)
{
    if (g.fixedPoints) {
        b.fixed += double(g.points) * q;
        b.specialGoods += amount;
    }
    if (sptj) b.specialPrice += amount;
    if (g.fixedPoints && sptj) {
        b.specialBoth += amount;
        b.fixed -= double(g.points) * q;
    }
    if (s.zt == 2 && !g.fixedPoints && !(sptj && s.tjsp)) b.byCategory += wholeQuotient(amount, g.categoryRate);
}

bool isBonusDay(const Scheme& s, const Member& m, const QDate& day)
{
    bool bonus = false;
    if (s.doubleZt == 1) {
        const QDate a = QDate::fromString(s.rq1.left(10), QStringLiteral("yyyy-MM-dd"));
        const QDate b = QDate::fromString(s.rq2.left(10), QStringLiteral("yyyy-MM-dd"));
        bonus = a.isValid() && b.isValid() && a <= day && day <= b;
    } else if (s.doubleZt == 2) {
        const int pos = day.dayOfWeek() % 7; // Sunday first
        bonus = pos < s.rq3.size() && s.rq3[pos] == u'1';
    }
    if (!bonus && s.doubleSr && !m.birthday.isEmpty())
        bonus = m.birthday == (m.lunarBirthday ? Calendar::FormatDate(day, 1) : day.toString(QStringLiteral("MM-dd")));
    return bonus;
}

// Points earned by a member's sale: `paid` is the amount paid less the points tender.
qint64 pointsEarned(const Scheme& s, const Member& m, const PointsBase& b, tp::Currency paid, const QDate& day)
{
    const tp::Currency base = paid - b.specialGoods - (s.tjsp ? b.specialPrice : tp::Currency()) + b.specialBoth;
    qint64 p = 0;
    if (s.zt == 0) {
        p = s.je.isZero() ? 0 : (s.jf.raw() * wholeQuotient(base, s.je)) / tp::Currency::Scale;
    } else if (s.zt == 1) {
        p = wholeQuotient(base, m.typeRate);
    } else if (s.zt == 2) {
        p = b.byCategory;
    }
    p += qint64(std::trunc(b.fixed));
    if (s.doubleSl != 0 && isBonusDay(s, m, day)) p *= s.doubleSl;
    return p;
}

// ---------------------------------------------------------------- the sale

// "POS销售:[现金:50;代金券:20;]": every money tender that is not 0, each closed by ";".
QString tenderText(const PartyHead& h)
{
    const std::pair<const char*, tp::Currency> tenders[] = {
        {"现金:", h.fkXj}, {"储值卡:", h.fkCzk}, {"信用卡:", h.fkXyk}, {"代金券:", h.fkDjq},
        {"支付宝:", h.fkZfb}, {"微信:", h.fkWx},   {"其它1:", h.fkQt1}, {"其它2:", h.fkQt2},
    };
    QString s = QStringLiteral("POS销售:[");
    for (const auto& [label, amount] : tenders)
        if (!amount.isZero()) s += QString::fromUtf8(label) + shortAmount(amount) + u';';
    return s + u']';
}

// The line kind ("销售", "退货", "赠送") and the movement row's remark: kind + ";" + the line's remark;
// an uploaded line already carries the row's remark and keeps it.
QString rowRemark(const Row& x)
{
    const QString kind = x.text("bz");
    if (kind.contains(u';')) return kind;
    return kind + u';' + x.text("spbz");
}

// A line taken back at the till: the unit (or quantity) re-enters stock at the cost it was sold at
// and the sale gets a kind-4 row with negative quantity, so the sales reports net it out.
void takeBack(Posting& p, const DocLine& l, Movement m, const QString& w)
{
    const Goods& g = p.goods.get(l.pid);
    const double q = -l.sl;
    m.sl = l.sl;
    m.tsl = 0;
    if (g.nonStock) {
        p.write(m, g);
        return;
    }
    if (l.serial()) {
        std::optional<Lot> sale = latestReturnableSale(p.db, l.ch);
        if (!sale || sale->pid != l.pid) refuse(QStringLiteral("串号[%1]不是已销售的商品[%2]，不能退货！").arg(l.ch, g.name));
        if (inStockLot(p.db, l.ch)) refuse(QStringLiteral("串号[%1]已经在库存中，不能退货！").arg(l.ch));
        QSqlQuery u = p.db.exec(QStringLiteral("update StockChange set T_SL = 0 where Auto_ID = ? and T_SL > 0"), {sale->autoId});
        if (u.numRowsAffected() != 1) refuse(QStringLiteral("串号[%1]已经退货，不能重复退货！").arg(l.ch));
        // the unit goes back onto the lot it left, in that lot's warehouse
        std::optional<Lot> lot = reviveLatestLot(p.db, l.ch, sale->autoId);
        if (!lot) refuse(QStringLiteral("串号[%1]没有可恢复的入库记录，不能退货！").arg(l.ch));
        m.wName = lot->wName;
        m.cb = sale->cb;
        m.kcSl = stockIn(p.db, l.pid, lot->wName, q, sale->cb);
    } else {
        const StockLevel s = stockLevel(p.db, l.pid, w);
        m.cb = s.exists ? s.cost : g.lastPurchasePrice;
        m.kcSl = stockIn(p.db, l.pid, w, q, m.cb);
        // no lot is written for the kind-4 row: the existing lots take the quantity back
        refillQuantityLots(p.db, l.pid, w, q, m.kcSl - q, m.kcSl);
    }
    p.write(m, g);
}

QString memberLabel(const Member& m) { return m.name.isEmpty() ? m.id : QStringLiteral("%1(%2)").arg(m.name, m.id); }

void saveHyXs(PostingScope& ps)
{
    Database& db = ps.db;
    const Row& h = ps.header;
    // the sale's number, the frame, the goods and what their lines take out of stock go with the
    // key's check, in one round trip; a refusal or a resent sale rolls the number back
    std::function<QString()> number = nextNumberLater(db, QStringLiteral("LS"));
    std::function<SaleFrame()> frameSent = readFrameLater(db, h.text("fkfs"), h.text("ckmc"), h.text("ghs_id"));
    std::optional<SaleFrame> frameRead;
    const auto frameOf = [&]() -> const SaleFrame& {
        if (!frameRead) frameRead = std::exchange(frameSent, {})();
        return *frameRead;
    };
    Posting p(db, [&] { return frameOf().allowNegative; });
    const tp::DataPacket& linePacket = ps.call.packet("v1");
    std::vector<DocLine> lines = readLines(linePacket);
    for (DocLine& l : lines)
        if (l.serial()) l.sl = l.sl < 0 ? -1 : 1; // a serial line is one unit, sold or taken back
    const QString w = h.text("ckmc");
    // a line taken back changes the stock the lines after it meet: such a sale books in its turns
    const bool takesBack = std::any_of(lines.begin(), lines.end(), [](const DocLine& l) { return l.sl < 0; });
    BulkBooking book(p);
    if (!takesBack) {
        book.ask(lines, w, true);
    } else {
        QStringList pids;
        for (const DocLine& l : lines) pids << l.pid;
        p.goods.prefetchLater(pids);
    }
    if (ps.resent()) return;
    const SaleFrame& frame = frameOf();
    requireLines(lines);
    requireDistinctSerials(lines);
    for (const DocLine& l : lines)
        if (l.sl == 0) refuse(QStringLiteral("商品[%1]的数量不能为0！").arg(p.goods.get(l.pid).name));
    // a gift line is given away at rate 0; every other line needs a rate above 0
    for (const DocLine& l : lines)
        if (!(l.dzl > 0 || (l.dzl == 0 && l.bz.section(u';', 0, 0) == QStringLiteral("赠送"))))
            refuse(QStringLiteral("商品[%1]的折扣率必须大于0！").arg(p.goods.get(l.pid).name));
    requirePriceAndRate(lines, p.goods);

    const std::optional<Member>& member = frame.member;
    const tp::Currency xj = h.money("xj"), czk = h.money("czk"), xyk = h.money("xyk"), djq = h.money("djq"),
                       jfPaid = h.money("jf"), zfb = h.money("zfb"), wx = h.money("wx"), qt1 = h.money("qt1"),
                       qt2 = h.money("qt2");
    if (!member && (!czk.isZero() || !jfPaid.isZero())) refuse(QStringLiteral("非会员不能使用储值卡或积分付款！"));
    // each tender goes the way of the sale: paid on a sale, paid back on a return; one against
    // the other would turn stored value or points into cash
    const tp::Currency paid = h.money("sfje");
    const std::pair<const tp::Currency&, const char*> tenders[] = {{xj, "现金"}, {czk, "储值卡"}, {xyk, "信用卡"}, {djq, "代金券"}, {jfPaid, "积分"},
                                                                {zfb, "支付宝"}, {wx, "微信"}, {qt1, "扫码支付"}, {qt2, "其它"}};
    for (const auto& [t, name] : tenders) {
        if (!tp::entryFits(t)) refuse(QStringLiteral("%1付款金额过大，请重新输入！").arg(QString::fromUtf8(name)));
        if (paid >= tp::Currency() ? t < tp::Currency() : t > tp::Currency())
            refuse(QStringLiteral("%1付款%2元与实收金额%3元正负相反，不能保存！").arg(QString::fromUtf8(name), t.toString(2), paid.toString(2)));
    }
    // every tender is booked somewhere: together they are the amount paid, or money goes missing
    const tp::Currency tendered = xj + czk + xyk + djq + jfPaid + zfb + wx + qt1 + qt2;
    if (tendered != h.money("sfje"))
        refuse(QStringLiteral("付款方式合计%1元与实收金额%2元不符！").arg(tendered.toString(2), h.money("sfje").toString(2)));
    const Scheme& scheme = frame.scheme;
    // points pay only while the scheme gives them a value; otherwise the tender would cost nothing
    if (!jfPaid.isZero() && scheme.jfxf == 0) refuse(QStringLiteral("积分消费功能没有启用，不能使用积分付款！"));

    QString settlement = h.text("fkfs");
    if (!frame.settlement.isEmpty()) settlement = frame.settlement;
    else if (const QString known = mm::settlementName(db, settlement); !known.isEmpty()) settlement = known;
    // money booked to a method or a warehouse that does not exist would land nowhere
    else if (!settlement.isEmpty()) refuse(QStringLiteral("结算方式[%1]不存在！").arg(settlement));
    if (!frame.warehouseKnown) refuse(QStringLiteral("仓库[%1]不存在！").arg(h.text("ckmc")));
    p.dateTime = normaliseDate(h.text("rq"));
    p.dwId = member ? member->id : QString();
    p.dwName = h.text("ghs_Name");
    p.user = h.text("U_name");
    p.handler = h.text("ygmc");
    p.settlement = settlement;
    p.invoiceNo = h.text("InvoiceNO");
    p.chain = h.text("Chain_ID");
    ps.adopt(number());
    p.id = ps.id();
    // the recalled held sale's rows go; a second posting of it is refused
    ps.retire({tp::MoveKind::HeldSale}, {.deleteRows = true});

    PointsBase points;
    // sold lines (gift lines too, with their rate 0) go out of stock together, returnable by their
    // quantity; a line taken back in between is booked in its turn
    std::vector<DocLine> selling;
    std::vector<double> sellingQty;
    const RowKind sale{tp::MoveKind::Sale, QStringLiteral("POS销售")};
    const auto sell = [&] {
        if (selling.empty()) return;
        if (takesBack) {
            p.issueAll(selling, sale, w, sellingQty);
        } else {
            // the changes go together, their answers read before the commit
            for (size_t i = 0; i < selling.size(); ++i) book.issue(selling[i], sale, w, sellingQty[i]);
            book.send();
        }
        selling.clear();
        sellingQty.clear();
    };
    for (const DocLine& l : lines) {
        const Row x(linePacket, l.row);
        const bool sptj = x.flag("sptj");
        DocLine line = l;
        line.bz = rowRemark(x);
        line.sptj = sptj;
        if (l.sl < 0) {
            sell();
            takeBack(p, line, p.rowFor(line, sale, w), w);
        } else {
            selling.push_back(line);
            sellingQty.push_back(l.sl);
        }
        const tp::Currency amount = x.isNull("zje") ? (l.dj * l.dzl) * l.sl : x.money("zje");
        // an unknown goods is refused where its line is booked, in line order
        if (const Goods* g = p.goods.find(l.pid)) addLinePoints(points, scheme, *g, l.sl, amount, sptj);
    }
    sell();

    PartyHead s;
    s.side = Side::Customer;
    s.id = p.id;
    s.djZt = ledger::HeadKind::Sheet;
    s.dateTime = p.dateTime;
    s.partyId = p.dwId;
    s.partyName = p.dwName;
    s.wName = w;
    s.handler = p.handler;
    s.settlement = settlement;
    s.bz = QStringLiteral("POS销售");
    s.user = p.user;
    s.chain = p.chain;
    s.invoiceNo = p.invoiceNo;
    s.dueJe = h.money("yfje");
    s.paidJe = h.money("sfje");
    s.yhJe = h.money("yh");
    s.yh = s.yhJe;
    // stored value and points entered the account at the top-up: only money tenders move it now
    s.paid = xj + xyk + djq + zfb + wx + qt1 + qt2;
    s.xsCb = p.xsCb;
    s.fkXj = xj;
    s.fkCzk = czk;
    s.fkXyk = xyk;
    s.fkDjq = djq;
    s.fkJf = jfPaid;
    s.fkZfb = zfb;
    s.fkWx = wx;
    s.fkQt1 = qt1;
    s.fkQt2 = qt2;
    s.zfbWxId = h.text("ZfbWx_ID");
    s.sm = tenderText(s);

    if (member) {
        // the day of the sale decides bonus days and birthdays, also when it is uploaded later
        QDate day = QDate::fromString(p.dateTime.left(10), QStringLiteral("yyyy-MM-dd"));
        if (!day.isValid()) day = QDate::currentDate();
        s.jf = pointsEarned(scheme, *member, points, s.paidJe - jfPaid, day);
        s.xfJf = (jfPaid.raw() * scheme.jfxf) / tp::Currency::Scale;
        // two tills spending one card: the balance the server holds decides
        if (member->money - czk < tp::Currency())
            refuse(QStringLiteral("会员卡内余额不足！会员[%1]卡内余额：%2元，本单储值卡付款：%3元。")
                       .arg(memberLabel(*member), member->money.toString(2), czk.toString(2)));
        const qint64 taken = std::max(s.xfJf, s.xfJf - s.jf);
        if (member->points - taken < 0)
            refuse(QStringLiteral("会员积分不足！会员[%1]当前积分：%2，本单扣减积分：%3。").arg(memberLabel(*member)).arg(member->points).arg(taken));
    }
    insertHead(db, s);

    if (member) {
        const tp::Currency consume = member->consume + s.paidJe;
        // the points and the card money move with the head (the cache triggers)
        if (member->autoUpgrade) {
            // the first type whose band holds the new spend total strictly; none: the type stays
            db.exec(QStringLiteral("update Member set M_Consume = ?, End_Rq = ?, M_Type = coalesce((select M_T_Name from Member_Type "
                                   "where sx < ? and ? < xx order by id limit 1), M_Type) where M_ID = ?"),
                    {bindMoney(consume), p.dateTime, bindMoney(consume), bindMoney(consume), member->id});
        } else {
            db.exec(QStringLiteral("update Member set M_Consume = ?, End_Rq = ? where M_ID = ?"),
                    {bindMoney(consume), p.dateTime, member->id});
        }
    }
}

} // namespace

void registerRetailSaleMethods(MethodRegistry& r) { r.add("Save_HyXs", posting("v2", saveHyXs, Answer::Number, Reads::Ahead), Tx::Write); }

} // namespace srv
