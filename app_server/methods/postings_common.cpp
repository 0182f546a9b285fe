#include "postings_common.h"
#include "PostingFrame.h"
#include "money_common.h"
#include <QSqlQuery>

namespace srv {

PartyHeader::PartyHeader(ledger::Posting& p, ledger::PostingScope& s, const QString& prefix, ledger::Side side)
    : m_p(p), m_s(s), m_side(side)
{
    const Row& h = s.header;
    const char* const warehouses[] = {"ckmc", "ckmc_s", "ckmc_t"};
    // the party, the settlement method as stored and the warehouses in one statement
    static const QString text = QStringLiteral("select (select count(*) from %1 where %2 = ?), (select Settlement from Settlement where Settlement = ?), "
                                               "(select count(*) from WareBasic where W_Name = ?), (select count(*) from WareBasic where W_Name = ?), "
                                               "(select count(*) from WareBasic where W_Name = ?)");
    static const QString sql[2] = {text.arg(QStringLiteral("ProvideBasic"), QStringLiteral("Provide_id")),
                                   text.arg(QStringLiteral("CustomerBasic"), QStringLiteral("C_ID"))};
    m_binds = {h.text("ghs_id"), h.text("fkfs")};
    for (const char* f : warehouses) m_binds << h.text(f);
    // the document's number goes with the checks, in one round trip; a refusal rolls it back. A
    // posting that locks its rows steps the shared counter with its changes instead, so that the
    // counter's row is held from there to the commit only (a temporary document retired takes its
    // number first).
    if (p.db.locksRows() && h.text("old_id").isEmpty())
        p.lateNumber = [&p, &s, prefix] {
            std::function<QString()> sent = ledger::nextNumberLater(p.db, prefix);
            return [&p, &s, sent = std::move(sent)] {
                s.adopt(sent());
                p.id = s.id();
            };
        };
    else m_number = ledger::nextNumberLater(p.db, prefix);
    m_checks = p.db.execLater(sql[side == ledger::Side::Customer ? 1 : 0], m_binds);
}

void PartyHeader::take()
{
    ledger::Posting& p = m_p;
    const Row& h = m_s.header;
    p.dwId = m_binds[0].toString();
    // every form of a party's document asks for the party before it posts
    ledger::requireParty(p.dwId, m_side);
    const QString fkfs = m_binds[1].toString();
    const char* const warehouses[] = {"ckmc", "ckmc_s", "ckmc_t"};
    const bool customer = m_side == ledger::Side::Customer;
    QSqlQuery q = m_checks();
    m_checks = {};
    q.next();
    if (!p.dwId.isEmpty() && !(q.value(0).toInt() > 0))
        refuse((customer ? QStringLiteral("客户[%1]不存在！") : QStringLiteral("供货商[%1]不存在！")).arg(p.dwId));
    // a name not stored exactly may still be a stored one cut short (mm::settlementName)
    const QVariant exact = q.value(1);
    p.settlement = fkfs.isEmpty() ? QString() : !exact.isNull() ? exact.toString() : mm::settlementName(p.db, fkfs);
    if (!fkfs.isEmpty() && p.settlement.isEmpty()) refuse(QStringLiteral("结算方式[%1]不存在！").arg(fkfs));
    // money paid through no method would be in no account
    if (fkfs.isEmpty() && !h.money("sfje").isZero()) refuse(QStringLiteral("请选择付款方式！"));
    for (int i = 0; i < 3; ++i) {
        const QString w = m_binds[2 + i].toString();
        // a warehouse field the header carries names one on file, also when it is left empty
        if ((!w.isEmpty() || h.has(warehouses[i])) && !(q.value(2 + i).toInt() > 0)) refuse(QStringLiteral("仓库[%1]不存在！").arg(w));
    }
    q.finish();
    p.dateTime = ledger::normaliseDate(h.text("rq"));
    ledger::requireDate(h.text("HK_Date_Time"), QStringLiteral("还款日期"), true);
    p.dwName = h.text("Ghs_Name");
    p.user = h.text("U_name");
    p.handler = h.text("ygmc");
    p.invoiceNo = h.text("InvoiceNO");
    p.chain = h.text("Chain_ID");
    if (m_number) {
        m_s.adopt(m_number());
        m_number = {};
        p.id = m_s.id();
    }
}

void takePartyHeader(ledger::Posting& p, ledger::PostingScope& s, const QString& prefix, ledger::Side side)
{
    PartyHeader(p, s, prefix, side).take();
}

ledger::PartyHead headOf(const ledger::Posting& p, const Row& h, ledger::Side side, ledger::HeadKind kind, const QString& sm)
{
    ledger::PartyHead s;
    s.side = side;
    s.id = p.id;
    s.djZt = kind;
    s.dateTime = p.dateTime;
    s.partyId = p.dwId;
    s.partyName = p.dwName;
    s.wName = h.text("ckmc");
    s.handler = p.handler;
    s.settlement = p.settlement;
    s.bz = h.text("bz");
    s.user = p.user;
    s.chain = p.chain;
    s.invoiceNo = p.invoiceNo;
    const tp::Currency due = h.money("yfje"), paid = h.money("sfje"), disc = h.money("yhje");
    // a return's figures are stored negative, against the document it returns
    const bool back = kind == ledger::HeadKind::Return;
    s.dueJe = back ? -due : due;
    s.paidJe = back ? -paid : paid;
    s.yhJe = back ? -disc : disc;
    s.paid = s.paidJe;
    s.yh = s.yhJe;
    if (side == ledger::Side::Customer) s.xsCb = p.xsCb;
    s.sm = sm;
    return s;
}

void ownAllocation(Database& db, const ledger::PartyHead& s)
{
    if (s.paidJe.isZero() && s.yhJe.isZero()) return;
    ledger::insertAllocation(db, s.side, s.id, s.id, s.dateTime, s.paidJe, s.yhJe, s.settlement, s.djZt);
}

} // namespace srv
