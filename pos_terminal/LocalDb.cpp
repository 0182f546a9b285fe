/*
 * Runs SQL on one SQLite file and returns the rows as typed packets. Statement prepares and binds
 * the text, and a failure becomes a tp::Exception with the engine's message. select settles a
 * column's type from its declaration, else from its name among the known local columns, else from
 * the values seen. open makes or checks the file first, and the upgrade functions then work on
 * that same connection. The working connection is one shared object that has to be opened before
 * use.
 */
#include "LocalDb.h"
#include "protocol/Exception.h"
#include "protocol/SqliteFunctions.h"
#include "server_access/U_Public_Net.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <sqlite3.h>

namespace pos {

namespace {

QString errorOf(sqlite3* h) { return QString::fromUtf8(sqlite3_errmsg(h)); }

// Owns one prepared statement and finalizes it also when a failed step throws. Two copies would
// finalize the same pointer, so copying is barred.
struct Statement {
    sqlite3_stmt* st = nullptr;
    Statement(sqlite3* h, const QString& sql, const QVariantList& binds)
    {
        if (!h) throw tp::Exception(QStringLiteral("本地数据库没有打开！"));
        const QByteArray text = sql.toUtf8();
        // For text holding nothing but blanks or a comment SQLite answers OK with a null
        // statement, so st is tested as well.
        if (sqlite3_prepare_v2(h, text.constData(), int(text.size()), &st, nullptr) != SQLITE_OK || !st) {
            const QString err = errorOf(h);
            // The destructor does not run for a constructor that throws, so the statement is freed
            // here; finalizing null does nothing.
            sqlite3_finalize(st);
            throw tp::Exception(err.isEmpty() ? QStringLiteral("空语句") : err);
        }
        for (int i = 0; i < binds.size(); ++i) bind(i + 1, binds[i]);
    }
    ~Statement() { sqlite3_finalize(st); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // Picks the storage class from the variant's own type: Currency goes as a floating-point
    // number, a boolean as 1 or 0, and a type without a case, dates included, as the text QVariant
    // makes of it.
    void bind(int i, const QVariant& v)
    {
        if (!v.isValid() || v.isNull()) { sqlite3_bind_null(st, i); return; }
        if (v.canConvert<tp::Currency>() && v.metaType() == QMetaType::fromType<tp::Currency>()) {
            sqlite3_bind_double(st, i, v.value<tp::Currency>().toDouble());
            return;
        }
        switch (v.metaType().id()) {
        case QMetaType::Bool: sqlite3_bind_int(st, i, v.toBool() ? 1 : 0); return;
        case QMetaType::Int: case QMetaType::LongLong: case QMetaType::UInt: case QMetaType::ULongLong:
            sqlite3_bind_int64(st, i, v.toLongLong()); return;
        case QMetaType::Double: case QMetaType::Float: sqlite3_bind_double(st, i, v.toDouble()); return;
        case QMetaType::QByteArray: {
            const QByteArray b = v.toByteArray();
            // SQLITE_TRANSIENT makes SQLite copy the bytes, since b is gone before the statement
            // is stepped.
            sqlite3_bind_blob(st, i, b.constData(), int(b.size()), SQLITE_TRANSIENT);
            return;
        }
        default: {
            const QByteArray t = v.toString().toUtf8();
            sqlite3_bind_text(st, i, t.constData(), int(t.size()), SQLITE_TRANSIENT);
        }
        }
    }
};

// The packet type of a declared column type; false when the declaration says nothing.
bool typeOfDecl(const QString& declared, tp::FieldDef& f)
{
    static const QRegularExpression sized(QStringLiteral("^(n?varchar|n?char)\\s*\\((\\d+)\\)"));
    const QString d = declared.trimmed().toLower();
    if (d.isEmpty()) return false;
    const auto m = sized.match(d);
    if (m.hasMatch()) { f.type = tp::FieldType::String; f.size = m.captured(2).toInt(); return true; }
    f.size = 0;
    if (d.startsWith(QLatin1String("varchar"))) { f.type = tp::FieldType::String; f.size = 255; return true; }
    if (d == QLatin1String("text") || d == QLatin1String("memo")) { f.type = tp::FieldType::Memo; return true; }
    if (d.startsWith(QLatin1String("int")) || d == QLatin1String("smallint")) { f.type = tp::FieldType::Integer; return true; }
    if (d == QLatin1String("bit")) { f.type = tp::FieldType::Boolean; return true; }
    if (d == QLatin1String("money")) { f.type = tp::FieldType::Currency; return true; }
    if (d == QLatin1String("float") || d == QLatin1String("real") || d == QLatin1String("double")) { f.type = tp::FieldType::Float; return true; }
    if (d == QLatin1String("date")) { f.type = tp::FieldType::Date; return true; }
    if (d == QLatin1String("datetime")) { f.type = tp::FieldType::DateTime; return true; }
    if (d == QLatin1String("image")) { f.type = tp::FieldType::Blob; return true; }
    return false;
}

// SQLite keeps the storage class per value, so two rows of one column may give different variant
// types. The bytes are copied because SQLite's pointers do not outlive the next step.
QVariant cellOf(sqlite3_stmt* st, int i)
{
    switch (sqlite3_column_type(st, i)) {
    case SQLITE_NULL: return {};
    case SQLITE_INTEGER: return qint64(sqlite3_column_int64(st, i));
    case SQLITE_FLOAT: return sqlite3_column_double(st, i);
    case SQLITE_BLOB:
        return QByteArray(static_cast<const char*>(sqlite3_column_blob(st, i)), sqlite3_column_bytes(st, i));
    default:
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i)), sqlite3_column_bytes(st, i));
    }
}

