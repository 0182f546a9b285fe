/*
 * Copies server tables into the local SQLite file that a terminal sells from off-line.
 * Update_Client drives the sequence: waiting sales are offered for upload, the server and the
 * local file are opened, then the chosen groups are refreshed one after another. An ordinary table
 * travels from a select on the server, through the helpers that turn its fields and cells into SQL
 * types and values, into one local transaction. StockChange takes its own path because some of its
 * local rows must survive, and password hashes arrive by separate server methods after their
 * tables. A module-wide flag keeps a second download from starting inside a running one.
 */
#include "U_Update_Client.h"
#include "protocol/MovementKinds.h"
#include "F_Data_Update.h"
#include "LocalDb.h"
#include "U_Pos.h"
#include "U_Pos_Login.h"
#include "U_Pos_Sale.h"
#include "protocol/Exception.h"
#include "protocol/PasswordHash.h"
#include "server_access/MsgService.h"
#include "server_access/ServerCall.h"
#include "server_access/U_Public_Net.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHash>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QRegularExpression>
#include <QSet>

namespace pos {

namespace {

// A plain bool, meant for re-entry on one thread: progress() runs pending events, so a click could
// otherwise start a second download in the middle of the first.
bool g_downloading = false;

// The log is optional; with a null pointer the text is dropped and the work goes on.
void say(QPlainTextEdit* log, const QString& text)
{
    if (log) log->appendPlainText(text);
}

// Table and column must both match, so a U_Pass column in a table other than Users is copied
// unchanged. Case is ignored, as SQLite ignores it in names.
bool isPasswordColumn(const QString& table, const QString& field)
{
    return (table.compare(QLatin1String("Users"), Qt::CaseInsensitive) == 0 && field.compare(QLatin1String("U_Pass"), Qt::CaseInsensitive) == 0) ||
           (table.compare(QLatin1String("Member"), Qt::CaseInsensitive) == 0 && field.compare(QLatin1String("M_Pass"), Qt::CaseInsensitive) == 0);
}

} // namespace

bool isPlainIdentifier(const QString& name)
{
    // One letter or underscore, then up to 127 letters, digits or underscores, 128 in all: "P_ID"
    // matches, while "2nd", "a b" and an empty name do not.
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]{0,127}$"));
    return re.match(name).hasMatch();
}

QString Get_FieldStr(const tp::FieldDef& f)
{
    using FT = tp::FieldType;
    // SQLite reads these names as column affinities rather than strict types: int gives integer,
    // float real, varchar and text give text, and names such as bit, money and datetime give
    // numeric. A date text that is no number stays text under numeric affinity.
    switch (f.type) {
    // Sizes 1 to 255 are kept, others become 255: size 50 gives varchar(50), sizes 0 and 4000 both
    // give varchar(255). SQLite does not enforce the length, so longer text is still stored whole.
    case FT::String: return QStringLiteral("varchar(%1)").arg(f.size > 0 && f.size <= 255 ? f.size : 255);
    // the server's 64-bit integers are integers here too: as text they would compare and sum wrongly
    case FT::Integer: case FT::LargeInt: return QStringLiteral("int");
    case FT::Float: return QStringLiteral("float");
    case FT::Boolean: return QStringLiteral("bit");
    case FT::Currency: return QStringLiteral("money");
    case FT::Date: case FT::DateTime: return QStringLiteral("datetime");
    case FT::Blob: return QStringLiteral("image");
    case FT::Memo: return QStringLiteral("text");
    }
    // For a field type without a case above; Get_FieldsValue stores such a value as text too.
    return QStringLiteral("varchar(50)");
}

QString Get_TableFields(const tp::DataPacket& ds)
{
    QStringList parts;
    // Name and type alone, with no key, default or index, so a table created from this list has
    // none of them either.
    for (const tp::FieldDef& f : ds.fields) parts << f.name + u' ' + Get_FieldStr(f);
    return parts.join(QStringLiteral(", "));
}

QString Get_FieldsName(const tp::DataPacket& ds)
{
    QStringList names;
    // Keeps the order of ds.fields, which Get_FieldsValue also follows; the insert pairs names
    // with values by position alone.
    for (const tp::FieldDef& f : ds.fields) names << f.name;
    return names.join(u',');
}

