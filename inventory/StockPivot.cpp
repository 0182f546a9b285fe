#include "StockPivot.h"

#include "client_shell/widgets/DBGridEh.h"
#include "client_shell/U_Public_Session.h"
#include "server_access/ClientDataSet.h"
#include "protocol/DataPacket.h"
#include "protocol/Rights.h"

#include <array>
#include <bit>
#include <cstring>
#include <vector>

namespace StockPivot {

namespace {

const char* const kSuffix[] = {"_sl", "_cb", "_cbzj", "_xsj", "_xszj"};
constexpr int kFigures = 5;
constexpr int kGoodsFields = 3; // P_ID, P_Name, P_Unit

QString field(int position, int figure) { return QStringLiteral("F_%1%2").arg(position).arg(QLatin1String(kSuffix[figure])); }

} // namespace

void createDataSet(tp::ClientDataSet& ds, int positions)
{
    ds.Close();
    ds.clearFieldDefs();
    ds.addFieldDef(QStringLiteral("P_ID"), tp::FieldType::String, 50);
    ds.addFieldDef(QStringLiteral("P_Name"), tp::FieldType::String, 200);
    ds.addFieldDef(QStringLiteral("P_Unit"), tp::FieldType::String, 20);
    for (const char* f : {"sl", "cbzj", "xszj"}) ds.addFieldDef(QString::fromLatin1(f), tp::FieldType::Float);
    for (int i = 1; i <= positions; ++i)
        for (int k = 0; k < kFigures; ++k) ds.addFieldDef(field(i, k), tp::FieldType::Float);
    ds.CreateDataSet();
}

bool costsShown()
{
    return tp::Rights::isAdmin(U_Public::U_Name) || U_Public::Qx[4].mid(14, 1) == QLatin1String("1");
}

void buildColumns(DBGridEh& grid, const QStringList& warehouses, int chosen, bool costs)
{
    QList<GridColumn> columns{
        {QStringLiteral("P_ID"), QStringLiteral("商品信息|商品编码"), 80, FooterValueType::StaticText, QStringLiteral("记录数：")},
        {QStringLiteral("P_Name"), QStringLiteral("商品信息|商品名称"), 140, FooterValueType::Count, {}},
        {QStringLiteral("P_Unit"), QStringLiteral("商品信息|单位"), 80, FooterValueType::None, {}},
    };
    auto add = [&columns](const QString& f, const QString& title, ColumnKind kind) {
        columns.append({f, title, 60, FooterValueType::Sum, {}, kind});
    };
    const ColumnKind money = ColumnKind::Money, quantity = ColumnKind::Plain;
    for (int i = 1; i <= warehouses.size(); ++i) {
        if (chosen != 0 && chosen != i) continue;
        const QString w = warehouses.at(i - 1) + QLatin1Char('|');
        add(field(i, 0), w + QStringLiteral("数量"), quantity);
        if (costs) {
            add(field(i, 1), w + QStringLiteral("成本价"), money);
            add(field(i, 2), w + QStringLiteral("成本总额"), money);
        }
        add(field(i, 3), w + QStringLiteral("销售价"), money);
        add(field(i, 4), w + QStringLiteral("销售总值"), money);
    }
    add(QStringLiteral("sl"), QStringLiteral("合计|总数量"), quantity);
    if (costs) add(QStringLiteral("cbzj"), QStringLiteral("合计|成本总额"), money);
    add(QStringLiteral("xszj"), QStringLiteral("合计|销售总值"), money);
    grid.setColumns(columns); // laid out once
    grid.setFrozenCols(kGoodsFields);
}

QString statement(const QString& warehouseCondition, const QString& textCondition)
{
    return QStringLiteral("select a.p_id, b.p_name, b.P_Unit, a.part_cb, a.part_sl, b.P_RetailPrice, a.w_name "
                          "from Stock a join PartBasic b on a.p_id = b.P_ID where 1=1") +
           warehouseCondition + textCondition + QStringLiteral(" order by a.p_id");
}

void show(DBGridEh& grid, tp::ClientDataSet& pivot, tp::ClientDataSet& rows, const QStringList& warehouses, int chosen, bool costs)
{
    // the answer replaces every line: the pivot is not emptied first, which would lay the grid out
    // once more for nothing
    buildColumns(grid, warehouses, chosen, costs);
    fill(pivot, rows.Active() ? rows.ToPacket() : tp::DataPacket(), warehouses);
}

namespace {

// A text of the answer as UTF-8 (empty for null), whatever the column's type.
QByteArray textOf(const tp::PacketColumn& c, int r)
{
    if (c.isNull(r)) return {};
    return tp::isTextField(c.type()) ? c.bytes(r).toByteArray() : c.value(r).toString().toUtf8();
}

// Texts to numbers, found for every row of an answer over the answer's own bytes: an open table
// over a text's length and its first and last eight bytes, the whole text compared only when it is
// longer than those. No hash of the whole text, no copy, nothing allocated per look-up.
class TextTable {
public:
    explicit TextTable(int expected) { rehash(std::bit_ceil(size_t(std::max(8, 2 * expected)))); }