// Columns of the local tables by name, for result columns the engine cannot trace to a table:
// answered only when every table that has the name gives it one packet type.
const QHash<QString, tp::FieldDef>& knownColumns(const LocalDb& db)
{
    // One list per file path, read at the first select on that path and kept until the program
    // ends.
    static QHash<QString, QHash<QString, tp::FieldDef>> byFile;
    auto it = byFile.find(db.path());
    if (it != byFile.end()) return *it;
    QHash<QString, tp::FieldDef> known;
    QSet<QString> ambiguous;
    for (const QString& t : LocalSchema::tables()) {
        Statement s(db.handle(), QStringLiteral("select name, type from pragma_table_info(?)"), {t});
        while (sqlite3_step(s.st) == SQLITE_ROW) {
            tp::FieldDef f;
            f.name = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s.st, 0)));
            if (!typeOfDecl(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s.st, 1))), f)) continue;
            const QString key = f.name.toLower();
            auto k = known.find(key);
            // The first table with the name sets its type. A different type elsewhere marks the
            // name as ambiguous, while equal types keep the larger size: varchar(50) and
            // varchar(100) give 100.
            if (k == known.end()) known.insert(key, f);
            else if (k->type != f.type) ambiguous.insert(key);
            else k->size = std::max(k->size, f.size);
        }
    }
    // Marked names go after all tables are read; dropped earlier, a later table could put the name
    // back with its own type.
    for (const QString& a : ambiguous) known.remove(a);
    return *byFile.insert(db.path(), known);
}

} // namespace

LocalDb::~LocalDb() { close(); }

void LocalDb::close()
{
    if (m_db) sqlite3_close_v2(m_db);
    m_db = nullptr;
}

bool LocalDb::open(const QString& path, QString* error)
{
    close();
    // Asked before opening, since SQLite would create the file; the answer decides the create
    // flag, the schema and the clean-up.
    const bool existed = QFileInfo::exists(path);
    if (!existed) QDir().mkpath(QFileInfo(path).absolutePath());
    sqlite3* h = nullptr;
    const QByteArray p = QFile::encodeName(path);
    if (sqlite3_open_v2(p.constData(), &h, SQLITE_OPEN_READWRITE | (existed ? 0 : SQLITE_OPEN_CREATE), nullptr) != SQLITE_OK) {
        if (error) *error = h ? errorOf(h) : QStringLiteral("无法打开文件");
        sqlite3_close_v2(h);
        return false;
    }
    m_db = h;
    m_path = path;
    sqlite3_busy_timeout(h, 5000);
    tp::SqliteFunctions::install(h);
    try {
        // a file that is not a database fails here, not on the first sale
        scalar(QStringLiteral("select count(*) from sqlite_master"));
        // a write-ahead log: one flush per posting instead of several, still durable at commit
        scalar(QStringLiteral("pragma journal_mode=wal"));
        if (!existed) {
            // no password protects the file: only its owner may read it
            QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            // If a create statement throws, t rolls back while the connection is still open,
            // before the handler below closes it.
            LocalTransaction t(*this);
            for (const QString& s : LocalSchema::createStatements()) exec(s);
            t.commit();
        }
        // a table an older file lacks simply gets no index
        for (const QString& s : LocalSchema::indexStatements()) {
            try {
                exec(s);
            } catch (const tp::Exception&) {
            }
        }
    } catch (const tp::Exception& e) {
        if (error) *error = e.message();
        close();
        // Deletes just a file that this call created, so that the next open builds the whole
        // schema again; a file that was there before is kept.
        if (!existed) QFile::remove(path);
        return false;
    }
    return true;
}