QVariantList Get_FieldsValue(const tp::DataPacket& ds, int row, const QString& table)
{
    using FT = tp::FieldType;
    QVariantList out;
    out.reserve(ds.fieldCount());
    for (int c = 0; c < ds.fieldCount(); ++c) {
        const tp::FieldDef& f = ds.fields[c];
        const QVariant v = ds.cell(row, c);
        const bool null = !v.isValid() || v.isNull();
        switch (f.type) {
        case FT::String: case FT::Memo: {
            QString text = null ? QStringLiteral("") : v.toString();
            // the copies never hold a password itself; the server's empty value means none
            if (isPasswordColumn(table, f.name) && !text.isEmpty() && !tp::PasswordHash::isHash(text)) text = tp::PasswordHash::make(text);
            out << text;
            break;
        }
        case FT::Integer: case FT::LargeInt: out << (null ? qint64(0) : v.toLongLong()); break;
        case FT::Float: out << (null ? 0.0 : numberOf(v)); break;
        // Passes through the currency type before becoming a double, so the amount is read by the
        // money rules and not as a general number.
        case FT::Currency: out << (null ? 0.0 : moneyOf(v).toDouble()); break;
        // True is stored as -1, so local SQL has to test such a flag with <>0; a test for =1 would
        // miss these rows.
        case FT::Boolean: out << qint64(!null && v.toBool() ? -1 : 0); break;
        // The one type whose null stays an SQL null; the others get '' or 0.
        case FT::Blob: out << (null ? QVariant() : QVariant(v.toByteArray())); break;
        default: out << (null ? QStringLiteral("") : v.toString()); break;
        }
    }
    return out;
}

bool Open_Client_Data(LocalDb& db, QPlainTextEdit* log)
{
    QString error;
    if (!db.open(localDbPath(), &error)) {
        say(log, QStringLiteral("更新数据失败：连接本地数据库失败！") + error);
        return false;
    }
    say(log, QStringLiteral("连接本地数据库成功！"));
    return true;
}

// Must come before the refreshes: Update_StockChange inserts into a fixed list of columns and does
// not add any that the local table lacks.
void Update_Client_Database(const LocalDb& db, QPlainTextEdit* log)
{
    upgradeAll(db);
    say(log, QStringLiteral("升级本地数据库结构完成！"));
}

bool Update_Select_SQL(const QString& sql, tp::DataPacket& out)
{
    int status = 0;
    QString local, message;
    tp::OleVariant v;
    const bool ok = U_Public::ServerCallQuiet(status, local, message, &TServerMethods1Client::GetSearchData, sql, v);
    // A call that succeeds but returns something other than a dataset counts as a failure, and out
    // is left untouched.
    if (!ok || !v.isPacket()) return false;
    out = v.packet();
    return true;
}

