#include "PostingFrame.h"
#include "protocol/Exception.h"
#include "protocol/LineRules.h"
#include <cmath>

namespace srv::ledger {

namespace {

void prefetchGoods(const std::vector<DocLine>& lines, GoodsCache& goods)
{
    QStringList pids;
    for (const DocLine& l : lines) pids << l.pid;
    goods.prefetch(pids);
}

// The check of a posting key, behind the key's lock where the posting locks its rows: the same
// document sent twice at once is posted once, the second answered with its number.
std::function<QString()> keyCheck(Database& db, const QString& key)
{
    if (!key.isEmpty()) db.lockLater(QStringLiteral("key:") + key);
    return postedNumberLater(db, key);
}

} // namespace

std::vector<DocLine> checkedLines(const tp::DataPacket& p, GoodsCache& goods)
{
    std::vector<DocLine> lines = readLines(p);
    prefetchGoods(lines, goods);
    checkLines(lines, goods);
    return lines;
}

void checkLines(const std::vector<DocLine>& lines, GoodsCache& goods)
{
    requirePositive(lines, goods);
    requireDistinctSerials(lines);
}

std::vector<DocLine> readLines(const tp::DataPacket& p)
{
    std::vector<DocLine> out;
    out.reserve(size_t(p.rowCount()));
    // each field looked up once for all the rows
    const auto f = [&](const char* name) { return cells::field(p, name); };
    const cells::Field pid = f("P_ID"), ch = f("ch"), ys = f("ys"), pz = f("pz"), bz = f("bz"), dj = f("dj"), sl = f("sl"),
                       dzl = f("dzl"), bh = f("bh"), name = f("P_Name");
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
        if (!tp::quantityKept(l.sl)) refuse(tp::quantityDecimalsRefusal(x.isNull(name) || x.text(name).isEmpty() ? l.pid : x.text(name)), 1);
        l.dzl = x.isNull(dzl) ? 1.0 : x.number(dzl, 1.0);
        l.bh = x.integer(bh);
        // a line with a serial number is one unit (the line dialog fixes its quantity at 1)
        if (l.serial() && l.sl > 0 && l.sl != 1) refuse(QStringLiteral("串号[%1]的数量只能为1！").arg(l.ch), 1);
        out.push_back(std::move(l));
    }
    return out;
}

Row headerRow(const tp::DataPacket& p)
{
    if (p.rowCount() < 1) refuse(QStringLiteral("单据数据不完整！"));
    return Row(p, 0);
}

Row singleHeaderRow(const tp::DataPacket& p)
{
    if (p.rowCount() > 1) refuse(QStringLiteral("单据表头只能有一行！"));
    return headerRow(p);
}

double checkedLineAmounts(const tp::DataPacket& p, const std::vector<DocLine>& lines, GoodsCache& goods)
{
    const cells::Field zje = cells::field(p, "zje");
    double sum = 0;
    for (const DocLine& l : lines) {
        const double product = l.dj.toDouble() * l.sl * l.dzl;
        const Row x(p, l.row);
        if (x.isNull(zje)) {
            sum += product;
            continue;
        }
        const double amount = x.number(zje);
        // half a unit of the fourth decimal for the rounding, and the product's own binary error
        if (!(std::fabs(amount - product) <= 0.00005 + 1e-12 * std::fabs(product) + 1e-9))
            refuse(QStringLiteral("商品[%1]的金额%2与单价×数量×折扣率%3不符！")
                       .arg(goods.get(l.pid).name, QString::number(amount, 'f', 4), QString::number(product, 'f', 4)));
        sum += amount;
    }
    return sum;
}

double checkedAmounts(const tp::DataPacket& p, const std::vector<DocLine>& lines, GoodsCache& goods)
{
    requireLines(lines);
    requirePriceAndRate(lines, goods);
    return checkedLineAmounts(p, lines, goods);
}

void requireDue(const Row& header, double lineSum, const char* field)
{
    const double due = header.number(field);
    // the forms round the footer sum to four decimals (the exchange each of its two totals)
    if (!(std::fabs(due - lineSum) <= 0.0001 + 1e-12 * std::fabs(lineSum) + 1e-9))
        refuse(QStringLiteral("应收金额%1元与商品金额合计%2元不符！").arg(QString::number(due, 'f', 2), QString::number(lineSum, 'f', 2)));
}

void requireNoNegativeArrears(const Row& h)
{
    if (h.money("yfje") - h.money("sfje") - h.money("yhje") - h.money("yfk") < tp::Currency())
        refuse(QStringLiteral("欠款金额不能为负数，请调整后再保存！"));
}

tp::Value posted(Call& c, const QString& djid)
{
    c.set("djid", djid);
    c.setMessage(QString());
    return qint32(0);
}

PostingScope::PostingScope(Call& c, const tp::DataPacket& headerPacket)
    : call(c), db(c.db()), header(singleHeaderRow(headerPacket)), m_postedBefore(keyCheck(db, header.text("Client_Key")))
{
}

bool PostingScope::resent()
{
    if (m_postedBefore) m_first = std::exchange(m_postedBefore, {})();
    return !m_first.isEmpty();
}

QString PostingScope::number(const QString& prefix)
{
    m_id = nextNumber(db, prefix);
    return m_id;
}

bool PostingScope::retire(const std::vector<tp::MoveKind>& kinds, Retirement how)
{
    return retireTemp(db, header.text("old_id"), kinds, m_id, how);
}

tp::Value runPosting(Call& c, const char* headerArg, const PostingBody& body, Answer answer, Reads reads)
{
    return runPosting(c, c.packet(headerArg), body, answer, reads);
}

tp::Value runPosting(Call& c, const tp::DataPacket& headerPacket, const PostingBody& body, Answer answer, Reads reads)
{
    PostingScope s(c, headerPacket);
    const QString key = s.header.text("Client_Key");
    // a document sent again (a lost answer, a repeated upload) answers the number it was posted under
    const auto answerFirst = [&] {
        // what a body sent ahead goes: nothing of a resent document is kept
        if (reads == Reads::Ahead) s.db.rollback();
        if (c.has("djid")) c.set("djid", s.firstNumber());
        c.setMessage(QString());
        return tp::Value(qint32(0));
    };
    if (reads == Reads::AfterKey && s.resent()) return answerFirst();
    body(s);
    if (!s.keyRead()) throw tp::Exception(QStringLiteral("posting %1 did not ask for its key").arg(QLatin1String(c.def().name)));
    if (s.resent()) return answerFirst();
    if (s.id().isEmpty()) throw tp::Exception(QStringLiteral("posting %1 took no number").arg(QLatin1String(c.def().name)));
    recordPostingKey(s.db, key, s.id());
    if (answer == Answer::Number) return posted(c, s.id());
    c.setMessage(QString());
    return qint32(0);
}

Handler posting(const char* headerArg, PostingBody body, Answer answer, Reads reads)
{
    return [headerArg, body = std::move(body), answer, reads](Call& c) { return runPosting(c, headerArg, body, answer, reads); };
}

} // namespace srv::ledger
