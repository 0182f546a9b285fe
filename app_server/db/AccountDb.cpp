/*
 * Brings an account set's database to the schema version this server knows. prepare() compares the
 * versions and, for a new or older set, runs the schema upgrade, the fixed rows, the admin
 * operator, the version stamp and the rebuild of cached values in one transaction. The tables come
 * first because every later step writes to them. freshenStatistics() stands apart from this and
 * does not look at the version.
 */
#include "AccountDb.h"
#include "Caches.h"
#include "Rules.h"
#include "Summaries.h"
#include "app_server/Log.h"
#include "app_server/PasswordHash.h"
#include "protocol/Exception.h"
#include <QRegularExpression>
#include <QSet>

namespace srv::AccountDb {

int versionOf(Database& db)
{
    if (!db.tableExists(QStringLiteral("Sys_Version"))) return 0;
    // max() over an empty table is null, which toInt() turns into 0, so a version table without a
    // row also counts as a new database.
    return db.scalar(QStringLiteral("select max(Version) from Sys_Version")).toInt();
}

// Gives "T" for "insert into T (a) values (1)". Anything but a plain insert gives an empty name,
// and seed() then runs it without counting rows.
static QString seedTable(const QString& stmt)
{
    static const QRegularExpression re(QStringLiteral("^\\s*insert\\s+into\\s+([A-Za-z_][A-Za-z0-9_]*)"), QRegularExpression::CaseInsensitiveOption);
    auto m = re.match(stmt);
    return m.hasMatch() ? m.captured(1) : QString();
}

// Seeds only tables that have no rows yet, so an upgrade never duplicates or overwrites them.
static void seed(Database& db)
{
    for (const QString& stmt : seedSql(db.kind())) {
        const QString table = seedTable(stmt);
        // Counted again before each statement, so a table's fixed rows must come in a single
        // insert: a second one would find the first one's rows and be skipped.
        if (!table.isEmpty() && db.scalar(QStringLiteral("select count(*) from ") + table).toInt() > 0) continue;
        db.exec(stmt);
    }
}

static void seedAdmin(Database& db, const ServerSettings& settings)
{
    // An existing admin keeps its password; changing adminPassword in the settings later has no
    // effect on it.
    if (db.scalar(QStringLiteral("select count(*) from Users where U_Name='admin'")).toInt() > 0) return;
    db.exec(QStringLiteral("insert into Users (id, U_Name, U_Pass, U_Ht, U_Qt, U_Mobile, Chain_ID, Chain_Name) values (?,?,?,?,?,?,?,?)"),
            {QStringLiteral("01"), QStringLiteral("admin"), PasswordHash::make(settings.adminPassword), 1, 1, 1,
             QStringLiteral("01"), QStringLiteral("总店")});
}

static void setVersion(Database& db)
{
    // Cleared first so the table holds one row, the current version.
    db.exec(QStringLiteral("delete from Sys_Version"));
    db.exec(QStringLiteral("insert into Sys_Version (Version) values (?)"), {schemaVersion()});
}

void upgrade(Database& db)
{
    for (const char* ix : retiredIndexes()) db.exec(QStringLiteral("DROP INDEX IF EXISTS %1").arg(QLatin1String(ix)));
    for (const TableDef& t : schemaTables()) {
        const QString name = QLatin1String(t.name);
        if (!db.tableExists(name)) {
            for (const QString& s : createTableSql(t, db.kind())) db.exec(s);
            // A new table skips the column and index steps below, so createTableSql() has to bring
            // its indexes too.
            continue;
        }
        // Compared in lower case, since PostgreSQL folds unquoted names to lower case.
        QSet<QString> have;
        for (const QString& c : db.columnsOf(name)) have.insert(c.toLower());
        for (const ColumnDef& c : t.columns) {
            if (have.contains(QString::fromLatin1(c.name).toLower())) continue;
            const QString add = addColumnSql(t, c, db.kind());
            if (!add.isEmpty()) db.exec(add);
        }
        // After the columns, because an index may name one that was just added.
        for (const QString& s : createIndexSql(t, db.kind())) db.exec(s);
    }
    // Triggers follow all the tables, since those of one table read and write others. They are
    // issued again at every upgrade, so their SQL must bear being run twice.
    for (const QString& s : Caches::triggerSql(db.dialect())) db.exec(s);
    for (const QString& s : Rules::sql(db.dialect())) db.exec(s);
    Summaries::install(db);
    db.dialect().createFragmentIndex(db, QStringLiteral("ix_StockChange_units_ch_trgm"), QStringLiteral("StockChange"),
                                     QStringLiteral("ch"), QString::fromLatin1(inStockUnits()));
}

QStringList freshenStatistics(Database& db)
{
    const QStringList tables = db.dialect().staleStatistics(db);
    for (const QString& t : tables) db.exec(db.dialect().analyzeSql(t));
    if (!tables.isEmpty()) Log::info(QStringLiteral("account set %1: statistics made for %2").arg(db.accountName(), tables.join(QStringLiteral(", "))));
    return tables;
}

void prepare(Database& db, const ServerSettings& settings)
{
    const int v = versionOf(db);
    // A set at the current version is left untouched, so a schema change reaches existing sets
    // only when schemaVersion() is raised.
    if (v == schemaVersion()) return;
    if (v > schemaVersion())
        throw tp::Exception(QStringLiteral("账套 %1 的数据库版本 %2 高于服务器支持的版本 %3").arg(db.accountName()).arg(v).arg(schemaVersion()));
    Transaction tx(db);
    upgrade(db);
    seed(db);
    // seed() leaves a table with rows alone; these go in by name
    for (const QString& stmt : tenderSettlementSql()) db.exec(stmt);
    seedAdmin(db, settings);
    setVersion(db);
    // caches of an older account set were kept without triggers: made true once
    if (v > 0) {
        const int fixed = Caches::rebuild(db, /*write=*/true);
        if (fixed) Log::info(QStringLiteral("account set %1: %2 cached balances corrected").arg(db.accountName()).arg(fixed));
        Summaries::rebuild(db);
        // the planners choose the lots' indexes by their statistics
        db.exec(QStringLiteral("analyze"));
    }
    // The version stamp is committed together with the work it vouches for, so a failed upgrade is
    // tried again at the next prepare().
    tx.commit();
    Log::info(QStringLiteral("account set %1: schema version %2 -> %3").arg(db.accountName()).arg(v).arg(schemaVersion()));
}

} // namespace srv::AccountDb