// Cells are gathered in one flat list, row after row: with three columns, column 1 sits at 1, 4
// and 7. They join the packet last, because untyped columns need their values seen first.
tp::DataPacket LocalDb::select(const QString& sql, const QVariantList& binds) const
{
    Statement s(m_db, sql, binds);
    const int n = sqlite3_column_count(s.st);
    tp::DataPacket p;
    std::vector<bool> typed(size_t(n), false);
    const auto& known = knownColumns(*this);
    for (int i = 0; i < n; ++i) {
        tp::FieldDef f;
        f.name = QString::fromUtf8(sqlite3_column_name(s.st, i));
        // SQLite reports a declaration only for a result column taken straight from a table
        // column. A count(*) has none and goes on to the name, then to the values.
        const char* decl = sqlite3_column_decltype(s.st, i);
        if (decl && typeOfDecl(QString::fromUtf8(decl), f)) {
            typed[size_t(i)] = true;
        } else if (auto k = known.find(f.name.toLower()); k != known.end()) {
            f.type = k->type;
            f.size = k->size;
            typed[size_t(i)] = true;
        }
        p.fields.append(f);
    }
    int rc;
    std::vector<int> maxLen(size_t(n), 0);
    std::vector<int> seen(size_t(n), 0); // bit 1 integer, 2 float, 4 text, 8 blob
    QList<QVariant> cells; // stored once the fields have their types
    while ((rc = sqlite3_step(s.st)) == SQLITE_ROW) {
        QList<QVariant>& row = cells;
        for (int i = 0; i < n; ++i) {
            QVariant v = cellOf(s.st, i);
            if (!typed[size_t(i)] && v.isValid()) {
                const int t = sqlite3_column_type(s.st, i);
                seen[size_t(i)] |= t == SQLITE_INTEGER ? 1 : t == SQLITE_FLOAT ? 2 : t == SQLITE_BLOB ? 8 : 4;
                if (t == SQLITE_TEXT) maxLen[size_t(i)] = std::max(maxLen[size_t(i)], int(v.toString().size()));
            }
            row.append(v);
        }
    }
    if (rc != SQLITE_DONE) throw tp::Exception(errorOf(m_db));
    // expressions take their type from their values, as the server types them
    for (int i = 0; i < n; ++i) {
        if (typed[size_t(i)]) continue;
        tp::FieldDef& f = p.fields[i];
        const int s2 = seen[size_t(i)];
        // Text outweighs the other kinds: integers with text give 5, a String as long as the
        // longest text, and integers with floats give 3, a Float. Blobs mixed with numbers also
        // become String. A column of nulls ends as a String of size 1.
        if (s2 & 4 || ((s2 & 8) && (s2 & 3))) { f.type = tp::FieldType::String; f.size = std::max(maxLen[size_t(i)], 1); }
        else if (s2 & 8) f.type = tp::FieldType::Blob;
        else if (s2 & 2) f.type = tp::FieldType::Float;
        else if (s2 & 1) f.type = tp::FieldType::Integer;
        else { f.type = tp::FieldType::String; f.size = 1; }
    }
    for (int c = 0; c < n; ++c) {
        const tp::FieldType t = p.fields[c].type;
        for (qsizetype i = c; i < cells.size(); i += n) {
            QVariant& v = cells[i];
            // A value that normalizeCell refuses for the column's type becomes null, so one odd
            // cell does not fail the whole query.
            if (v.isValid() && !tp::DataPacket::normalizeCell(t, v)) v = QVariant();
        }
    }
    p.appendCells(cells);
    return p;
}

// Any rows the statement gives are stepped through and dropped. The count belongs to the latest
// insert, update or delete, so after a create or savepoint it says nothing about that statement.
int LocalDb::exec(const QString& sql, const QVariantList& binds) const
{
    Statement s(m_db, sql, binds);
    int rc;
    while ((rc = sqlite3_step(s.st)) == SQLITE_ROW) {}
    if (rc != SQLITE_DONE) throw tp::Exception(errorOf(m_db));
    return sqlite3_changes(m_db);
}