// The table name is placed in the SQL text without the test that field names get, so callers must
// pass a fixed name.
bool Update_Table(const LocalDb& db, QPlainTextEdit* log, const QString& table, const tp::DataPacket& ds)
{
    // the field names come from the server and stand in the SQL text: only plain names pass
    for (const tp::FieldDef& f : ds.fields) {
        if (!isPlainIdentifier(f.name)) {
            say(log, QStringLiteral("更新表结构失败，表") + table + QStringLiteral("：字段名[") + f.name + QStringLiteral("]不合法"));
            return false;
        }
    }
    try {
        // The structure changes, the delete and the inserts belong together. Each return before
        // commit() abandons them all, so a failed insert cannot leave an emptied table behind.
        LocalTransaction t(db);
        if (!db.hasTable(table)) {
            try {
                db.exec(QStringLiteral("CREATE TABLE ") + table + QStringLiteral("( ") + Get_TableFields(ds) + u')');
            } catch (const tp::Exception&) {
                say(log, QStringLiteral("创建表失败，表") + table);
                return false;
            }
        } else {
            // Names are compared in lower case because SQLite treats U_Name and u_name as one
            // column, and adding it twice would raise an error. Columns are added here but not
            // dropped or retyped; a local column the server lacks stays and takes its default in
            // the new rows.
            QSet<QString> have;
            const tp::DataPacket cols = db.select(QStringLiteral("select name from pragma_table_info(?)"), {table});
            for (int i = 0; i < cols.rowCount(); ++i) have.insert(cols.cell(i, 0).toString().toLower());
            for (const tp::FieldDef& f : ds.fields) {
                if (have.contains(f.name.toLower())) continue;
                try {
                    db.exec(QStringLiteral("ALTER TABLE ") + table + QStringLiteral(" ADD ") + f.name + u' ' + Get_FieldStr(f));
                } catch (const tp::Exception&) {
                    say(log, QStringLiteral("更新表结构失败，表") + table);
                    return false;
                }
            }
        }
        try {
            // Runs even when the server sent no rows: an empty server table is a valid answer and
            // empties the copy.
            db.exec(QStringLiteral("delete from ") + table);
            if (ds.fieldCount() > 0 && ds.rowCount() > 0) {
                QStringList marks;
                for (int i = 0; i < ds.fieldCount(); ++i) marks << QStringLiteral("?");
                // One statement serves all rows, with one mark per field: three fields give
                // values(?,?,?). The lambda supplies the values of one row at a time.
                db.execEach(QStringLiteral("insert into ") + table + u'(' + Get_FieldsName(ds) + QStringLiteral(")\nvalues(") + marks.join(u',') + u')',
                            ds.rowCount(), [&](int row) { return Get_FieldsValue(ds, row, table); });
            }
        } catch (const tp::Exception& e) {
            say(log, QStringLiteral("插入数据出错：表") + table + u';' + e.message());
            return false;
        }
        t.commit();
    } catch (const tp::Exception& e) {
        say(log, QStringLiteral("插入数据出错：表") + table + u';' + e.message());
        return false;
    }
    return true;
}

bool Update_ServerToClient(const LocalDb& db, QPlainTextEdit* log, const QString& table)
{
    tp::DataPacket ds;
    // Nothing local has been touched yet, so a failed fetch leaves the old copy in place.
    if (!Update_Select_SQL(QStringLiteral("select * from ") + table, ds)) {
        say(log, QStringLiteral("下载服务器数据出错，表：") + table);
        return false;
    }
    if (!Update_Table(db, log, table, ds)) {
        say(log, QStringLiteral("更新表结构出错，表：") + table);
        return false;
    }
    say(log, QStringLiteral("更新表完成，表：") + table);
    return true;
}

