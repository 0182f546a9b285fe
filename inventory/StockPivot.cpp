#include "StockPivot.h"

#include "client_shell/DBGridEh.h"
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

double number(const QVariant& v)
{
    return v.metaType() == QMetaType::fromType<tp::Currency>() ? v.value<tp::Currency>().toDouble() : v.toDouble();
}

} // namespace

void createDataSet(tp::ClientDataSet& ds, int positions)
{
    ds.Close();
    ds.clearFieldDefs();
    for (const char* f : {"P_ID", "P_Name", "P_Unit"}) ds.addFieldDef(QString::fromLatin1(f), tp::FieldType::String, 50);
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
    grid.clearColumns();
    const QString goods[] = {QStringLiteral("P_ID"), QStringLiteral("P_Name"), QStringLiteral("P_Unit")};
    const QString goodsTitles[] = {QStringLiteral("商品信息|商品编码"), QStringLiteral("商品信息|商品名称"), QStringLiteral("商品信息|单位")};
    for (int i = 0; i < kGoodsFields; ++i) grid.addColumn(goods[i], goodsTitles[i], i == 1 ? 140 : 80);
    auto add = [&grid](const QString& f, const QString& title) {
        grid.addColumn(f, title, 60);
        grid.setFooter(f, FooterValueType::Sum);
    };
    for (int i = 1; i <= warehouses.size(); ++i) {
        if (chosen != 0 && chosen != i) continue;
        const QString w = warehouses.at(i - 1) + QLatin1Char('|');
        add(field(i, 0), w + QStringLiteral("数量"));
        if (costs) {
            add(field(i, 1), w + QStringLiteral("成本价"));
            add(field(i, 2), w + QStringLiteral("成本总额"));
        }
        add(field(i, 3), w + QStringLiteral("销售价"));
        add(field(i, 4), w + QStringLiteral("销售总值"));
    }
    add(QStringLiteral("sl"), QStringLiteral("合计|总数量"));
    if (costs) add(QStringLiteral("cbzj"), QStringLiteral("合计|成本总额"));
    add(QStringLiteral("xszj"), QStringLiteral("合计|销售总值"));
}

QString statement(const QString& warehouseCondition, const QString& textCondition)
{
    return QStringLiteral("select a.p_id, b.p_name, b.P_Unit, a.part_cb, a.part_sl, b.P_RetailPrice, a.w_name "
                          "from Stock a join PartBasic b on a.p_id = b.P_ID where 1=1") +
           warehouseCondition + textCondition + QStringLiteral(" order by a.p_id");
}

void fill(tp::ClientDataSet& pivot, const tp::ClientDataSet& rows, const QStringList& warehouses)
{
    // built as one packet: a line per goods found by a hash, not by searching the dataset
    tp::DataPacket out;
    out.fields = pivot.fields();
    const int width = int(out.fields.size());
    const int cSl = out.indexOf(QStringLiteral("sl")), cCbzj = out.indexOf(QStringLiteral("cbzj")), cXszj = out.indexOf(QStringLiteral("xszj"));
    // per warehouse its position and the columns of its five figures
    QHash<QString, std::array<int, kFigures>> columnsOf;
    for (int i = 0; i < warehouses.size(); ++i) {
        std::array<int, kFigures> c{};
        for (int k = 0; k < kFigures; ++k) c[size_t(k)] = out.indexOf(field(i + 1, k));
        if (c[0] >= 0) columnsOf.insert(warehouses.at(i), c);
    }

    std::vector<QList<QVariant>> lines;
    QHash<QString, int> lineOf;
    if (rows.Active()) {
        const int cId = rows.FieldIndex(QStringLiteral("p_id")), cName = rows.FieldIndex(QStringLiteral("p_name")),
                  cUnit = rows.FieldIndex(QStringLiteral("P_Unit")), cCost = rows.FieldIndex(QStringLiteral("part_cb")),
                  cQty = rows.FieldIndex(QStringLiteral("part_sl")), cRetail = rows.FieldIndex(QStringLiteral("P_RetailPrice")),
                  cWare = rows.FieldIndex(QStringLiteral("w_name"));
        for (int r = 0; r < rows.RecordCount(); ++r) {
            const auto at = columnsOf.constFind(rows.cellAt(r, cWare).toString());
            if (at == columnsOf.constEnd()) continue;
            const std::array<int, kFigures>& c = *at;
            const QString id = rows.cellAt(r, cId).toString();
            auto it = lineOf.constFind(id);
            if (it == lineOf.constEnd()) {
                QList<QVariant> line(width, QVariant(0.0));
                line[0] = id;
                line[1] = rows.cellAt(r, cName).toString();
                line[2] = rows.cellAt(r, cUnit).toString();
                it = lineOf.insert(id, int(lines.size()));
                lines.push_back(std::move(line));
            }
            QList<QVariant>& line = lines[size_t(*it)];
            const double qty = number(rows.cellAt(r, cQty)), cost = number(rows.cellAt(r, cCost)), retail = number(rows.cellAt(r, cRetail));
            line[c[0]] = qty;
            line[c[1]] = cost;
            line[c[2]] = cost * qty;
            line[c[3]] = retail;
            line[c[4]] = retail * qty;
            line[cSl] = line[cSl].toDouble() + qty;
            line[cCbzj] = line[cCbzj].toDouble() + cost * qty;
            line[cXszj] = line[cXszj].toDouble() + retail * qty;
        }
    }
    out.reserveRows(int(lines.size()));
    for (const QList<QVariant>& line : lines) out.appendRow(line);
    pivot.LoadFromPacket(out);
    if (!pivot.IsEmpty()) pivot.First();
}

} // namespace StockPivot
