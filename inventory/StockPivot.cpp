#include "StockPivot.h"

#include "client_shell/widgets/DBGridEh.h"
#include "client_shell/U_Public_Session.h"
#include "server_access/ClientDataSet.h"
#include "protocol/DataPacket.h"
#include "protocol/Rights.h"

#include <QHash>
#include <array>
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
    pivot.EmptyDataSet();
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

// One pass over the answer's columns into flat per-line figures, then the pivot's columns written
// straight: no QVariant per cell, one reset of the pivot.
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

    std::vector<double> figures;  // width per line, by field index
    std::vector<int> firstRow;    // the answer's row that made each line (its code, name, unit)
    const int cId = rows.indexOf(QStringLiteral("p_id")), cName = rows.indexOf(QStringLiteral("p_name")),
              cUnit = rows.indexOf(QStringLiteral("P_Unit")), cCost = rows.indexOf(QStringLiteral("part_cb")),
              cQty = rows.indexOf(QStringLiteral("part_sl")), cRetail = rows.indexOf(QStringLiteral("P_RetailPrice")),
              cWare = rows.indexOf(QStringLiteral("w_name"));
    const bool complete = cId >= 0 && cName >= 0 && cUnit >= 0 && cCost >= 0 && cQty >= 0 && cRetail >= 0 && cWare >= 0;
    if (complete && rows.rowCount() > 0) {
        const tp::PacketColumn &ids = rows.column(cId), &wares = rows.column(cWare), &costCol = rows.column(cCost),
                               &qtyCol = rows.column(cQty), &retailCol = rows.column(cRetail);
        QHash<QByteArray, int> lineOf;
        QHash<QByteArray, const std::array<int, kFigures>*> wareCols;
        for (auto it = columnsOf.cbegin(); it != columnsOf.cend(); ++it) wareCols.insert(it.key().toUtf8(), &it.value());
        const bool wareText = tp::isTextField(wares.type());
        // mostly every goods is in every warehouse: as many lines as rows per warehouse
        figures.reserve(size_t(width) * size_t(rows.rowCount() / std::max<qsizetype>(1, warehouses.size()) + 1));
        const bool idText = tp::isTextField(ids.type());
        QByteArray lastId;
        int line = -1;
        for (int r = 0; r < rows.rowCount(); ++r) {
            // the key over the column's own bytes: nothing copied per row
            const QByteArrayView wv = wareText && !wares.isNull(r) ? wares.bytes(r) : QByteArrayView();
            const QByteArray ware = wareText ? QByteArray::fromRawData(wv.data(), wv.size()) : textOf(wares, r);
            const auto at = wareCols.constFind(ware);
            if (at == wareCols.constEnd()) continue;
            const std::array<int, kFigures>& c = **at;
            const QByteArray otherId = idText ? QByteArray() : textOf(ids, r);
            const QByteArrayView id = !idText ? QByteArrayView(otherId) : ids.isNull(r) ? QByteArrayView() : ids.bytes(r);
            // the answer comes ordered by goods: the same line as the row before, mostly
            if (line < 0 || id != QByteArrayView(lastId)) {
                lastId = id.toByteArray();
                auto found = lineOf.constFind(lastId);
                if (found == lineOf.constEnd()) {
                    found = lineOf.insert(lastId, int(firstRow.size()));
                    firstRow.push_back(r);
                    figures.resize(figures.size() + size_t(width), 0.0);
                }
                line = *found;
            }
            double* f = figures.data() + size_t(line) * size_t(width);
            const double qty = figure(qtyCol, r), cost = figure(costCol, r), retail = figure(retailCol, r);
            f[c[0]] = qty;
            f[c[1]] = cost;
            f[c[2]] = cost * qty;
            f[c[3]] = retail;
            f[c[4]] = retail * qty;
            f[cSl] += qty;
            f[cCbzj] += cost * qty;
            f[cXszj] += retail * qty;
        }
    }

    const int lines = int(firstRow.size());
    const int textFrom[] = {cId, cName, cUnit}; // the pivot's first three fields: P_ID, P_Name, P_Unit
    for (int c = 0; c < width; ++c) {
        tp::ColumnData& d = out.column(c).edit();
        d.reserve(lines);
        if (c < kGoodsFields) {
            const tp::PacketColumn& src = rows.column(textFrom[c]);
            for (int l = 0; l < lines; ++l) {
                const QByteArray b = textOf(src, firstRow[size_t(l)]); // null as an empty text
                d.appendBytes(b.constData(), b.size());
            }
        } else {
            for (int l = 0; l < lines; ++l) d.appendReal(figures[size_t(l) * size_t(width) + size_t(c)]);
        }
    }
    out.setRowCountAfterFill(lines);
    pivot.LoadFromPacket(out);
    if (!pivot.IsEmpty()) pivot.First();
}

} // namespace StockPivot