// Reads the first column of the first row and steps no further. A null value and no row both come
// back invalid, which toInt turns into 0 and toString into an empty text.
QVariant LocalDb::scalar(const QString& sql, const QVariantList& binds) const
{
    Statement s(m_db, sql, binds);
    const int rc = sqlite3_step(s.st);
    if (rc == SQLITE_ROW) {
        return cellOf(s.st, 0);
    }
    if (rc != SQLITE_DONE) throw tp::Exception(errorOf(m_db));
    return {};
}

// Opens no transaction of its own: when the third row fails, the first two stay written unless the
// caller rolls them back.
void LocalDb::execEach(const QString& sql, int count, const std::function<QVariantList(int)>& row) const
{
    Statement s(m_db, sql, {});
    for (int i = 0; i < count; ++i) {
        sqlite3_reset(s.st);
        // A reset keeps the old values, so without this a shorter list would carry over those of
        // the row before.
        sqlite3_clear_bindings(s.st);
        const QVariantList binds = row(i);
        for (int b = 0; b < binds.size(); ++b) s.bind(b + 1, binds[b]);
        int rc;
        while ((rc = sqlite3_step(s.st)) == SQLITE_ROW) {}
        if (rc != SQLITE_DONE) throw tp::Exception(errorOf(m_db));
    }
}

// "immediate" takes the write lock at once, so waiting for another writer happens here and not at
// the first write. SQLite refuses a begin inside an open transaction.
void LocalDb::begin() const { exec(QStringLiteral("begin immediate")); }
void LocalDb::commit() const { exec(QStringLiteral("commit")); }
void LocalDb::rollback() const
{
    // Autocommit is off only inside a transaction, so nothing is sent when the engine has already
    // rolled back by itself. The result is ignored because LocalTransaction calls this from its
    // destructor, which must not throw.
    if (m_db && !sqlite3_get_autocommit(m_db)) sqlite3_exec(m_db, "rollback", nullptr, nullptr, nullptr);
}

bool LocalDb::hasTable(const QString& table) const
{
    return scalar(QStringLiteral("select count(*) from sqlite_master where type='table' and lower(name)=lower(?)"), {table}).toInt() > 0;
}

bool LocalDb::hasColumn(const QString& table, const QString& column) const
{
    return scalar(QStringLiteral("select count(*) from pragma_table_info(?) where lower(name)=lower(?)"), {table, column}).toInt() > 0;
}

// ---- upgrade of an older file --------------------------------------------------------------------

namespace LocalSchema {

// The names are cut from the schema text once and kept. Each create statement has to begin with
// lower-case "create table" and the bare name, or an empty name lands in the list.
QStringList tables()
{
    static const QStringList names = [] {
        QStringList n;
        static const QRegularExpression re(QStringLiteral("^create table (\\w+)"));
        for (const QString& s : createStatements()) n.append(re.match(s).captured(1));
        return n;
    }();
    return names;
}

QList<Step> stepStatements(int step)
{
    auto add = [](const char* table, const char* col) { return Step{QStringLiteral("ALTER TABLE %1 ADD %2").arg(QLatin1String(table), QLatin1String(col)), {}, {}}; };
    auto fill = [](Step s, const QString& f) { s.fill = f; return s; };
    switch (step) {
    case 49:
        return {add("StockPD", "ch varchar(50)"), add("StockPD", "zt bit")};
    case 50:
        // The fill adds the entry whose Child_Num is 00000001, and the next statement's fill
        // points the existing suppliers' P_Type at that number, so the two texts must stay equal.
        return {Step{QStringLiteral("create table Provide_Type (id integer primary key autoincrement, Type_Name varchar(50), "
                                    "Father_Num varchar(50), Child_Num varchar(50), NoteName varchar(50), Folder bit, FileType int default 0)"),
                     QStringLiteral("insert into Provide_Type (Father_Num, Child_Num, NoteName, Folder, FileType) values (?, ?, ?, ?, ?)"),
                     {QStringLiteral("0"), QStringLiteral("00000001"), QStringLiteral("所有供货商"), 0, 0}},
                fill(add("ProvideBasic", "P_Type Varchar(50)"), QStringLiteral("update ProvideBasic set P_Type='00000001'"))};
    case 51:
        return {fill(add("StockChange", "jrrq Varchar(50)"), QStringLiteral("update StockChange set jrrq=Date_Time")),
                fill(add("pj_rk", "rk_jrrq Varchar(50)"), QStringLiteral("update pj_rk set rk_jrrq=Date_Time")),
                fill(add("pj_ck", "ck_jrrq Varchar(50)"), QStringLiteral("update pj_ck set ck_jrrq=Date_Time")),
                fill(add("GhsFk", "fk_jrrq Varchar(50)"), QStringLiteral("update GhsFk set fk_jrrq=Date_Time")),
                fill(add("KhFk", "fk_jrrq Varchar(50)"), QStringLiteral("update KhFk set fk_jrrq=Date_Time")),
                add("StockChange", "w_name_kcdb Varchar(50)"),
                add("Fy_Sr_jl", "jrrq Varchar(50)"),
                add("Fy_Sr_jl", "Chain_name Varchar(100)"),
                add("Xj_Yh_jl", "Chain_name Varchar(100)"),
                add("Xj_Yh_jl", "jrrq Varchar(50)"),
                add("TempSheet", "Temp_DateTime Varchar(50)"),
                add("StockChange", "sptj bit"),
                fill(add("Sys_Setup", "Setup_ygxx bit default 0"), QStringLiteral("update Sys_Setup set Setup_ygxx=0")),
                fill(add("PJ_CK", "FK_Zfb money default 0"), QStringLiteral("update PJ_CK set FK_Zfb=0")),
                fill(add("PJ_CK", "FK_Wx money default 0"), QStringLiteral("update PJ_CK set FK_Wx=0")),
                fill(add("PJ_CK", "FK_Qt1 money default 0"), QStringLiteral("update PJ_CK set FK_Qt1=0")),
                fill(add("PJ_CK", "FK_Qt2 money default 0"), QStringLiteral("update PJ_CK set FK_Qt2=0")),
                add("PJ_CK", "ZfbWx_ID varchar(50)"),
                // the posting key of a sale made off-line, sent again by its upload
                add("PJ_CK", "Client_Key varchar(50) default ''")};
    default:
        return {};
    }
}

} // namespace LocalSchema

