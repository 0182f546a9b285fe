#include "Posting.h"
#include "BulkBooking.h"
#include "PostingChecks.h"
#include "protocol/Exception.h"
#include <QSet>

namespace srv::ledger {

namespace {


void prefetchGoods(const std::vector<DocLine>& lines, GoodsCache& goods)
{
    QStringList pids;
    for (const DocLine& l : lines) pids << l.pid;
    goods.prefetch(pids);
}

} // namespace

std::vector<DocLine> checkedLines(const tp::DataPacket& p, GoodsCache& goods)
{
    std::vector<DocLine> lines = readLines(p);
    prefetchGoods(lines, goods);
    requirePositive(lines, goods);
    requireDistinctSerials(lines);
    return lines;
}

std::vector<DocLine> readLines(const tp::DataPacket& p)
{
    std::vector<DocLine> out;
    out.reserve(size_t(p.rowCount()));
    // each field looked up once for all the rows
    const auto f = [&](const char* name) { return cells::field(p, name); };
    const cells::Field pid = f("P_ID"), ch = f("ch"), ys = f("ys"), pz = f("pz"), bz = f("bz"), dj = f("dj"), sl = f("sl"),
                       dzl = f("dzl"), bh = f("bh");
    const cells::Field tUnit = f("T_P_Unit");
    const cells::Field unit = tUnit.col >= 0 ? tUnit : f("P_Unit");
    for (int r = 0; r < p.rowCount(); ++r) {
        const Row x(p, r);
        DocLine l;
        l.row = r;
        l.pid = x.text(pid);
        l.ch = x.text(ch);
        l.ys = x.text(ys);
        l.pz = x.text(pz);
        l.bz = x.text(bz);
        l.unit = x.text(unit);
        l.dj = x.money(dj);
        l.sl = x.number(sl);
        l.dzl = x.isNull(dzl) ? 1.0 : x.number(dzl, 1.0);
        l.bh = x.integer(bh);
        // a line with a serial number is one unit
        if (l.serial() && l.sl > 0) l.sl = 1;
        out.push_back(std::move(l));
    }
    return out;
}

void requirePositive(const std::vector<DocLine>& lines, GoodsCache& goods)
{
    for (const DocLine& l : lines) {
        const Goods& g = goods.get(l.pid);
        if (!(l.sl > 0)) refuse(QStringLiteral("商品[%1]的数量必须大于0！").arg(g.name));
    }
    requireRates(lines, goods);
}

void requireRates(const std::vector<DocLine>& lines, GoodsCache& goods)
{
    for (const DocLine& l : lines)
        if (!(l.dzl > 0)) refuse(QStringLiteral("商品[%1]的折扣率必须大于0！").arg(goods.get(l.pid).name));
}

void requireDistinctSerials(const std::vector<DocLine>& lines)
{
    QSet<QString> seen;
    for (const DocLine& l : lines) {
        if (!l.serial()) continue;
        if (seen.contains(l.ch)) refuse(QStringLiteral("下列串号重复输入：%1").arg(l.ch));
        seen.insert(l.ch);
    }
}

Posting::Posting(Database& d) : Posting(d, negativeStockAllowed(d)) {}
Posting::Posting(Database& d, bool negativeAllowed) : db(d), goods(d), allowNegative(negativeAllowed) {}

Movement Posting::rowFor(const DocLine& l, int zt, const QString& ztsm, const QString& w) const
{
    Movement m;
    m.id = id;
    m.zt = zt;
    m.ztsm = ztsm;
    m.pid = l.pid;
    m.dj = l.dj;
    m.dzl = l.dzl;
    m.ch = l.ch;
    m.ys = l.ys;
    m.pz = l.pz;
    m.bz = l.bz;
    m.wName = w;
    m.wNameKcdb = wNameKcdb;
    m.dwId = dwId;
    m.dwName = dwName;
    m.dateTime = dateTime;
    m.user = user;
    m.handler = handler;
    m.settlement = settlement;
    m.invoiceNo = invoiceNo;
    m.chain = chain;
    m.unit = l.unit;
    m.sptj = l.sptj;
    return m;
}

qint64 Posting::write(Movement m, const Goods& g)
{
    if (m.unit.isEmpty()) m.unit = g.unit;
    m.barcode = g.barcode;
    if (m.zt == 4 || m.zt == 5) {
        m.tcje = commission(g, m.sl, m.dj, m.dzl, m.cb);
        xsCb += m.cb * m.sl;
        if (!g.nonStock) addSold(db, m.pid, m.wName, m.sl);
    }
    return insertMovement(db, m);
}

Posting::Written Posting::issue(const DocLine& l, int zt, const QString& ztsm, const QString& w, double tsl, bool guard)
{
    const Goods& g = goods.get(l.pid);
    Movement m = rowFor(l, zt, ztsm, w);
    m.sl = zt == 4 ? l.sl : -l.sl;
    m.tsl = tsl;
    if (!g.nonStock) {
        IssueResult r;
        if (l.serial()) {
            takeSerialLot(db, l.ch, w, l.pid);
            r = stockOut(db, g, w, l.sl, false, true);
        } else {
            r = stockOut(db, g, w, l.sl, guard, allowNegative);
            consumeQuantityLots(db, l.pid, w, l.sl);
        }
        m.cb = r.cost;
        m.kcSl = r.after;
    }
    Written out;
    out.cb = m.cb;
    out.kcSl = m.kcSl;
    out.autoId = write(m, g);
    return out;
}

std::vector<Posting::Written> Posting::issueAll(const std::vector<DocLine>& lines, int zt, const QString& ztsm, const QString& w,
                                                const std::vector<double>& tsl, bool guard)
{
    BulkBooking book(*this);
    book.prepare(lines, w, true);
    std::vector<Written> out;
    out.reserve(lines.size());
    for (size_t i = 0; i < lines.size(); ++i) out.push_back(book.issue(lines[i], zt, ztsm, w, tsl[i], guard));
    const std::vector<qint64> ids = book.flush();
    for (size_t i = 0; i < out.size(); ++i) out[i].autoId = ids[i];
    return out;
}

Posting::Written Posting::receive(const DocLine& l, int zt, const QString& ztsm, const QString& w, tp::Currency c, bool newUnit)
{
    const Goods& g = goods.get(l.pid);
    Movement m = rowFor(l, zt, ztsm, w);
    m.sl = zt == 5 ? -l.sl : l.sl;
    if (!g.nonStock) {
        if (l.serial()) {
            if (inStockLot(db, l.ch) || (newUnit && onLoan(db, l.ch)))
                refuse(QStringLiteral("串号[%1]已经在库存中，不能重复入库！").arg(l.ch));
            if (newUnit) closeReturnableSales(db, l.ch);
        }
        const double after = stockIn(db, l.pid, w, l.sl, c, &m.preCb);
        m.cb = c;
        m.kcSl = after;
        m.tsl = newLotQty(l.serial(), l.sl, after);
    }
    Written out;
    out.cb = m.cb;
    out.kcSl = m.kcSl;
    out.autoId = write(m, g);
    return out;
}

tp::Value posted(Call& c, const QString& djid)
{
    c.set("djid", djid);
    c.setMessage(QString());
    return qint32(0);
}

PostingScope::PostingScope(Call& c, const tp::DataPacket& headerPacket) : call(c), db(c.db()), header(singleHeaderRow(headerPacket)) {}

QString PostingScope::number(const QString& prefix)
{
    m_id = nextNumber(db, prefix);
    return m_id;
}

bool PostingScope::retire(const std::vector<int>& kinds, bool rejectedToo, bool deleteRows)
{
    return retireTemp(db, header.text("old_id"), kinds, m_id, rejectedToo, deleteRows);
}

tp::Value runPosting(Call& c, const char* headerArg, const PostingBody& body, Answer answer)
{
    PostingScope s(c, c.packet(headerArg));
    const QString key = s.header.text("Client_Key");
    // a document sent again (a lost answer, a repeated upload) answers the number it was posted under
    if (const QString first = postedNumber(s.db, key); !first.isEmpty()) {
        if (c.has("djid")) c.set("djid", first);
        c.setMessage(QString());
        return qint32(0);
    }
    body(s);
    if (s.id().isEmpty()) throw tp::Exception(QStringLiteral("posting %1 took no number").arg(QLatin1String(c.def().name)));
    recordPostingKey(s.db, key, s.id());
    if (answer == Answer::Number) return posted(c, s.id());
    c.setMessage(QString());
    return qint32(0);
}

Handler posting(const char* headerArg, PostingBody body, Answer answer)
{
    return [headerArg, body = std::move(body), answer](Call& c) { return runPosting(c, headerArg, body, answer); };
}

} // namespace srv::ledger
