// Stock postings: loss, gain, transfer, stocktaking.
#include "PostingFrame.h"
#include <QSqlQuery>

namespace srv {

using namespace ledger;

namespace {

// Stock documents have no party and no settlement; the header remark goes to InvoiceNO.
void takeHeader(Posting& p, const Row& h)
{
    p.dateTime = normaliseDate(h.text("rq"));
    p.user = h.text("U_name");
    p.handler = h.text("ygmc");
    p.invoiceNo = h.text("bz");
    p.chain = h.text("Chain_ID");
}

void saveKcBs(PostingScope& ps)
{
    Database& db = ps.db;
    const Row& h = ps.header;
    Posting p(db);
    std::vector<DocLine> lines = checkedLines(ps.call.packet("v1"), p.goods);
    requireLines(lines);
    requirePriceAndRate(lines, p.goods);
    const QString w = h.text("ckmc");
    requireWarehouse(db, w);
    takeHeader(p, h);
    p.id = ps.number(QStringLiteral("BS"));
    BulkBooking book(p);
    book.prepare(lines, w, true);
    for (const DocLine& l : lines) book.issue(l, MoveKind::Loss, w, 0);
    book.flush();
}

void saveKcBy(PostingScope& ps)
{
    Database& db = ps.db;
    const Row& h = ps.header;
    Posting p(db);
    std::vector<DocLine> lines = checkedLines(ps.call.packet("v1"), p.goods);
    requireLines(lines);
    requirePriceAndRate(lines, p.goods);
    const QString w = h.text("ckmc");
    requireWarehouse(db, w);
    takeHeader(p, h);
    p.id = ps.number(QStringLiteral("BY"));
    BulkBooking book(p);
    book.prepare(lines, w, false);
    for (const DocLine& l : lines) book.receive(l, MoveKind::Gain, w, l.dj, Arrival::New);
    book.flush();
}

// A transfer, also the approval of a waiting transfer named in old_id.
void saveKcDb(PostingScope& ps)
{
    Database& db = ps.db;
    const Row& h = ps.header;
    Posting p(db);
    std::vector<DocLine> lines = readLines(ps.call.packet("v1"));
    const QString from = h.text("ckmc"), to = h.text("ckmc1");
    if (from == to) refuse(QStringLiteral("发货仓库与收货仓库不能相同！"));
    for (const QString& w : {from, to}) requireWarehouse(db, w);
    requireLines(lines);
    requirePositive(lines, p.goods);
    requirePriceAndRate(lines, p.goods);
    requireDistinctSerials(lines);
    takeHeader(p, h);
    p.wNameKcdb = to;
    p.id = ps.number(QStringLiteral("DB"));
    ps.retire({MoveKind::WaitingTransfer}, {.rejectedToo = true});
    BulkBooking book(p);
    book.prepare(lines, from, true);
    book.prepare(lines, to, false);
    for (const DocLine& l : lines) {
        const Posting::Written out = book.issue(l, MoveKind::TransferOut, from, 0);
        // the receiving side takes the sender's average cost
        book.receive(l, MoveKind::TransferIn, to, out.cb, Arrival::Back);
    }
    book.flush();
}

// A stocktaking: the differences against the book quantities of the sheet as one loss and one
// gain document, and the history rows of the sheet under the stocktaking number. A sheet named in
// old_id (its "PD…" number) is posted once: its saved rows go and the sheet is recorded as retired,
// so a saved copy posted again would not book its differences twice. A sheet holds thousands of
// units, so its lines are booked set-wise.
void saveKcPd(PostingScope& ps)
{
    Database& db = ps.db;
    const Row& h = ps.header;
    const tp::DataPacket& lp = ps.call.packet("v1");
    const QString sheet = h.text("old_id");
    if (!sheet.isEmpty() && isRetired(db, sheet)) refuse(QStringLiteral("单据[%1]已经过账，不能重复过账！").arg(sheet));
    Posting p(db);
    takeHeader(p, h);
    p.invoiceNo = QStringLiteral("库存盘点");
    const QString w = h.text("ckmc");
    requireWarehouse(db, w);

    struct SheetLine {
        QString pid, ch;
        double book = 0, counted = 0;
        tp::Currency cost;
    };
    std::vector<SheetLine> sheetLines;
    sheetLines.reserve(size_t(lp.rowCount()));
    std::vector<DocLine> losses, gains;
    std::vector<DocLine> uncountedUnits;
    for (int r = 0; r < lp.rowCount(); ++r) {
        const Row x(lp, r);
        DocLine l;
        l.row = r;
        l.pid = x.text("P_ID");
        l.ch = x.text("ch");
        l.ys = x.text("ys");
        l.bz = x.text("bz");
        l.unit = x.text("dw");
        l.dj = x.money("kccb");
        l.dzl = 1;
        p.goods.get(l.pid);
        const double book = x.number("kcsl"), counted = x.number("pdsl");
        sheetLines.push_back({l.pid, l.ch, book, counted, l.dj});
        if (l.serial()) {
            if (counted == 0) {
                l.sl = 1;
                uncountedUnits.push_back(l);
            }
            continue;
        }
        const double d = counted - book;
        if (d < 0) {
            l.sl = -d;
            losses.push_back(l);
        } else if (d > 0) {
            l.sl = d;
            gains.push_back(l);
        }
    }
    // a unit not found is a loss while it is still here; a unit that left meanwhile is not. Units
    // and quantity lines keep their order on the sheet.
    if (!uncountedUnits.empty()) {
        QStringList chs;
        for (const DocLine& l : uncountedUnits) chs << l.ch;
        const QHash<QString, std::vector<Lot>> here = inStockLots(db, chs, w);
        std::vector<DocLine> all;
        all.reserve(losses.size() + uncountedUnits.size());
        auto q = losses.begin();
        for (const DocLine& u : uncountedUnits) {
            for (; q != losses.end() && q->row < u.row; ++q) all.push_back(*q);
            if (here.contains(u.ch)) all.push_back(u);
            // the history shows what was booked: a unit gone before the posting was no longer on the book
            else sheetLines[size_t(u.row)].book = 0;
        }
        all.insert(all.end(), q, losses.end());
        losses = std::move(all);
    }

    // never refused for stock: the count is what is there
    BulkBooking book(p);
    if (!losses.empty()) {
        p.id = ps.number(QStringLiteral("BS"));
        book.prepare(losses, w, true);
        for (const DocLine& l : losses) book.issue(l, {MoveKind::Loss, QStringLiteral("盘点报损")}, w, 0, ShortStock::Book);
    }
    if (!gains.empty()) {
        p.id = ps.number(QStringLiteral("BY"));
        book.prepare(gains, w, false);
        for (const DocLine& l : gains) {
            const StockLevel s = book.level(l.pid, w);
            book.receive(l, {MoveKind::Gain, QStringLiteral("盘点报溢")}, w, s.cost > tp::Currency() ? s.cost : l.dj, Arrival::Back);
        }
    }
    book.flush();

    const QString pd = ps.number(QStringLiteral("PD"));
    const QString t = clock::now();
    inBatches(db,
              QStringLiteral("insert into StockPD (PD_ID, PDZT, Date_Time, W_Name, U_Name, Personnel_Name, Chain_ID, P_ID, Part_SL, "
                             "Part_cb, pd_sl, zt, ch) values %1"),
              QStringLiteral("(?, 1, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1, ?)"), 11, sheetLines.size(), [&](size_t i, QVariantList& b) {
                  const SheetLine& x = sheetLines[i];
                  b << pd << t << w << p.user << p.handler << p.chain << x.pid << x.book << bindMoney(x.cost) << x.counted << x.ch;
              });
    if (!sheet.isEmpty()) {
        db.exec(QStringLiteral("delete from StockPD where PD_ID = ? and PDZT = 0"), {sheet});
        // kind 0: a stocktaking sheet is no TempSheet document
        db.exec(QStringLiteral("insert into TempSheet_Retired (id, zt, Gz_ID, Gz_Time) values (?, 0, ?, ?)"), {sheet, pd, t});
    }
}

} // namespace

void registerStockPostings(MethodRegistry& r)
{
    r.add("Save_KcBs", posting("v2", saveKcBs), Tx::Write);
    r.add("Save_KcBy", posting("v2", saveKcBy), Tx::Write);
    r.add("Save_KcDb", posting("v2", saveKcDb), Tx::Write);
    r.add("Save_KcPd", posting("v2", saveKcPd), Tx::Write);
}

} // namespace srv