void Update_Data(int step, const LocalDb& db)
{
    const QList<LocalSchema::Step> steps = LocalSchema::stepStatements(step);
    if (steps.isEmpty()) return;
    LocalTransaction t(db);
    // a savepoint per statement: a refused one leaves the others of the step standing
    auto tryOne = [&db](const QString& sql, const QVariantList& binds) {
        db.exec(QStringLiteral("savepoint upgrade_step"));
        try {
            db.exec(sql, binds);
            db.exec(QStringLiteral("release upgrade_step"));
            return true;
        } catch (const tp::Exception&) {
            // Rolling back to a savepoint leaves it on the stack, so the release is still needed;
            // without it the next savepoint of the same name would nest inside this one.
            db.exec(QStringLiteral("rollback to upgrade_step"));
            db.exec(QStringLiteral("release upgrade_step"));
            return false;
        }
    };
    for (const LocalSchema::Step& s : steps) {
        // the fill only follows a column or table that was just added, so upgraded data stay
        if (tryOne(s.statement, {}) && !s.fill.isEmpty()) tryOne(s.fill, s.fillBinds);
    }
    t.commit();
}

// No step number is read or stored here, so each run tries all steps. On a current file the added
// columns are refused as duplicates, which also skips their fills.
void upgradeAll(const LocalDb& db)
{
    for (int step = 1; step <= LocalSchema::kLastStep; ++step) Update_Data(step, db);
}

QString localSource(const LocalDb& db)
{
    // a file from before the record has no table for it
    if (!db.hasTable(QStringLiteral("POS_Source"))) return {};
    return db.scalar(QStringLiteral("select S_Name from POS_Source")).toString();
}

// The delete keeps the table to one row, which matters because localSource reads just the first.
void setLocalSource(const LocalDb& db, const QString& sName)
{
    db.exec(QStringLiteral("create table if not exists POS_Source (S_Name varchar(50) default '')"));
    db.exec(QStringLiteral("delete from POS_Source"));
    db.exec(QStringLiteral("insert into POS_Source (S_Name) values (?)"), {sName});
}

// ---- the working connection ------------------------------------------------------------------------

QString localDbPath() { return QDir(U_Public::ProgramFolder()).filePath(QStringLiteral("data/POS_Date.dat")); }

// Made on the first call and shared by all callers. It starts closed, and statements on it throw
// until it has been opened.
LocalDb& workingDb()
{
    static LocalDb db;
    return db;
}

// open closes the old connection first, so calling this again reconnects, and a failed call leaves
// the working connection closed.
bool Conn_ClientADO(QString& result)
{
    QString error;
    if (!workingDb().open(localDbPath(), &error)) {
        result = QStringLiteral("更新数据失败：连接本地数据库失败！") + error;
        return false;
    }
    result = QStringLiteral("连接本地数据库成功！");
    return true;
}

} // namespace pos