// Unlike Update_Table this never alters the table and writes a fixed list of columns, because the
// new rows must sit beside the rows that are kept.
bool Update_StockChange(const LocalDb& db, QPlainTextEdit* log)
{
    tp::DataPacket ds;
    // The condition comes from the shared protocol code, and the server applies it, so the rest of
    // its StockChange table is not transferred.
    if (!Update_Select_SQL(QStringLiteral("select * from StockChange where %1").arg(tp::inStockUnitTest()), ds)) {
        say(log, QStringLiteral("下载服务器数据出错，表：StockChange"));
        return false;
    }
    try {
        LocalTransaction t(db);
        // Rows with zt 4 are kept, whatever the server sent; all others are replaced by the
        // fetched units.
        db.exec(QStringLiteral("delete from StockChange where zt<>4"));
        auto col = [&](const char* n) { return ds.indexOf(QString::fromLatin1(n)); };
        const int cId = col("id"), cZt = col("Zt"), cZtsm = col("Ztsm"), cPid = col("P_ID"), cDj = col("Dj"), cSl = col("Sl"), cCb = col("Cb"),
                  cDate = col("Date_Time"), cUser = col("U_Name"), cWare = col("W_Name"), cDwName = col("DW_Name"), cBz = col("bz"),
                  cSettle = col("Settlement"), cDwId = col("DW_ID"), cHandler = col("Personnel_Name"), cKc = col("KC_sl"), cUnit = col("T_P_Unit"),
                  cTm = col("T_P_Tm"), cTsl = col("T_SL"), cChain = col("Chain_ID"), cDzl = col("dzl"), cCh = col("ch"), cYs = col("ys"), cPz = col("pz");
        // A column the server did not send has a negative index and yields '' here and 0 in
        // money(), so a missing field does not stop the download.
        auto text = [&](int row, int c) { return c < 0 ? QStringLiteral("") : ds.cell(row, c).toString(); };
        auto money = [&](int row, int c) { return c < 0 ? 0.0 : moneyOf(ds.cell(row, c)).toDouble(); };
        db.execEach(QStringLiteral("insert into StockChange (id, Zt, Ztsm, P_ID, Dj, Sl, Cb, Date_Time, U_Name, W_Name, DW_Name, bz, Settlement, DW_ID, "
                                   "Personnel_Name, KC_sl, InvoiceNO, T_P_Unit, T_P_Tm, Useful_Life, T_SL, Unit_SL, Chain_ID, tcje, dzl, ch, ys, pz) "
                                   "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, '', ?, ?, '', ?, ?, ?, 0, ?, ?, ?, ?)"),
                    ds.rowCount(), [&](int r) {
                        // Written twice, to T_SL and to Unit_SL. The statement names 28 columns
                        // but has 25 marks, since InvoiceNO, Useful_Life and tcje are constants in
                        // its text; a change to the column list has to keep marks and values in
                        // step.
                        const double tsl = money(r, cTsl);
                        return QVariantList{text(r, cId), cZt < 0 ? qint64(0) : qint64(numberOf(ds.cell(r, cZt))), text(r, cZtsm), text(r, cPid),
                                            money(r, cDj), cSl < 0 ? 0.0 : numberOf(ds.cell(r, cSl)), money(r, cCb), text(r, cDate),
                                            text(r, cUser), text(r, cWare), text(r, cDwName), text(r, cBz), text(r, cSettle), text(r, cDwId),
                                            text(r, cHandler), money(r, cKc), text(r, cUnit), text(r, cTm), tsl, tsl, text(r, cChain),
                                            money(r, cDzl), text(r, cCh), text(r, cYs), text(r, cPz)};
                    });
        t.commit();
    } catch (const tp::Exception& e) {
        say(log, QStringLiteral("更新数据出错，表:StockChange;") + e.message());
        return false;
    }
    say(log, QStringLiteral("更新表完成，表：StockChange"));
    return true;
}

namespace {

// The password hashes a method hands a terminal operator, into `table`'s `pass` column by `key`.
// False, leaving the copy as it is, when the server refuses.
template <class Method>
bool storeHashes(const LocalDb& db, Method method, const QString& table, const QString& key, const QString& pass)
{
    int status = 0;
    QString local, message;
    tp::OleVariant v;
    if (!U_Public::ServerCallQuiet(status, local, message, method, v) || !v.isPacket()) return false;
    const tp::DataPacket& p = v.packet();
    const int k = p.indexOf(key), h = p.indexOf(pass);
    // The reply must hold both the key and the password column and the table must exist; otherwise
    // no update is attempted.
    if (k < 0 || h < 0 || !db.hasTable(table)) return false;
    try {
        LocalTransaction t(db);
        // An update, not an insert: a person the server names but the copy lacks gains no row. All
        // rows go in one transaction, so an error leaves the earlier hashes.
        db.execEach(QStringLiteral("update %1 set %2=? where %3=?").arg(table, pass, key), p.rowCount(), [&](int r) {
            QString hash = p.cell(r, h).toString();
            // Text that is not yet a hash is hashed before it is stored; an empty value stays
            // empty.
            if (!hash.isEmpty() && !tp::PasswordHash::isHash(hash)) hash = tp::PasswordHash::make(hash);
            return QVariantList{hash, p.cell(r, k).toString()};
        });
        t.commit();
    } catch (const tp::Exception&) {
        return false;
    }
    return true;
}

} // namespace

bool Update_CzyPass(const LocalDb& db)
{
    return storeHashes(db, &TServerMethods1Client::Get_PosCzy, QStringLiteral("Users"), QStringLiteral("id"), QStringLiteral("U_Pass"));
}

