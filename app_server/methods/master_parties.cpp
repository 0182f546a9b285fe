// Customers and suppliers: records, codes, types, opening balances and deletion.
#include "master_common.h"
#include "ledger/Ledger.h"
#include "money_common.h"
#include "short_code.h"

namespace srv::master {

namespace {

// The two party tables share their rules; only names differ.
struct Side {
    // Goes into refusal texts as the %1 of messages such as %1不存在, so it must read well inside a
    // sentence.
    QString what;            // 客户 / 供货商
    const char* table;       // the record table
    const char* key;         // its code column
    const char* name;        // its name column
    const char* type;        // its type column
    const char* typeTable;   // the type tree
    const char* balance;     // the live balance (a cache of the heads)
    const char* opening;     // the opening balance
    const char* userField;   // the packet's operator field (not a column)
    // Column names in lower case. updateParty passes them only when an existing record is changed,
    // not for a new one.
    QSet<QString> keepIfBlank; // texts the dialog always sends blank
    const char* head;        // document heads
    const char* headParty;
    const char* headPartyName;
    const char* headDue;
    const char* headUser;
    const char* headEntry;
    // Complete SQL condition, pasted in brackets after an "and". A side with nothing to leave out
    // needs a condition that is always true, hence 1=1 for suppliers.
    const char* headFilter;  // heads of this table that are not the party's (terminal sales)
    const char* alloc;       // allocation rows
    const char* movementKinds; // movement rows that name the party by code
    const char* tempKinds;   // temporary documents and orders of this side
    const char* shortCode;   // the pinyin short code of the name
};

const Side& customers()
{
    // Filled by position, so the order must follow the members of Side exactly. Two neighbouring
    // column names swapped here would still compile and send queries to the wrong column. The
    // object is built on the first call and lives until the program ends, so the returned
    // reference may be kept.
    static const Side s{QStringLiteral("客户"), "CustomerBasic", "C_ID", "C_Name", "C_Type", "Customer_Type", "C_Money",
                        "Customer_Qcje", "U_Name",
                        {QStringLiteral("c_nameshort"), QStringLiteral("c_zt"), QStringLiteral("c_birthday"), QStringLiteral("carno"),
                         QStringLiteral("c_type")},
                        "PJ_CK", "C_id", "C_Name", "YS_je", "U_Name", "ck_jrrq", "id not like 'LS%'", "KhFk",
                        "zt in (4,5,15,16) and id not like 'LS%'", "4,5,44", "C_NameShort"};
    return s;
}

const Side& suppliers()
{
    static const Side s{QStringLiteral("供货商"), "ProvideBasic", "Provide_id", "Provide_Name", "P_Type", "Provide_Type",
                        "Provide_Money", "Provide_Qcje", "U_name",
                        {QStringLiteral("provide_nameshort"), QStringLiteral("p_type")},
                        "PJ_RK", "Provide_id", "Provide_Name", "YF_je", "u_name", "rk_jrrq", "1=1", "GhsFk", "zt in (2,3)",
                        "2,3,22", "Provide_NameShort"};
    return s;
}

// Fills %1, %2 and so on with table and column names, which SQL cannot bind as parameters; values
// stay as ? and are bound by the caller. With {"CustomerBasic", "C_ID"}, "select 1 from %1 where
// %2=?" becomes "select 1 from CustomerBasic where C_ID=?". Each arg() call replaces the lowest
// marker left, so the names must come in marker order. The % in 'LS%' is no marker because no
// digit follows it.
QString sql(const char* pattern, std::initializer_list<const char*> names)
{
    QString s = QLatin1String(pattern);
    for (const char* n : names) s = s.arg(QLatin1String(n));
    return s;
}

bool partyExists(Database& db, const Side& s, const QString& code)
{
    return exists(db, sql("select 1 from %1 where %2=?", {s.table, s.key}), {code});
}

// Refuses a party type that is not on file.
void needType(Database& db, const Side& s, const QString& type)
{
    if (!exists(db, sql("select 1 from %1 where Child_Num=?", {s.typeTable}), {type}))
        refuse(QStringLiteral("%1类型不存在：%2").arg(s.what, type));
}

// The type a packet names: its code, else its caption (imports), else the root.
QString typeCode(Database& db, const Side& s, const tp::DataPacket& p)
{
    // A code in the packet is returned unchecked; updateParty runs needType on the result,
    // whichever of the three ways it came.
    const QString code = trimmed(p, 0, s.type);
    if (!code.isEmpty()) return code;
    const QString caption = trimmed(p, 0, "NoteName");
    if (!caption.isEmpty()) {
        // Two types may share a caption; ordering by id makes the one with the lowest id win each
        // time.
        const QVariant v = db.scalar(sql("select Child_Num from %1 where NoteName=? order by id", {s.typeTable}), {caption});
        if (v.isValid() && !v.toString().isEmpty()) return v.toString();
    }
    return QStringLiteral("00000001");
}

// The opening balance a packet carries: in the balance field, else in the opening field.
std::optional<tp::Currency> openingOf(const Side& s, const tp::DataPacket& p)
{
    // The test is whether the field is carried, not whether the amount differs from zero. A
    // carried balance of 0 is therefore returned as 0 and the opening field is not looked at.
    if (auto m = moneyIfCarried(p, 0, s.balance)) return m;
    return moneyIfCarried(p, 0, s.opening);
}

// The opening balance of a party on file (0 when there is none).
tp::Currency storedOpening(Database& db, const Side& s, const QString& code)
{
    // Both updateParty and changesOpeningBalance compare against this figure, so they agree on
    // what counts as a change.
    return moneyOf(db.scalar(sql("select %1 from %2 where %3=?", {s.opening, s.table, s.key}), {code}));
}

// Finds the head by the same marks writeOpeningHead gives it, Dj_zt 3 and the text 期初建账. Change
// them in one place only and existing opening heads are no longer found. The result is empty when
// the party has none.
QString openingHead(Database& db, const Side& s, const QString& code)
{
    const QVariant v = db.scalar(sql("select id from %1 where %2=? and Dj_zt=3 and sm=? order by id", {s.head, s.headParty}),
                                 {code, QStringLiteral("期初建账")});
    return v.isValid() ? v.toString() : QString();
}

void writeOpeningHead(Database& db, const Side& s, const QString& code, const QString& name, tp::Currency amount, const QString& user)
{
    const QString id = ledger::nextNumber(db, QStringLiteral("QC"));
    // Taken once, so that Date_Time and the entry column hold the same moment.
    const QString stamp = clock::now();
    Values v(s.head);
    v.set("id", id);
    v.set("Dj_zt", 3);
    v.set("Date_Time", stamp);
    v.set(s.headParty, code);
    v.set(s.headPartyName, name);
    v.set(s.headDue, bindMoney(amount));
    v.set("sm", QStringLiteral("期初建账"));
    v.set(s.headUser, user);
    v.set("Chain_ID", mm::branchIdOf(db, user));
    v.set(s.headEntry, stamp);
    v.insert(db);
}

// Creates a party when zt is 0 and otherwise changes the one on file. Both ways run through
// codeRefusal first, which is told whether the code is already known. The steps after a refuse()
// rely on it not returning.
tp::Value updateParty(Call& c, const Side& s, const char* packetArg)
{
    Database& db = c.db();
    const tp::DataPacket& p = c.packet(packetArg);
    needRecord(p, s.what);
    const int zt = c.integer("zt");
    const QString code = trimmed(p, 0, s.key);
    const bool known = !code.isEmpty() && partyExists(db, s, code);
    if (const QString no = codeRefusal(s.what, code, known, zt); !no.isEmpty()) refuse(no);
    // The operator matters only for an opening head: he is stored on it and decides its Chain_ID.
    const QString user = carried(p, 0, s.userField) ? text(p, 0, s.userField) : c.loggedInOperator();
    // Columns that are not copied from the packet in either case. The code is set trimmed, and the
    // two amounts follow their own rules below.
    const QSet<QString> balances{QString::fromLatin1(s.key).toLower(), QString::fromLatin1(s.balance).toLower(),
                                 QString::fromLatin1(s.opening).toLower()};
    Values v(s.table);
    if (zt == 0) {
        v.fromPacket(p, 0, balances);
        v.set(s.key, code);
        v.set(s.type, typeCode(db, s, p));
        // A new customer whose packet carries C_Money 500 is stored with C_Money 0 and
        // Customer_Qcje 500, and then gets an opening head with YS_je 500. Storing 500 in the
        // balance as well would count the amount twice.
        const tp::Currency opening = openingOf(s, p).value_or(tp::Currency());
        // the balance arrives with the opening head (the cache triggers)
        v.set(s.balance, 0.0);
        v.set(s.opening, bindMoney(opening));
    } else {
        // the live balance is the heads' business, never the dialog's
        v.fromPacket(p, 0, balances, s.keepIfBlank);
    }
    // A new record has its type set above and is always checked. A changed record is checked only
    // if the packet brought a type along.
    if (v.has(s.type)) needType(db, s, v.get(s.type).toString());

    if (zt == 0) {
        v.insert(db);
        // Receives the names of the columns but not the party's name itself, so the record has to
        // be written before this call.
        fillShortCode(db, s.table, s.key, code, s.name, s.shortCode);
        const tp::Currency opening = moneyOf(v.get(s.opening));
        // The party's row must already be there, since the head's amount is carried over into its
        // balance. An opening of zero gets no head.
        if (!opening.isZero()) writeOpeningHead(db, s, code, v.get(s.name).toString(), opening, user);
        c.setMessage(QString());
        return qint32(0);
    }

    v.update(db, sql("%1=?", {s.key}), {code});
    fillShortCode(db, s.table, s.key, code, s.name, s.shortCode);
    // A changed opening balance counts only while nothing but the opening head is on file.
    const auto wanted = openingOf(s, p);
    if (wanted && *wanted != storedOpening(db, s, code)) {
        // Read back after the update, so that a new opening head shows the name as just saved,
        // even if this packet changed it.
        const QString name = db.scalar(sql("select %1 from %2 where %3=?", {s.name, s.table, s.key}), {code}).toString();
        const QString head = openingHead(db, s, code);
        // Looks for heads other than the opening one. For customers, heads whose id starts with LS
        // do not count, so terminal sales alone do not block the change.
        const bool others = exists(db, sql("select 1 from %1 where %2=? and id<>? and (%3)", {s.head, s.headParty, s.headFilter}),
                                   {code, head});
        // The opening head may stand on either side of an allocation, so both id columns are
        // searched. Without a head there is nothing to search for.
        const bool allocated = !head.isEmpty() && exists(db, sql("select 1 from %1 where FkTo_ID=? or Fk_ID=?", {s.alloc}), {head, head});
        // If either test finds something, the opening balance stays as it was while the other
        // changes to the record are kept, and the call ends normally.
        if (!others && !allocated) {
            // With 500 on file, a wanted 0 deletes the head and a wanted 300 changes its amount to
            // 300. With no head on file, a wanted 200 writes a new one.
            if (wanted->isZero()) {
                if (!head.isEmpty()) db.exec(sql("delete from %1 where id=?", {s.head}), {head});
            } else if (!head.isEmpty()) {
                db.exec(sql("update %1 set %2=? where id=?", {s.head, s.headDue}), {bindMoney(*wanted), head});
            } else {
                writeOpeningHead(db, s, code, name, *wanted, user);
            }
            // Keeps the opening column equal to the head. Otherwise the next save would compare
            // against the old figure and see a change again.
            db.exec(sql("update %1 set %2=? where %3=?", {s.table, s.opening, s.key}), {bindMoney(*wanted), code});
        }
    }
    c.setMessage(QString());
    return qint32(0);
}

// Shared by the single and the list deletion. All checks come before the delete, and any refusal
// leaves the record in place.
void deleteParty(Database& db, const Side& s, const QString& code)
{
    QSqlQuery q = db.exec(sql("select %1 from %2 where %3=?", {s.balance, s.table, s.key}), {code});
    if (!q.next()) refuse(QStringLiteral("%1不存在：%2").arg(s.what, code));
    // Blocks on a balance of either sign, a debt as well as a prepayment.
    if (!moneyOf(q.value(0)).isZero()) refuse(QStringLiteral("该%1还有未结清的欠款或预付款，不能删除：%2").arg(s.what, code));
    // Unlike the test in updateParty, this one does not leave out the opening head. An opening
    // balance has to be set to 0 first, which removes that head, before the party can go.
    if (exists(db, sql("select 1 from %1 where %2=? and (%3)", {s.head, s.headParty, s.headFilter}), {code}))
        refuse(QStringLiteral("该%1已经发生过业务，不能删除：%2").arg(s.what, code));
    // StockChange serves both sides through the one column DW_ID, so the kinds decide whose code
    // it is: 2 and 3 for suppliers, 4, 5, 15 and 16 for customers.
    if (exists(db, sql("select 1 from StockChange where DW_ID=? and %1", {s.movementKinds}), {code}))
        refuse(QStringLiteral("该%1已经发生过业务，不能删除：%2").arg(s.what, code));
    // Provide_id is the party column here for customers too; the kinds keep a customer and a
    // supplier with the same code apart.
    if (exists(db, sql("select 1 from TempSheet where Provide_id=? and SaveZT in (0,2) and zt in (%1)", {s.tempKinds}), {code}))
        refuse(QStringLiteral("该%1有未过账的单据，不能删除：%2").arg(s.what, code));
    db.exec(sql("delete from %1 where %2=?", {s.table, s.key}), {code});
}

tp::Value deleteOne(Call& c, const Side& s, const char* arg)
{
    deleteParty(c.db(), s, c.str(arg).trimmed());
    c.setMessage(QString());
    return qint32(0);
}

// The packet argument is called C_id_List for suppliers as well; only the field inside it differs.
tp::Value deleteMany(Call& c, const Side& s, const char* field)
{
    // all or nothing: one refusal rolls back the whole list
    for (const QString& code : codeList(c.packet("C_id_List"), field)) deleteParty(c.db(), s, code);
    c.setMessage(QString());
    return qint32(0);
}

tp::Value moveToType(Call& c, const Side& s, const char* field)
{
    Database& db = c.db();
    const QString type = c.str("lbid").trimmed();
    // Checked once before the loop, so an unknown type is refused before any party is touched.
    needType(db, s, type);
    for (const QString& code : codeList(c.packet("v0"), field)) {
        // each one a change of the party's record
        if (const QString no = codeRefusal(s.what, code, partyExists(db, s, code), 1); !no.isEmpty()) refuse(no);
        db.exec(sql("update %1 set %2=? where %3=?", {s.table, s.type, s.key}), {type, code});
    }
    c.setMessage(QString());
    return qint32(0);
}

tp::Value proposeCode(Call& c, const Side& s, const char* arg)
{
    // Only a suggestion handed back in the caller's argument. Whether the code can be used is
    // decided by codeRefusal when the record is saved.
    c.set(arg, nextCode(c.db(), s.table, s.key, 5));
    c.setMessage(QString());
    return qint32(0);
}

} // namespace

// Tells, without writing, whether an Update call would ask for another opening balance. It reads
// the packet through openingOf just as updateParty does. With 500 on file, a carried 500 gives
// false and 300 gives true. True does not mean the change will take effect, because updateParty
// may still keep the old figure.
bool changesOpeningBalance(Call& c, Party party)
{
    const Side& s = party == Party::Customer ? customers() : suppliers();
    const tp::DataPacket& p = c.packet(party == Party::Customer ? "khxx" : "ghsxx");
    // Must come before row 0 is read; an empty packet is left for updateParty to refuse.
    if (p.rowCount() == 0) return false;
    const auto wanted = openingOf(s, p);
    if (!wanted) return false;
    if (c.integer("zt") == 0) return !wanted->isZero();
    return *wanted != storedOpening(c.db(), s, trimmed(p, 0, s.key));
}

// Each pair of methods shares one function and differs in the Side and in the argument or field
// names, which are spelled as the callers send them. The deletions and type moves need Tx::Write
// so that a refusal halfway through a list undoes the earlier rows.
void registerParties(MethodRegistry& r)
{
    r.add("Get_AutoKhid", [](Call& c) { return proposeCode(c, customers(), "C_id"); }, Tx::Read);
    r.add("Update_Khxx", [](Call& c) { return updateParty(c, customers(), "khxx"); }, Tx::Write);
    r.add("Delete_KHxx", [](Call& c) { return deleteOne(c, customers(), "c_id"); }, Tx::Write);
    r.add("Delete_Khxx_Pl", [](Call& c) { return deleteMany(c, customers(), "c_id"); }, Tx::Write);
    r.add("Update_Khxx_lb", [](Call& c) { return moveToType(c, customers(), "C_ID"); }, Tx::Write);
    r.add("Get_AutoGhsid", [](Call& c) { return proposeCode(c, suppliers(), "P_id"); }, Tx::Read);
    r.add("Update_Ghsxx", [](Call& c) { return updateParty(c, suppliers(), "ghsxx"); }, Tx::Write);
    r.add("Delete_Ghsxx", [](Call& c) { return deleteOne(c, suppliers(), "p_id"); }, Tx::Write);
    r.add("Delete_Ghsxx_Pl", [](Call& c) { return deleteMany(c, suppliers(), "Provide_id"); }, Tx::Write);
    r.add("Update_Ghsxx_lb", [](Call& c) { return moveToType(c, suppliers(), "Provide_id"); }, Tx::Write);
}

} // namespace srv::master
