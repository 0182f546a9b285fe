#include "StockPivot.h"

#include "client_shell/widgets/DBGridEh.h"
#include "client_shell/U_Public_Session.h"
#include "server_access/ClientDataSet.h"
#include "protocol/DataPacket.h"
#include "protocol/Rights.h"

#include <QHash>
#include <array>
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

// A figure of the answer as a double, read from its column's slot.
// A text of the answer as UTF-8 (empty for null), whatever the column's type.
QByteArray textOf(const tp::PacketColumn& c, int r)
{
    if (c.isNull(r)) return {};
    return tp::isTextField(c.type()) ? c.bytes(r).toByteArray() : c.value(r).toString().toUtf8();
}

double figure(const tp::PacketColumn& c, int r)
{
    if (c.isNull(r)) return 0;
    switch (c.type()) {
    case tp::FieldType::Float: return c.real(r);
    case tp::FieldType::Currency: return double(c.integer(r)) / 10000.0;
    case tp::FieldType::Integer:
    case tp::FieldType::LargeInt: return double(c.integer(r));
    default: return c.value(r).toDouble();
    }
}

} // namespace

// Two passes over the answer's columns: the first finds each row's line, the second writes the
// figures straight into the pivot's columns, made at their final size and zero-filled at once. No
// QVariant per cell, no figure copied twice, one reset of the pivot.
void fill(tp::ClientDataSet& pivot, const tp::DataPacket& rows, const QStringList& warehouses)
{
    tp::DataPacket out;
    out.fields = pivot.fields();
    const int width = out.fieldCount();
    const int cSl = out.indexOf(QStringLiteral("sl")), cCbzj = out.indexOf(QStringLiteral("cbzj")), cXszj = out.indexOf(QStringLiteral("xszj"));
    QHash<QString, std::array<int, kFigures>> columnsOf; // per warehouse the columns of its five figures
    for (int i = 0; i < warehouses.size(); ++i) {
        std::array<int, kFigures> c{};
        for (int k = 0; k < kFigures; ++k) c[size_t(k)] = out.indexOf(field(i + 1, k));
        if (c[0] >= 0) columnsOf.insert(warehouses.at(i), c);
    }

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
        QHash<QByteArray, int> lineOf;
        lineOf.reserve(answerRows);
        QHash<QByteArray, const std::array<int, kFigures>*> wareCols;
        for (auto it = columnsOf.cbegin(); it != columnsOf.cend(); ++it) wareCols.insert(it.key().toUtf8(), &it.value());
        const bool wareText = tp::isTextField(wares.type());
        const bool idText = tp::isTextField(ids.type());
        lineOfRow.assign(size_t(answerRows), -1);
        colsOfRow.assign(size_t(answerRows), nullptr);
        QByteArray lastId;
        int line = -1;
        for (int r = 0; r < answerRows; ++r) {
            // the key over the column's own bytes: nothing copied per row
            const QByteArrayView wv = wareText && !wares.isNull(r) ? wares.bytes(r) : QByteArrayView();
            const QByteArray ware = wareText ? QByteArray::fromRawData(wv.data(), wv.size()) : textOf(wares, r);
            const auto at = wareCols.constFind(ware);
            if (at == wareCols.constEnd()) continue;
            const QByteArray otherId = idText ? QByteArray() : textOf(ids, r);
            const QByteArrayView id = !idText ? QByteArrayView(otherId) : ids.isNull(r) ? QByteArrayView() : ids.bytes(r);
            // the answer comes ordered by goods: the same line as the row before, mostly
            if (line < 0 || id != QByteArrayView(lastId)) {
                lastId = id.toByteArray();
                auto found = lineOf.constFind(lastId);
                if (found == lineOf.constEnd()) {
                    found = lineOf.insert(lastId, int(firstRow.size()));
                    firstRow.push_back(r);
                }
                line = *found;
            }
            lineOfRow[size_t(r)] = line;
            colsOfRow[size_t(r)] = *at;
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
        const tp::PacketColumn &costCol = rows.column(cCost), &qtyCol = rows.column(cQty), &retailCol = rows.column(cRetail);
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
            const double qty = figure(qtyCol, r), cost = figure(costCol, r), retail = figure(retailCol, r);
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
        for (int l = 0; l < lines; ++l) {
            const QByteArray b = textOf(src, firstRow[size_t(l)]); // null as an empty text
            d.appendBytes(b.constData(), b.size());
        }
    }
    out.setRowCountAfterFill(lines);
    pivot.LoadFromPacket(out);
    if (!pivot.IsEmpty()) pivot.First();
}

} // namespace StockPivot