    int find(QByteArrayView text) const
    {
        const Key k = keyOf(text);
        for (size_t i = k.spot & m_mask;; i = (i + 1) & m_mask) {
            const Slot& s = m_slots[i];
            if (s.value < 0) return -1;
            if (s.key == k && (text.size() <= 16 || s.text == text)) return s.value;
        }
    }
    // The text must outlive the table (a view is kept); a text already there keeps its number.
    int insert(QByteArrayView text, int value)
    {
        if (2 * (m_used + 1) > m_slots.size()) rehash(2 * m_slots.size());
        const Key k = keyOf(text);
        size_t i = k.spot & m_mask;
        for (; m_slots[i].value >= 0; i = (i + 1) & m_mask)
            if (m_slots[i].key == k && (text.size() <= 16 || m_slots[i].text == text)) return m_slots[i].value;
        m_slots[i] = {k, text, value};
        ++m_used;
        return value;
    }

private:
    struct Key {
        quint64 head = 0, tail = 0, size = 0, spot = 0;
        bool operator==(const Key& o) const { return head == o.head && tail == o.tail && size == o.size; }
    };
    struct Slot {
        Key key;
        QByteArrayView text;
        int value = -1;
    };
    static Key keyOf(QByteArrayView t)
    {
        Key k;
        k.size = quint64(t.size());
        if (t.size() > 0) std::memcpy(&k.head, t.data(), size_t(std::min<qsizetype>(8, t.size())));
        if (t.size() > 8) std::memcpy(&k.tail, t.data() + std::max<qsizetype>(8, t.size() - 8), size_t(std::min<qsizetype>(8, t.size() - 8)));
        const quint64 h = (k.head * 0x9E3779B97F4A7C15ull) ^ ((k.tail + k.size) * 0xC2B2AE3D27D4EB4Full);
        k.spot = h ^ (h >> 31);
        return k;
    }
    void rehash(size_t size)
    {
        std::vector<Slot> old(size);
        old.swap(m_slots);
        m_mask = size - 1;
        m_used = 0;
        for (const Slot& s : old)
            if (s.value >= 0) insert(s.text, s.value);
    }
    std::vector<Slot> m_slots;
    size_t m_mask = 0, m_used = 0;
};

// A column of figures of the answer as doubles, 0 for null: one loop per type, not a switch per cell.
std::vector<double> figures(const tp::PacketColumn& c, int rows)
{
    std::vector<double> out(size_t(rows), 0.0);
    const int n = std::min(rows, c.size());
    const qint64* slot = c.data().slot.data();
    switch (c.type()) {
    case tp::FieldType::Float: std::memcpy(out.data(), slot, sizeof(double) * size_t(n)); break;
    case tp::FieldType::Currency:
        for (int r = 0; r < n; ++r) out[size_t(r)] = double(slot[r]) / 10000.0;
        break;
    case tp::FieldType::Integer:
    case tp::FieldType::LargeInt:
        for (int r = 0; r < n; ++r) out[size_t(r)] = double(slot[r]);
        break;
    default:
        for (int r = 0; r < n; ++r) out[size_t(r)] = c.isNull(r) ? 0.0 : c.value(r).toDouble();
        return out;
    }
    // a null's slot holds no figure
    const std::vector<quint64>& nulls = c.data().nulls;
    for (size_t w = 0; w < nulls.size(); ++w)
        for (quint64 bits = nulls[w]; bits; bits &= bits - 1) {
            const size_t r = (w << 6) + size_t(std::countr_zero(bits));
            if (r < size_t(n)) out[r] = 0.0;
        }
    return out;
}

} // namespace

// Two passes over the answer's columns: the first finds each row's line, the second writes the
// figures straight into the pivot's columns, made at their final size and zero-filled at once. No
// QVariant per cell, no figure copied twice, one reset of the pivot. Codes and warehouse names are
// looked up over the answer's own bytes: nothing is copied per row.
void fill(tp::ClientDataSet& pivot, const tp::DataPacket& rows, const QStringList& warehouses)
{
    tp::DataPacket out;
    out.fields = pivot.fields();
    const int width = out.fieldCount();
    const int cSl = out.indexOf(QStringLiteral("sl")), cCbzj = out.indexOf(QStringLiteral("cbzj")), cXszj = out.indexOf(QStringLiteral("xszj"));
    std::vector<QByteArray> wareNames;                  // the box's warehouses as UTF-8, kept while their views are keys
    std::vector<std::array<int, kFigures>> wareColumns; // per warehouse the columns of its five figures
    wareNames.reserve(size_t(warehouses.size()));
    wareColumns.reserve(size_t(warehouses.size()));
    for (int i = 0; i < warehouses.size(); ++i) {
        std::array<int, kFigures> c{};
        for (int k = 0; k < kFigures; ++k) c[size_t(k)] = out.indexOf(field(i + 1, k));
        if (c[0] < 0) continue;
        wareNames.push_back(warehouses.at(i).toUtf8());
        wareColumns.push_back(c);
    }
    TextTable wareOf(int(wareNames.size()));
    for (size_t i = 0; i < wareNames.size(); ++i) wareOf.insert(QByteArrayView(wareNames[i]), int(i));

    std::vector<int> firstRow;                          // the answer's row that made each line (its code, name, unit)
    std::vector<int> lineOfRow;                         // per row of the answer its line, -1 when left out
    std::vector<const std::array<int, kFigures>*> colsOfRow; // per row its warehouse's columns
    const int cId = rows.indexOf(QStringLiteral("p_id")), cName = rows.indexOf(QStringLiteral("p_name")),
              cUnit = rows.indexOf(QStringLiteral("P_Unit")), cCost = rows.indexOf(QStringLiteral("part_cb")),
              cQty = rows.indexOf(QStringLiteral("part_sl")), cRetail = rows.indexOf(QStringLiteral("P_RetailPrice")),
              cWare = rows.indexOf(QStringLiteral("w_name"));
    const bool complete = cId >= 0 && cName >= 0 && cUnit >= 0 && cCost >= 0 && cQty >= 0 && cRetail >= 0 && cWare >= 0;
    const int answerRows = complete ? rows.rowCount() : 0;
    if (answerRows > 0) {
        const tp::PacketColumn &ids = rows.column(cId), &wares = rows.column(cWare);
        TextTable lineOf(answerRows / 8); // grows: a goods has stock in a few warehouses
        const bool wareText = tp::isTextField(wares.type());
        const bool idText = tp::isTextField(ids.type());
        std::vector<QByteArray> otherTexts; // codes or names of other types, as text, while their views are keys
        if (!wareText || !idText) otherTexts.reserve(size_t(answerRows) * ((wareText ? 0 : 1) + (idText ? 0 : 1)));
        const auto textAt = [&otherTexts](const tp::PacketColumn& c, bool text, int r) {
            if (text) return c.isNull(r) ? QByteArrayView() : c.bytes(r);
            otherTexts.push_back(textOf(c, r));
            return QByteArrayView(otherTexts.back());
        };
        lineOfRow.assign(size_t(answerRows), -1);
        colsOfRow.assign(size_t(answerRows), nullptr);
        QByteArrayView lastId;
        int line = -1;
        for (int r = 0; r < answerRows; ++r) {
            const int ware = wareOf.find(textAt(wares, wareText, r));
            if (ware < 0) continue;
            const QByteArrayView id = textAt(ids, idText, r);
            // the answer comes ordered by goods: the same line as the row before, mostly
            if (line < 0 || id != lastId) {
                lastId = id;
                line = lineOf.insert(id, int(firstRow.size()));
                if (line == int(firstRow.size())) firstRow.push_back(r);
            }
            lineOfRow[size_t(r)] = line;
            colsOfRow[size_t(r)] = &wareColumns[size_t(ware)];
        }
    }

    const int lines = int(firstRow.size());
    // every field after the goods' three is a figure: 0 where no row gives one
    std::vector<qint64*> figureCols(size_t(width), nullptr);
    for (int c = kGoodsFields; c < width; ++c) {
        tp::ColumnData& d = out.column(c).edit();
        d.slot.assign(size_t(lines), 0); // the bits of 0.0
        d.nulls.assign(size_t((lines + 63) >> 6), 0);
        figureCols[size_t(c)] = d.slot.data();
    }
    if (lines > 0) {
        const std::vector<double> costs = figures(rows.column(cCost), answerRows), quantities = figures(rows.column(cQty), answerRows),
                                  retails = figures(rows.column(cRetail), answerRows);
        const auto put = [&figureCols](int c, int line, double v) { std::memcpy(figureCols[size_t(c)] + line, &v, sizeof v); };
        const auto add = [&figureCols](int c, int line, double v) {
            double sum;
            std::memcpy(&sum, figureCols[size_t(c)] + line, sizeof sum);
            sum += v;
            std::memcpy(figureCols[size_t(c)] + line, &sum, sizeof sum);
        };
        for (int r = 0; r < answerRows; ++r) {
            const int l = lineOfRow[size_t(r)];
            if (l < 0) continue;
            const std::array<int, kFigures>& c = *colsOfRow[size_t(r)];
            const double qty = quantities[size_t(r)], cost = costs[size_t(r)], retail = retails[size_t(r)];
            put(c[0], l, qty);
            put(c[1], l, cost);
            put(c[2], l, cost * qty);
            put(c[3], l, retail);
            put(c[4], l, retail * qty);
            add(cSl, l, qty);
            add(cCbzj, l, cost * qty);
            add(cXszj, l, retail * qty);
        }
    }
    const int textFrom[] = {cId, cName, cUnit}; // the pivot's first three fields: P_ID, P_Name, P_Unit
    for (int c = 0; c < kGoodsFields && c < width; ++c) {
        tp::ColumnData& d = out.column(c).edit();
        d.reserve(lines);
        if (lines == 0) continue;
        const tp::PacketColumn& src = rows.column(textFrom[c]);
        const bool text = tp::isTextField(src.type());
        for (int l = 0; l < lines; ++l) {
            const int r = firstRow[size_t(l)];
            if (text) { // null as an empty text
                const QByteArrayView b = src.isNull(r) ? QByteArrayView() : src.bytes(r);
                d.appendBytes(b.data(), b.size());
            } else {
                const QByteArray b = textOf(src, r);
                d.appendBytes(b.constData(), b.size());
            }
        }
    }
    out.setRowCountAfterFill(lines);
    pivot.LoadFromPacket(out);
    if (!pivot.IsEmpty()) pivot.First();
}

} // namespace StockPivot