bool Update_HyPass(const LocalDb& db)
{
    return storeHashes(db, &TServerMethods1Client::Get_PosHy, QStringLiteral("Member"), QStringLiteral("M_ID"), QStringLiteral("M_Pass"));
}

void Store_CzyPass()
{
    if (!offlineAllowed() || !QFileInfo::exists(localDbPath())) return;
    // The two updates are independent: a refusal for the operators does not keep the members from
    // being tried.
    const auto store = [](const LocalDb& db) {
        Update_CzyPass(db);
        Update_HyPass(db);
    };
    // Uses the working connection when it is open, and otherwise a connection of its own that
    // lasts for this call. A failure to open it is passed over silently.
    if (workingDb().isOpen()) {
        store(workingDb());
        return;
    }
    LocalDb db;
    QString error;
    if (db.open(localDbPath(), &error)) store(db);
}

bool downloadRunning() { return g_downloading; }

bool Update_Client(const TUpdate_Client& groups, QPlainTextEdit* log, QProgressBar* bar, TForm1* form)
{
    if (g_downloading) return false;
    g_downloading = true;
    // Clears the flag on every way out, the many early returns and exceptions included; without it
    // one failed download would block all later ones.
    struct Done { ~Done() { g_downloading = false; } } done;
    // Events are processed even without a bar, so the window keeps repainting during the long
    // calls.
    auto progress = [bar](int at) {
        if (bar) {
            bar->setMaximum(100);
            bar->setValue(at);
        }
        QCoreApplication::processEvents();
    };
    progress(0);
    // sales made on the local stock, members and serial units go to the server before those
    // copies are replaced; sales that stay keep them as they are
    bool keepSaleData = false;
    QString source;
    {
        QString result;
        if (workingDb().isOpen() || Conn_ClientADO(result)) {
            if (pendingUploads() > 0) {
                if (!tp::Msg::Question(QStringLiteral("本地数据库中有数据需要上传，现在需要上传吗?"))) {
                    say(log, QStringLiteral("下载已取消：本地数据库中有数据需要上传！"));
                    return false;
                }
                Data_Upload(log, bar, form);
                progress(0);
                // Counted again after the upload, since part of the sales may remain; the new
                // count alone decides whether stock, members and serial units are held back.
                keepSaleData = pendingUploads() > 0;
            }
            try {
                // When the origin cannot be read, source stays empty and the account comparison
                // further down is skipped.
                source = localSource(workingDb());
            } catch (const tp::Exception&) {
            }
        }
    }
    // Remembered once, because it decides whether this run opened the server connection and so has
    // to close it. A terminal that was on-line keeps its connection.
    const bool offline = Net_zt == Offline;
    if (offline && !Open_Server_Data(log, form)) {
        U_Public::Con1().close();
        return false;
    }
    if (offline) {
        // the server hands its tables to a logged-in operator only
        QString message;
        const bool in = serverLogin(message, true);
        if (!message.isEmpty()) say(log, message);
        if (!in) {
            U_Public::Con1().close();
            return false;
        }
    }
    auto closeServer = [offline] {
        if (offline) U_Public::Con1().close();
    };
    // With sales waiting from account A while the server is on account B, going on would mix B's
    // goods with A's sales in one file. When nothing waits, changing the account is allowed.
    if (keepSaleData && !source.isEmpty() && source.compare(U_Public::Client_Database, Qt::CaseInsensitive) != 0) {
        say(log, QStringLiteral("下载已取消：本地还有账套[") + source + QStringLiteral("]的销售数据没有上传，不能下载其他账套的数据！"));
        closeServer();
        return false;
    }
    LocalDb ADO_Con_Client;
    progress(10);
    if (!Open_Client_Data(ADO_Con_Client, log)) {
        closeServer();
        return false;
    }
    progress(20);
    Update_Client_Database(ADO_Con_Client, log);
    bool ok = true;
    try {
        // Records which account the copies come from, before any table is replaced. A failure here
        // makes the result false but does not stop the refreshes.
        setLocalSource(ADO_Con_Client, U_Public::Client_Database);
    } catch (const tp::Exception& e) {
        say(log, QStringLiteral("更新数据出错：") + e.message());
        ok = false;
    }
    // One table's failure does not stop the others; it is remembered in ok. A table held back is
    // logged and also makes the result false.
    auto refresh = [&](const QStringList& tables, bool heldBack) {
        for (const QString& t : tables) {
            if (heldBack) {
                say(log, QStringLiteral("本地还有销售数据没有上传，未更新表：") + t);
                ok = false;
                continue;
            }
            if (!Update_ServerToClient(ADO_Con_Client, log, t)) ok = false;
        }
    };
    if (groups.spxx) refresh({QStringLiteral("PartBasic"), QStringLiteral("Part_Class"), QStringLiteral("Part_Money"), QStringLiteral("cxfa"), QStringLiteral("cxfamx")}, false);
    progress(30);
    if (groups.kcsl) refresh({QStringLiteral("Stock")}, keepSaleData);
    progress(40);
    // The generic query reads no password: the server hands the hashes to a logged-in terminal
    // operator only; without that log-in (a download before it, or off-line) the copy keeps the
    // hashes it had.
    const auto withHashes = [&](const QStringList& tables, bool keep, const QString& table, const QString& key, const QString& pass,
                                bool (*update)(const LocalDb&), const QString& later) {
        // The old hashes must be read before refresh() replaces the rows, as the refreshed rows
        // arrive without them.
        QHash<QString, QString> kept;
        if (ADO_Con_Client.hasTable(table)) {
            const tp::DataPacket old = ADO_Con_Client.select(QStringLiteral("select %1, %2 from %3").arg(key, pass, table));
            for (int i = 0; i < old.rowCount(); ++i) kept.insert(old.cell(i, 0).toString(), old.cell(i, 1).toString());
        }
        refresh(tables, keep);
        // True means the server's hashes are in the copy and the kept ones are no longer needed.
        if (update(ADO_Con_Client)) return;
        try {
            LocalTransaction t(ADO_Con_Client);
            // Puts an old hash back where the refreshed row has none: if operator 02 had hash H
            // and now has an empty U_Pass, H returns. A row that already holds a value is left
            // alone, and a person the server no longer lists matches no row.
            for (auto it = kept.cbegin(); it != kept.cend(); ++it)
                ADO_Con_Client.exec(QStringLiteral("update %1 set %2=? where %3=? and coalesce(%2, '')=''").arg(table, pass, key), {it.value(), it.key()});
            t.commit();
        } catch (const tp::Exception& e) {
            say(log, QStringLiteral("更新数据出错：") + e.message());
            ok = false;
        }
        say(log, later);
    };
    if (groups.hyxx)
        withHashes({QStringLiteral("Member"), QStringLiteral("Member_dzl"), QStringLiteral("Member_JF")}, keepSaleData, QStringLiteral("Member"),
                   QStringLiteral("M_ID"), QStringLiteral("M_Pass"), &Update_HyPass, QStringLiteral("会员密码将在联网登录后更新"));
    progress(50);
    // Waiting sales do not hold the operators back, unlike the members above.
    if (groups.czy)
        withHashes({QStringLiteral("Users")}, false, QStringLiteral("Users"), QStringLiteral("id"), QStringLiteral("U_Pass"), &Update_CzyPass,
                   QStringLiteral("操作员密码将在联网登录后更新"));
    progress(60);
    if (groups.ckxx) refresh({QStringLiteral("WareBasic")}, false);
    progress(70);
    if (groups.hylx) refresh({QStringLiteral("Member_Type")}, false);
    progress(80);
    // These three belong to no group and are refreshed whatever was chosen.
    refresh({QStringLiteral("PersonnelBasic"), QStringLiteral("Sys_Setup"), QStringLiteral("U_Ware")}, false);
    progress(90);
    if (keepSaleData) {
        say(log, QStringLiteral("本地还有销售数据没有上传，未更新表：StockChange"));
        ok = false;
    } else if (!Update_StockChange(ADO_Con_Client, log)) {
        ok = false;
    }
    // The bar reaches 100 even when tables failed; success is told by ok alone.
    progress(100);
    closeServer();
    return ok;
}

} // namespace pos
