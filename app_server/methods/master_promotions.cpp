// Promotional prices of the till, the member-type price detail and the gift rules.
#include "master_common.h"
#include "protocol/Pricing.h"
#include <QDate>

namespace srv::master {

namespace {

// Fifteen significant digits hide the binary remainder of a double: 0.9 prints as 0.9 and 1.0 as
// 1.
QString shortNumber(double d) { return QString::number(d, 'g', 15); }

// Writes the promotion row of one goods from a promotional-price row packet. The packets code the
// validity kind one higher than it is stored.
void storePromotion(Database& db, const tp::DataPacket& p, int row, const QString& pid)
{
    Values v("Part_Money");
    // Both fields are left out of the copy: p_id is set only for a new row, from the trimmed
    // value, and rq_zt has to be converted first.
    v.fromPacket(p, row, {QStringLiteral("p_id"), QStringLiteral("rq_zt")});
    if (carried(p, row, "rq_zt")) {
        const qint64 kind = integer(p, row, "rq_zt") - 1;
        // A sent 1, 2 or 3 is stored as 0, 1 or 2. Anything else falls back to 0: a sent 0 gives
        // -1 and a sent 4 gives 3, both outside the range.
        v.set("rq_zt", kind >= 0 && kind <= 2 ? kind : 0);
    }
    // A rate is a factor on the price, so 1 means no discount. A sent 1.2 is stored as 1.0 and
    // cannot raise the price.
    if (v.has("dzl") && (v.get("dzl").toDouble() > 1)) v.set("dzl", 1.0);
    // Keeps one row per goods: an existing row is changed, and columns the packet does not carry
    // keep their values.
    if (exists(db, QStringLiteral("select 1 from Part_Money where p_id=?"), {pid})) {
        v.update(db, QStringLiteral("p_id=?"), {pid});
    } else {
        v.set("p_id", pid);
        v.insert(db);
    }
    const QString user = text(p, row, "u_name");
    QStringList what;
    // Read back from the table rather than from the packet. The log then shows the capped rate, or
    // the one already on file if the packet carried none.
    what << QStringLiteral("零售折扣:%1").arg(shortNumber(db.scalar(QStringLiteral("select dzl from Part_Money where p_id=?"), {pid}).toDouble()));
    // The special prices, by contrast, are logged as the packet has them. Without a special price,
    // a rate of 0.9 gives the text 零售折扣:0.9;无特价.
    if (flag(p, row, "sptj"))
        what << QStringLiteral("普通特价:%1").arg(money(p, row, "tjje").toString(2))
             << QStringLiteral("会员特价:%1").arg(money(p, row, "hytjje").toString(2));
    else
        what << QStringLiteral("无特价");
    // Adds a line on each call, so Part_Money_mx builds up a history while Part_Money holds the
    // current state.
    db.exec(QStringLiteral("insert into Part_Money_mx (p_id, rq, u_name, bz) values (?,?,?,?)"),
            {pid, clock::now(), user, what.join(u';')});
}

// Member-type discounts of one goods: replaced from the packet rows, or removed.
void storeMemberRates(Database& db, const QString& pid, const tp::DataPacket* rates)
{
    // Runs before the null test, because a null pointer means that the rates are to be removed and
    // not replaced.
    db.exec(QStringLiteral("delete from Member_dzl where p_id=?"), {pid});
    if (!rates) return;
    for (int r = 0; r < rates->rowCount(); ++r) {
        const QString type = trimmed(*rates, r, "hylb");
        // A row without a member type belongs to nobody and is skipped.
        if (type.isEmpty()) continue;
        // The first delete has cleared the stored rows, so this one only matters when the packet
        // names a type twice. The later row wins: 0.9 followed by 0.8 leaves 0.8.
        db.exec(QStringLiteral("delete from Member_dzl where p_id=? and hylx=?"), {pid, type});
        db.exec(QStringLiteral("insert into Member_dzl (hylx, p_id, dzl) values (?,?,?)"),
                {type, pid, number(*rates, r, "dzl", 1.0)});
    }
}

QStringList goodsOfCategory(Database& db, const QString& cls)
{
    // The whole list is read before returning, so callers can run other statements for each goods
    // while they loop over it.
    QStringList out;
    QSqlQuery q = db.exec(QStringLiteral("select P_ID from PartBasic where P_Specifications=? order by P_ID"), {cls});
    while (q.next()) out << q.value(0).toString();
    return out;
}

// Saves the promotion of one goods and, if the dialog asks for it, spreads the member rates or the
// retail discount over its category. The two spreads are independent of each other. storePromotion
// has to run first, because the discount spread reads the rate it stored.
tp::Value updateCxsptj(Call& c)
{
    Database& db = c.db();
    const tp::DataPacket& p = c.packet("v1");
    const tp::DataPacket& rates = c.packet("v_hydj");
    needRecord(p, QStringLiteral("促销价格"));
    const QString pid = trimmed(p, 0, "p_id");
    needGoods(db, pid);
    storePromotion(db, p, 0, pid);

    // the prices shown in the dialog may have been changed there
    if (auto m = moneyIfCarried(p, 0, "P_RetailPrice"))
        db.exec(QStringLiteral("update PartBasic set P_RetailPrice=? where P_ID=?"), {bindMoney(*m), pid});
    if (auto m = moneyIfCarried(p, 0, "P_Member_Price"))
        db.exec(QStringLiteral("update PartBasic set P_Member_Price=? where P_ID=?"), {bindMoney(*m), pid});

    // The category in the packet takes precedence over the one on file; both spreads below work on
    // it.
    QString cls = trimmed(p, 0, "P_Specifications");
    if (cls.isEmpty()) cls = db.scalar(QStringLiteral("select P_Specifications from PartBasic where P_ID=?"), {pid}).toString();
    // If the field is not carried, the member rates stay untouched. If it is carried but off, they
    // are deleted for every target.
    if (carried(p, 0, "hydjyh")) {
        const bool on = flag(p, 0, "hydjyh");
        QStringList targets{pid};
        if (flag(p, 0, "hydjyh_splx")) targets << goodsOfCategory(db, cls);
        // The goods usually belongs to the category as well, so it would be handled twice without
        // this.
        targets.removeDuplicates();
        for (const QString& g : targets) storeMemberRates(db, g, on ? &rates : nullptr);
    }
    // Spreads the retail discount alone; special prices and validity of the other goods stay as
    // they are.
    if (flag(p, 0, "lbtj")) {
        // Taken from the table, so the category gets the capped value: a sent 1.2 is spread as
        // 1.0.
        const double dzl = db.scalar(QStringLiteral("select dzl from Part_Money where p_id=?"), {pid}).toDouble();
        for (const QString& g : goodsOfCategory(db, cls)) {
            // storePromotion has already stored and logged this one; going on would write a second
            // history line for it.
            if (g == pid) continue;
            if (exists(db, QStringLiteral("select 1 from Part_Money where p_id=?"), {g}))
                db.exec(QStringLiteral("update Part_Money set dzl=? where p_id=?"), {dzl, g});
            else
                db.exec(QStringLiteral("insert into Part_Money (p_id, dzl, Chain_ID) values (?,?,?)"), {g, dzl, text(p, 0, "Chain_ID")});
            // Each goods gets its own history line, so a rate that came through the category can
            // be traced from the goods itself.
            db.exec(QStringLiteral("insert into Part_Money_mx (p_id, rq, u_name, bz) values (?,?,?,?)"),
                    {g, clock::now(), text(p, 0, "u_name"), QStringLiteral("零售折扣:%1").arg(shortNumber(dzl))});
        }
    }
    c.setMessage(QString());
    return qint32(0);
}

// Takes the same kind of row as updateCxsptj but stores the promotion only, without prices, member
// rates or spreading. An unknown goods in any row refuses the whole batch, and an empty packet
// changes nothing. If a goods comes twice, the later row updates what the earlier one stored.
tp::Value updatePltj(Call& c)
{
    Database& db = c.db();
    const tp::DataPacket& p = c.packet("v1");
    for (int r = 0; r < p.rowCount(); ++r) {
        const QString pid = trimmed(p, r, "p_id");
        needGoods(db, pid);
        storePromotion(db, p, r, pid);
    }
    c.setMessage(QString());
    return qint32(0);
}

// ---- the price a member type pays -----------------------------------------------------------------

// One row per member type: what a member of that type pays for the goods at the till today,
// by the till's own pricing rule.
tp::Value selectSptjmx(Call& c)
{
    Database& db = c.db();
    const tp::DataPacket& in = c.packet("v0");
    needRecord(in, QStringLiteral("商品"));
    const QString pid = trimmed(in, 0, "P_ID");
    QSqlQuery g = db.exec(QStringLiteral("select P_Name, P_RetailPrice, P_Member_Price from PartBasic where P_ID=?"), {pid});
    if (!g.next()) refuse(QStringLiteral("商品不存在：%1").arg(pid));
    const QString name = g.value(0).toString();
    const tp::Currency retail = moneyOf(g.value(1));
    const tp::Currency member = moneyOf(g.value(2));
    // Empty when the goods has no promotion; the uses below then fall back to rate 1.0 and zero
    // special prices.
    const std::optional<tp::PromotionRow> pr = promotionOf(db, pid);
    // Fixed once, so that all rows are priced for the same day even if the call runs past
    // midnight.
    const QDate day = QDate::currentDate();
    const bool special = pr && tp::specialPriceHolds(*pr, day);

    tp::DataPacket out;
    using FT = tp::FieldType;
    // The order of these thirteen fields is the order of the values in appendRow below; a column
    // has to be added in both places.
    out.fields = {{QStringLiteral("hylx"), FT::String, 50},  {QStringLiteral("spmc"), FT::String, 200},
                  {QStringLiteral("lsj"), FT::Currency, 0},  {QStringLiteral("hyj"), FT::Currency, 0},
                  {QStringLiteral("lszk"), FT::Float, 0},    {QStringLiteral("hyzk"), FT::Float, 0},
                  {QStringLiteral("hyzkfa"), FT::String, 50}, {QStringLiteral("hydjzk"), FT::Float, 0},
                  {QStringLiteral("sptj"), FT::Boolean, 0},  {QStringLiteral("pttj"), FT::Currency, 0},
                  {QStringLiteral("hytj"), FT::Currency, 0}, {QStringLiteral("zzzk"), FT::Float, 0},
                  {QStringLiteral("zzsj"), FT::Currency, 0}};
    // read the types first: one statement at a time on the connection
    QList<QPair<QString, double>> types;
    // A type with no discount on file counts as 1.0, which is full price.
    QSqlQuery t = db.exec(QStringLiteral("select M_T_Name, Dzl from Member_Type order by id"));
    while (t.next()) types.append({t.value(0).toString(), t.value(1).isNull() ? 1.0 : t.value(1).toDouble()});
    for (const auto& [typeName, typeRateValue] : types) {
        tp::PricingLine line;
        line.pid = pid;
        line.mid = QStringLiteral("*"); // a member of this type
        line.retailPrice = retail;
        line.memberPrice = member;
        line.hyzk = typeRateValue;
        line.hylx = typeName;
        const QVariant own = db.scalar(QStringLiteral("select dzl from Member_dzl where p_id=? and hylx=?"), {pid, line.hylx});
        std::optional<tp::MemberTypeRate> typeRate;
        // A goods-specific rate exists only if there is a row and its dzl is not null. Otherwise
        // typeRate stays empty, which priceLine can tell apart from a rate of 1.0.
        if (own.isValid() && !own.isNull()) typeRate = tp::MemberTypeRate{own.toDouble()};
        const tp::PricingResult r = tp::priceLine(line, pr, typeRate, day);
        const int zsz = pr ? pr->zszZt : 0;
        // hydjzk is left null where the goods has no rate of its own for the type. The last value
        // is the price to pay, unit price times final rate: 10.00 at 0.9 gives 9.00.
        out.appendRow({line.hylx, name, QVariant::fromValue(retail), QVariant::fromValue(member), pr ? pr->dzl : 1.0,
                       line.hyzk, zsz != 0 ? QStringLiteral("按折上折方式") : QStringLiteral("按折扣率最低方式"),
                       typeRate ? QVariant(typeRate->dzl) : QVariant(), special,
                       QVariant::fromValue(pr ? pr->tjje : tp::Currency()), QVariant::fromValue(pr ? pr->hytjje : tp::Currency()),
                       r.dzl.toDouble(), QVariant::fromValue(r.xsdj * r.dzl)});
    }
    c.set("v1", tp::OleVariant(out));
    c.setMessage(QString());
    return qint32(0);
}

// ---- gift rules --------------------------------------------------------------------------------------

qint64 ruleId(const QString& text)
{
    // Returns -1 for anything that is not a whole number, which callers test as a negative id: "
    // 12 " gives 12, while "12a" and an empty text give -1.
    bool ok = false;
    const qint64 id = text.trimmed().toLongLong(&ok);
    return ok ? id : -1;
}

// Saves a gift rule: the head goes to cxfa and the gift goods to cxfamx. A blank id creates a
// rule, any other must exist. For an existing rule, head fields the packet does not carry keep
// their values, while the gift lines are always replaced as a whole. All checks come before the
// first write.
tp::Value updateCxfaM1s1(Call& c)
{
    Database& db = c.db();
    const tp::DataPacket& h = c.packet("v_dj");
    const tp::DataPacket& lines = c.packet("v_mx");
    needRecord(h, QStringLiteral("买一送一设置"));
    const QString idText = trimmed(h, 0, "id");
    const bool isNew = idText.isEmpty();
    qint64 id = -1;
    if (!isNew) {
        id = ruleId(idText);
        if (id < 0 || !exists(db, QStringLiteral("select 1 from cxfa where id=?"), {id}))
            refuse(QStringLiteral("该买一送一设置不存在：%1").arg(idText));
    }
    const QString pid = trimmed(h, 0, "p_id");
    if (isNew || carried(h, 0, "p_id")) needGoods(db, pid);
    const double msl = number(h, 0, "msl");
    // the till divides the sold quantity by it
    if ((isNew || carried(h, 0, "msl")) && msl <= 0) refuse(QStringLiteral("请输入正确的购买数量！"));
    if (lines.rowCount() == 0) refuse(QStringLiteral("请选择要赠送的商品！"));
    double gifts = 0;
    for (int r = 0; r < lines.rowCount(); ++r) {
        needGoods(db, trimmed(lines, r, "p_id"));
        if (number(lines, r, "zssl") < 0) refuse(QStringLiteral("请输入正确的赠送数量！"));
        // The total is used only in the generated rule text; each line stores its own quantity.
        gifts += number(lines, r, "zssl");
    }

    Values v("cxfa");
    v.set("rq", clock::now());
    if (isNew || carried(h, 0, "p_id")) v.set("p_id", pid);
    if (isNew || carried(h, 0, "yxq")) {
        // Without a validity range both dates are stored empty, so dates left in the dialog do not
        // survive. left(10) drops a time of day and keeps the length of yyyy-MM-dd.
        const bool ranged = flag(h, 0, "yxq");
        v.set("ksrq", ranged ? text(h, 0, "rq1").left(10) : QString());
        v.set("jzrq", ranged ? text(h, 0, "rq2").left(10) : QString());
    }
    if (isNew || carried(h, 0, "qy")) v.set("zt", flag(h, 0, "qy") ? 1 : 0);
    if (isNew || carried(h, 0, "msl")) v.set("xssl", msl);
    QString rule = text(h, 0, "cxfs");
    // Buying 2 with gift lines of 1 and 2 gives 买2送3. A text sent by the dialog is kept as it is.
    if (rule.isEmpty()) rule = QStringLiteral("买%1送%2").arg(shortNumber(msl), shortNumber(gifts));
    v.set("zsfs", rule);
    if (isNew || carried(h, 0, "u_name")) v.set("u_name", text(h, 0, "u_name"));
    if (isNew || carried(h, 0, "bz")) v.set("bz", text(h, 0, "bz"));
    if (isNew) {
        v.insert(db);
        // The gift lines below need the id as their cxfa_id, so it is read back once the head is
        // stored.
        id = db.scalar(QStringLiteral("select max(id) from cxfa")).toLongLong();
    } else {
        v.update(db, QStringLiteral("id=?"), {id});
        // The lines are then written anew from the packet, so the caller has to send the complete
        // list; a gift left out of it is gone.
        db.exec(QStringLiteral("delete from cxfamx where cxfa_id=?"), {id});
    }
    for (int r = 0; r < lines.rowCount(); ++r)
        db.exec(QStringLiteral("insert into cxfamx (cxfa_id, p_id, zssl, bz) values (?,?,?,?)"),
                {id, trimmed(lines, r, "p_id"), number(lines, r, "zssl"), text(lines, r, "bz")});
    c.setMessage(QString());
    return qint32(0);
}

tp::Value deleteM1s1(Call& c)
{
    Database& db = c.db();
    const qint64 id = ruleId(c.str("id"));
    if (id < 0 || !exists(db, QStringLiteral("select 1 from cxfa where id=?"), {id}))
        refuse(QStringLiteral("该买一送一设置不存在：%1").arg(c.str("id")));
    // Lines go before the head, so that no moment leaves gift lines pointing to a rule that does
    // not exist.
    db.exec(QStringLiteral("delete from cxfamx where cxfa_id=?"), {id});
    db.exec(QStringLiteral("delete from cxfa where id=?"), {id});
    c.setMessage(QString());
    return qint32(0);
}

} // namespace

// selectSptjmx only computes and is registered as a read. The others write to several tables and
// need Tx::Write to keep them in step when a row is refused.
void registerPromotions(MethodRegistry& r)
{
    r.add("Update_cxsptj", updateCxsptj, Tx::Write);
    r.add("Update_Pltj", updatePltj, Tx::Write);
    r.add("Select_sptjmx", selectSptjmx, Tx::Read);
    r.add("Update_cxfa_m1s1", updateCxfaM1s1, Tx::Write);
    r.add("Delete_M1s1", deleteM1s1, Tx::Write);
}

} // namespace srv::master
