// Goods records, their categories and codes, the unit word list and opening stock.
#include "app_server/db/QueryRunner.h"
#include "app_server/db/Rules.h"
#include "master_common.h"
#include "ledger/Ledger.h"
#include "short_code.h"
#include <functional>

namespace srv::master {

namespace {

const QString kRootClass = QStringLiteral("00000001");

// The values among `values` that `table` holds in `column`, each probed on the column's index.
QSet<QString> found(Database& db, const char* table, const char* column, const QStringList& values)
{
    QSet<QString> out;
    if (values.isEmpty()) return out;
    QVariantList binds;
    const QString sql = QStringLiteral("select v.column1 from (values %1) v where exists (select 1 from %2 t where t.%3 = v.column1)")
                            .arg(ledger::valuesList(QVariantList(values.begin(), values.end()), binds), QLatin1String(table),
                                 QLatin1String(column));
    QSqlQuery q = db.exec(sql, binds);
    while (q.next()) out.insert(q.value(0).toString());
    return out;
}

// The categories among `classes` that are on file.
QSet<QString> categoriesOnFile(Database& db, const QStringList& classes)
{
    return found(db, "Part_Class", "Child_Num", classes);
}

// The first category (by id) filed under each of the captions, trimmed, blanks left out.
QHash<QString, QString> categoriesOfCaptions(Database& db, const QStringList& captions)
{
    QStringList names;
    for (const QString& c : captions)
        if (!c.trimmed().isEmpty()) names << c.trimmed();
    QHash<QString, QString> out;
    if (names.isEmpty()) return out;
    QVariantList binds;
    const QString in = ledger::inList(QVariantList(names.begin(), names.end()), binds);
    QSqlQuery q = db.exec(QStringLiteral("select NoteName, Child_Num from Part_Class where NoteName in (%1) order by id").arg(in), binds);
    while (q.next())
        if (!out.contains(q.value(0).toString())) out.insert(q.value(0).toString(), q.value(1).toString());
    return out;
}

// The category a caption names, from what categoriesOfCaptions read; the root when it names none.
QString categoryOfCaption(const QHash<QString, QString>& byCaption, const QString& caption)
{
    const QString cls = byCaption.value(caption.trimmed());
    return cls.isEmpty() ? kRootClass : cls;
}

// The refusal of a category that is not among `onFile`; empty when it is.
QString categoryRefusal(const QString& cls, const QSet<QString>& onFile)
{
    return onFile.contains(cls) ? QString() : QStringLiteral("商品类别不存在：%1").arg(cls);
}

// The same for the category goods values file the goods under; none when they set none.
QString categoryRefusal(const Values& v, const QSet<QString>& onFile)
{
    return v.has("P_Specifications") ? categoryRefusal(v.get("P_Specifications").toString(), onFile) : QString();
}

tp::Value getAutoSpid(Call& c)
{
    Database& db = c.db();
    QSqlQuery q = db.exec(QStringLiteral("select SPid, SPidws from Sys_Setup"));
    QString code;
    if (q.next() && q.value(0).toInt() != 0) {
        const int width = q.value(1).toInt() > 0 ? q.value(1).toInt() : 5;
        code = nextCode(db, "PartBasic", "P_ID", width);
    }
    // without automatic numbering the operator types the code
    c.set("P_id", code);
    c.setMessage(QString());
    return qint32(0);
}

// The columns of a new goods from row r of the packet; a blank category is the one its caption
// (splx) names.
Values newGoods(const tp::DataPacket& p, int r, const QString& pid, const std::function<QString(const QString&)>& categoryOf)
{
    Values v("PartBasic");
    v.fromPacket(p, r, {QStringLiteral("p_id")});
    v.set("P_ID", pid);
    if (v.get("P_Specifications").toString().trimmed().isEmpty()) v.set("P_Specifications", categoryOf(text(p, r, "splx")));
    if (!v.has("bxq") && v.has("P_Useful_Life")) v.set("bxq", v.get("P_Useful_Life"));
    return v;
}

// The opening quantity that row r of an import brings for the goods pid: none without a
// warehouse or a quantity.
std::optional<OpeningStock> importedOpening(Call& c, const tp::DataPacket& p, int r, const QString& pid)
{
    if (trimmed(p, r, "W_Name").isEmpty() || number(p, r, "Part_SL") == 0) return std::nullopt;
    OpeningStock o;
    o.pid = pid;
    o.ware = trimmed(p, r, "W_Name");
    o.quantity = number(p, r, "Part_SL");
    o.cost = money(p, r, "Part_CB");
    o.unit = text(p, r, "P_Unit");
    o.chain = text(p, r, "Chain_ID");
    o.user = carried(p, r, "u_name") ? text(p, r, "u_name") : c.loggedInOperator();
    return o;
}

// Adds (zt 0) or changes (zt 1) the goods of row r of the packet.
void writeGoods(Call& c, const tp::DataPacket& p, int r, int zt)
{
    Database& db = c.db();
    const QString pid = trimmed(p, r, "P_ID");
    const bool known = !pid.isEmpty() && goodsExists(db, pid);
    if (const QString no = goodsCodeRefusal(pid, known, zt); !no.isEmpty()) refuse(no);

    Values v("PartBasic");
    if (zt == 0) {
        v = newGoods(p, r, pid, [&db](const QString& caption) { return categoryOfCaption(categoriesOfCaptions(db, {caption}), caption); });
    } else {
        // the last purchase price and the points of special goods are kept by their own writers;
        // texts the dialog always sends blank keep what is stored
        v.fromPacket(p, r, {QStringLiteral("p_id"), QStringLiteral("lately_purchaseprice"), QStringLiteral("p_jf"), QStringLiteral("p_jf_zt")},
                     {QStringLiteral("p_nameshort"), QStringLiteral("p_tm1"), QStringLiteral("p_specifications")});
    }
    if (v.has("P_Specifications"))
        if (const QString no = categoryRefusal(v, categoriesOnFile(db, {v.get("P_Specifications").toString()})); !no.isEmpty()) refuse(no);

    if (zt == 0) v.insert(db);
    else v.update(db, QStringLiteral("P_ID=?"), {pid});
    fillShortCode(db, "PartBasic", "P_ID", pid, "P_Name", "P_NameShort");

    // the commission mode for the whole category
    if (flag(p, r, "Tclb") && v.has("Tc")) {
        const QString cls = db.scalar(QStringLiteral("select P_Specifications from PartBasic where P_ID=?"), {pid}).toString();
        const QVariant money = v.has("Tc_Money") ? v.get("Tc_Money") : QVariant(0.0);
        db.exec(QStringLiteral("update PartBasic set Tc=?, Tc_Money=? where P_Specifications=?"), {v.get("Tc"), money, cls});
    }

    // the import may bring an opening quantity in one warehouse
    if (zt == 0)
        if (const std::optional<OpeningStock> o = importedOpening(c, p, r, pid)) bookOpeningStock(db, *o);
}

tp::Value updateSpxx(Call& c)
{
    const tp::DataPacket& p = c.packet("spxx");
    needRecord(p, QStringLiteral("商品"));
    writeGoods(c, p, 0, c.integer("zt"));
    c.setMessage(QString());
    return qint32(0);
}

// Whether a new goods keeps no stock, as its Kc_SP will read once stored: the value written, else
// the column's default.
bool keepsNoStock(const Values& v)
{
    if (v.has("Kc_SP")) return v.get("Kc_SP").toInt() != 0;
    const ColumnDef* col = findColumn(v.table(), QLatin1String("Kc_SP"));
    return col && col->defaultSql && QString::fromLatin1(col->defaultSql).toInt() != 0;
}

// Adds the goods of every row, as Update_Spxx with zt 0 one row at a time, in one transaction: a
// row that is refused is undone alone, and v1 says for each row, in order, status 0 or the
// refusal's status and message.
//
// What the account set holds for the rows is read first, in a few statements. A plain row (a new
// code, no stock or movement rows under it, no commission mode for its category) is then checked
// against what was read, by the checks of Update_Spxx, and written with the plain rows
// around it, a few statements for all; any other row goes the way of Update_Spxx on its own.
tp::Value updateSpxxPl(Call& c)
{
    Database& db = c.db();
    const tp::DataPacket& p = c.packet("spxx");
    const int n = p.rowCount();
    QStringList codes, wares, captions;
    for (int r = 0; r < n; ++r) {
        codes << trimmed(p, r, "P_ID");
        if (!trimmed(p, r, "W_Name").isEmpty()) wares << trimmed(p, r, "W_Name");
        captions << text(p, r, "splx");
    }
    const QSet<QString> known = found(db, "PartBasic", "P_ID", codes);
    const QSet<QString> touched = found(db, "Stock", "P_ID", codes) + found(db, "StockChange", "P_ID", codes);
    const QSet<QString> wareSet = found(db, "WareBasic", "W_Name", wares);
    const QHash<QString, QString> byCaption = categoriesOfCaptions(db, captions);
    auto categoryOf = [&](const QString& caption) { return categoryOfCaption(byCaption, caption); };
    std::vector<std::optional<Values>> values;
    values.resize(size_t(n));
    QStringList classes;
    for (int r = 0; r < n; ++r) {
        if (codes[r].isEmpty() || known.contains(codes[r]) || touched.contains(codes[r]) || flag(p, r, "Tclb")) continue;
        try {
            values[size_t(r)] = newGoods(p, r, codes[r], categoryOf);
        } catch (const Call::Refusal&) {
            continue; // a cell that does not fit its column: refused on its own road
        }
        if (values[size_t(r)]->has("P_Specifications")) classes << values[size_t(r)]->get("P_Specifications").toString();
    }
    const QSet<QString> classSet = categoriesOnFile(db, classes);

    std::vector<std::pair<int, QString>> answers(size_t(n), {0, QString()});
    QSet<QString> added; // codes this call wrote
    // one row on its own, as Update_Spxx
    auto single = [&](int r) {
        db.exec(QStringLiteral("savepoint goods_row"));
        int status = 0;
        QString message;
        try {
            writeGoods(c, p, r, 0);
            db.exec(QStringLiteral("release savepoint goods_row"));
        } catch (const Call::Refusal& e) {
            status = e.status;
            message = e.message;
        } catch (const std::exception& e) {
            status = -1;
            message = Rules::explain(QString::fromUtf8(e.what()));
        }
        if (status != 0) {
            db.exec(QStringLiteral("rollback to savepoint goods_row"));
            db.exec(QStringLiteral("release savepoint goods_row"));
        } else {
            added.insert(codes[r]);
        }
        answers[size_t(r)] = {status, message};
    };
    struct Plain {
        int row;
        Values v;
        std::optional<OpeningStock> opening;
    };
    std::vector<Plain> plain;
    auto flush = [&] {
        if (plain.empty()) return;
        db.exec(QStringLiteral("savepoint goods_rows"));
        try {
            std::vector<OpeningStock> openings;
            for (const Plain& x : plain) {
                x.v.insert(db);
                if (x.opening) openings.push_back(*x.opening);
            }
            bookNewGoodsOpenings(db, openings);
            db.exec(QStringLiteral("release savepoint goods_rows"));
        } catch (const std::exception&) {
            // a statement the engine refused: row by row again, each with its own answer
            db.exec(QStringLiteral("rollback to savepoint goods_rows"));
            db.exec(QStringLiteral("release savepoint goods_rows"));
            for (const Plain& x : plain) added.remove(codes[x.row]);
            for (const Plain& x : plain) single(x.row);
        }
        plain.clear();
    };

    for (int r = 0; r < n; ++r) {
        const QString& pid = codes[r];
        const bool onFile = known.contains(pid) || added.contains(pid);
        if (!pid.isEmpty() && !onFile && !values[size_t(r)]) {
            flush();
            single(r);
            continue;
        }
        // the checks of writeGoods and bookOpeningStock, over what was read above: the goods is
        // written just before its opening, and no movement names a plain row's code
        QString refusal = goodsCodeRefusal(pid, onFile, 0);
        if (refusal.isEmpty()) refusal = categoryRefusal(*values[size_t(r)], classSet);
        std::optional<OpeningStock> opening;
        if (refusal.isEmpty() && (opening = importedOpening(c, p, r, pid))) {
            OpeningFacts f;
            f.goodsOnFile = true;
            f.keepsNoStock = keepsNoStock(*values[size_t(r)]);
            f.wareOnFile = wareSet.contains(opening->ware);
            refusal = openingRefusal(*opening, f);
        }
        if (!refusal.isEmpty()) {
            answers[size_t(r)] = {1, refusal};
            continue;
        }
        Values v = *values[size_t(r)];
        const QString name = v.get("P_Name").toString();
        if (!name.isEmpty() && v.get("P_NameShort").toString().trimmed().isEmpty())
            v.set("P_NameShort", shortCodeOf("PartBasic", "P_NameShort", name));
        plain.push_back({r, std::move(v), opening});
        added.insert(pid);
    }
    flush();

    tp::DataPacket out;
    out.fields = {{QStringLiteral("status"), tp::FieldType::Integer, 0}, {QStringLiteral("message"), tp::FieldType::Memo, 0}};
    for (const auto& a : answers) out.appendRow({a.first, a.second});
    c.set("v1", tp::OleVariant(out));
    c.setMessage(QString());
    return qint32(0);
}

// Refuses a goods that rows still depend on; otherwise removes it with its promotion data.
void deleteGoods(Database& db, const QString& pid)
{
    if (!goodsExists(db, pid)) refuse(QStringLiteral("商品不存在：%1").arg(pid));
    if (exists(db, QStringLiteral("select 1 from StockChange where P_ID=?"), {pid}))
        refuse(QStringLiteral("该商品已经发生过业务，不能删除：%1").arg(pid));
    if (exists(db, QStringLiteral("select 1 from Stock where P_ID=? and Part_SL<>0"), {pid}))
        refuse(QStringLiteral("该商品还有库存，不能删除：%1").arg(pid));
    if (exists(db, QStringLiteral("select 1 from TempSheet where P_ID=? and SaveZT in (0,2)"), {pid}))
        refuse(QStringLiteral("该商品在未过账的单据中，不能删除：%1").arg(pid));
    if (exists(db, QStringLiteral("select 1 from StockPD where P_ID=?"), {pid}))
        refuse(QStringLiteral("该商品已经有盘点记录，不能删除：%1").arg(pid));
    if (exists(db, QStringLiteral("select 1 from Wxxmjl where Wxjl_zt=1 and Wxxmjl_ID=?"), {pid}))
        refuse(QStringLiteral("该商品已经在维修单中使用，不能删除：%1").arg(pid));
    if (exists(db, QStringLiteral("select 1 from cxfamx, cxfa where cxfamx.cxfa_id=cxfa.id and cxfamx.p_id=? and cxfa.p_id<>?"), {pid, pid}))
        refuse(QStringLiteral("该商品是其它商品买一送一的赠品，不能删除：%1").arg(pid));
    db.exec(QStringLiteral("delete from cxfamx where cxfa_id in (select id from cxfa where p_id=?)"), {pid});
    db.exec(QStringLiteral("delete from cxfa where p_id=?"), {pid});
    for (const char* t : {"Stock", "Part_Money", "Member_dzl", "Part_Money_mx", "Part_Image"})
        db.exec(QStringLiteral("delete from %1 where P_ID=?").arg(QLatin1String(t)), {pid});
    db.exec(QStringLiteral("delete from PartBasic where P_ID=?"), {pid});
}

tp::Value deleteSpxx(Call& c)
{
    deleteGoods(c.db(), c.str("p_id").trimmed());
    c.setMessage(QString());
    return qint32(0);
}

tp::Value deleteSpxxPl(Call& c)
{
    // all or nothing: a refusal rolls back the goods already deleted
    for (const QString& pid : codeList(c.packet("p_id_List"), "P_id")) deleteGoods(c.db(), pid);
    c.setMessage(QString());
    return qint32(0);
}

tp::Value jySpxx(Call& c)
{
    Database& db = c.db();
    const QString pid = c.str("p_id").trimmed();
    if (!goodsExists(db, pid)) refuse(QStringLiteral("商品不存在：%1").arg(pid));
    db.exec(QStringLiteral("update PartBasic set P_StopUse=case when P_StopUse<>0 then 0 else 1 end where P_ID=?"), {pid});
    c.setMessage(QString());
    return qint32(0);
}

tp::Value updateSpxxLb(Call& c)
{
    Database& db = c.db();
    const QString cls = c.str("lbid").trimmed();
    if (const QString no = categoryRefusal(cls, categoriesOnFile(db, {cls})); !no.isEmpty()) refuse(no);
    for (const QString& pid : codeList(c.packet("v0"), "P_id")) {
        needGoods(db, pid);
        db.exec(QStringLiteral("update PartBasic set P_Specifications=? where P_ID=?"), {cls, pid});
    }
    c.setMessage(QString());
    return qint32(0);
}

tp::Value updateChangeSpid(Call& c)
{
    Database& db = c.db();
    const QString oldId = c.str("Spid_Old").trimmed();
    const QString newId = c.str("Spid_New").trimmed();
    if (newId.isEmpty()) refuse(QStringLiteral("商品编码不能为空，请重新输入！"));
    if (!goodsExists(db, oldId)) refuse(QStringLiteral("商品不存在：%1").arg(oldId));
    if (newId == oldId) refuse(QStringLiteral("新的商品编号与原始编号相同：%1").arg(newId));
    if (goodsExists(db, newId)) refuse(QStringLiteral("商品编号已经存在：%1").arg(newId));
    std::vector<NameRef> refs = catalogueColumns({QStringLiteral("P_ID")});
    refs.push_back({"Wxxmjl", "Wxxmjl_ID", "Wxjl_zt=1"}); // replacement parts of repair orders
    renameEverywhere(db, refs, oldId, newId);
    ledger::useLog(db, c.str("U_Name"), QStringLiteral("更换商品编号:[%1]->[%2]").arg(oldId, newId));
    c.setMessage(QString());
    return qint32(0);
}

tp::Value getDwxx(Call& c)
{
    c.set("v1", tp::OleVariant(QueryRunner::select(c.db(), QStringLiteral("select P_Unit from P_Unit order by P_Unit"))));
    c.setMessage(QString());
    return qint32(0);
}

tp::Value spxxQcjz(Call& c)
{
    const tp::DataPacket& head = c.packet("v0");
    const tp::DataPacket& rows = c.packet("v1");
    needRecord(head, QStringLiteral("期初建账"));
    OpeningStock o;
    o.pid = trimmed(head, 0, "p_id");
    o.ware = trimmed(head, 0, "w_name");
    o.cost = money(head, 0, "Part_CB");
    o.quantity = number(head, 0, "Part_Sl");
    o.unit = text(head, 0, "P_Unit");
    o.chain = text(head, 0, "Chain_ID");
    o.user = carried(head, 0, "u_name") ? text(head, 0, "u_name") : c.loggedInOperator();
    // rows without a serial number stand for the quantity entry
    for (int r = 0; r < rows.rowCount(); ++r) {
        const QString ch = trimmed(rows, r, "ch");
        if (ch.isEmpty()) continue;
        o.units.append({ch, text(rows, r, "ys"), text(rows, r, "pz"), money(rows, r, "dj")});
    }
    bookOpeningStock(c.db(), o);
    c.setMessage(QString());
    return qint32(0);
}

} // namespace

void registerGoods(MethodRegistry& r)
{
    r.add("Get_AutoSpid", getAutoSpid, Tx::Read);
    r.add("Update_Spxx", updateSpxx, Tx::Write);
    r.add("Update_Spxx_Pl", updateSpxxPl, Tx::Write);
    r.add("Delete_Spxx", deleteSpxx, Tx::Write);
    r.add("Delete_Spxx_Pl", deleteSpxxPl, Tx::Write);
    r.add("jy_Spxx", jySpxx, Tx::Write);
    r.add("Update_Spxx_lb", updateSpxxLb, Tx::Write);
    r.add("Update_ChangeSpid", updateChangeSpid, Tx::Write);
    r.add("Get_dwxx", getDwxx, Tx::Read);
    r.add("Spxx_Qcjz", spxxQcjz, Tx::Write);
}

} // namespace srv::master
