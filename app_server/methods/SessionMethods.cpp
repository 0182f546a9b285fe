// Account sets, operator login, the connection probe, the generic query and statement, the
// operation log and the last sale price.
#include "app_server/AccountRegistry.h"
#include "app_server/Call.h"
#include "app_server/Log.h"
#include "app_server/OperatorRights.h"
#include "app_server/PasswordHash.h"
#include "app_server/Server.h"
#include "app_server/StatementGate.h"
#include "app_server/db/AccountDb.h"
#include "app_server/db/Caches.h"
#include "app_server/db/Summaries.h"
#include "app_server/db/QueryRunner.h"
#include "app_server/db/Rules.h"
#include "ledger/Ledger.h"
#include "protocol/Exception.h"
#include "protocol/StatementsLogin.h"
#include <QRegularExpression>

namespace srv {

namespace {

// A generic statement changing this many rows or more is a bulk change (an import by statements).
constexpr int kBulkRows = 1000;

tp::Value getAccount(Call& c)
{
    AccountRegistry& accounts = *c.session().context().accounts;
    tp::DataPacket list = accounts.listPacket();
    QString why;
    if (list.rowCount() == 0) {
        // the first account set could not be made at start (a database server down, a role
        // without the rights): made now, or the client is told why there is none
        try {
            accounts.ensureDefault();
            list = accounts.listPacket();
        } catch (const std::exception& e) {
            Log::warn(QStringLiteral("account sets not available: %1").arg(QString::fromUtf8(e.what())));
            list = accounts.listPacket(); // made meanwhile by another call
        }
        if (list.rowCount() == 0) why = QStringLiteral("服务器上没有可用的账套：默认账套无法建立，原因已记入服务器日志，请检查服务器的数据库设置。");
    }
    c.set("v1", tp::OleVariant(list));
    c.setMessage(why);
    return qint32(0);
}

QString verifiedKey(const QString& account, const QString& user) { return account.toLower() + u'\n' + user; }

// The target a password check guesses at: an operator, or a member, of one account set.
QString operatorTarget(Call& c, const QString& user) { return QStringLiteral("op\n") + c.account().toLower() + u'\n' + user; }
QString memberTarget(Call& c, const QString& mid) { return QStringLiteral("member\n") + c.account().toLower() + u'\n' + mid; }

// Checks `typed` against `hash` under the target's throttle: refuses unchecked when the target has
// had its wrong guesses, with `wrong` when it does not match.
void checkPassword(Call& c, const QString& target, const QString& typed, const QString& hash, bool known, const QString& wrong)
{
    LoginThrottle& throttle = c.session().context().loginThrottle;
    if (!throttle.tryGuess(target)) refuse(LoginThrottle::refusal());
    const bool match = PasswordHash::verify(typed, hash);
    if (!known || !match) refuse(wrong);
    throttle.succeeded(target);
}

tp::Value yzUse(Call& c)
{
    const QString user = c.str("U_Name");
    Database& db = c.db();
    QSqlQuery q = db.exec(QStringLiteral("select * from Users where U_Name=?"), {user});
    // an unknown operator costs the same hash as a known one, so the answer time tells nothing
    static const QString unknownOperator = PasswordHash::make(QStringLiteral("no such operator"));
    const bool known = q.next();
    checkPassword(c, operatorTarget(c, user), c.str("U_mm"), known ? q.value(QStringLiteral("U_Pass")).toString() : unknownOperator, known,
                  QStringLiteral("用户名或密码错误！"));
    // the operator's row, never its password
    tp::DataPacket row = QueryRunner::select(db, QStringLiteral("select * from Users where U_Name=?"), {user});
    const int pass = row.indexOf(QStringLiteral("U_Pass"));
    if (pass >= 0) {
        tp::DataPacket out;
        for (int i = 0; i < row.fieldCount(); ++i)
            if (i != pass) out.fields.append(row.fields[i]);
        for (int r = 0; r < row.rowCount(); ++r) {
            QList<QVariant> cells;
            for (int i = 0; i < row.fieldCount(); ++i)
                if (i != pass) cells.append(row.cell(r, i));
            out.appendRow(cells);
        }
        row = out;
    }
    c.set("v0", tp::OleVariant(row));
    {
        ClientState& cs = c.session().client();
        QMutexLocker l(&cs.mutex);
        cs.verified.insert(verifiedKey(c.account(), user));
    }
    c.setMessage(QString());
    return qint32(0);
}

tp::Value czydl(Call& c)
{
    const QString user = c.str("U_Name");
    const int ver = c.integer("Client_Ver");
    if (c.str("AppID") != c.session().clientId()) refuse(QStringLiteral("客户端标识不符，不能登录！"));
    ClientState& cs = c.session().client();
    {
        QMutexLocker l(&cs.mutex);
        if (!cs.verified.contains(verifiedKey(c.account(), user))) refuse(QStringLiteral("请先验证操作员密码！"));
    }
    Database& db = c.db();
    QSqlQuery q = db.exec(QStringLiteral("select U_Ht, U_Qt from Users where U_Name=?"), {user});
    if (!q.next()) refuse(QStringLiteral("操作员不存在：%1").arg(user));
    if (ver == 51 ? q.value(1).toInt() == 0 : q.value(0).toInt() == 0)
        refuse(ver == 51 ? QStringLiteral("该操作员不允许登录前台！") : QStringLiteral("该操作员不允许登录后台！"));
    db.exec(QStringLiteral("insert into Czy_Login (U_Name, AppID, Client_Ver, Login_Time) values (?,?,?,?)"),
            {user, c.str("AppID"), ver, clock::now()});
    {
        QMutexLocker l(&cs.mutex);
        cs.loggedIn.insert(c.account().toLower(), user);
        if (ver == 51) cs.atTill.insert(c.account().toLower());
        else cs.atTill.remove(c.account().toLower());
    }
    c.setMessage(QString());
    return qint32(0);
}

// The logged-in operator changes its own password: the old one is verified against the stored hash
// (a wrong one counts against the operator like a wrong login), the new one is stored as its hash.
tp::Value updatePass(Call& c)
{
    const QString user = c.str("U_Name");
    if (user != c.loggedInOperator()) refuse(QStringLiteral("只能修改当前操作员自己的密码！"));
    Database& db = c.db();
    const QVariant stored = db.scalar(QStringLiteral("select U_Pass from Users where U_Name=?"), {user});
    if (!stored.isValid()) refuse(QStringLiteral("操作员不存在：%1").arg(user));
    checkPassword(c, operatorTarget(c, user), c.str("U_mm"), stored.toString(), true, QStringLiteral("旧密码不正确，请重新输入！"));
    db.exec(QStringLiteral("update Users set U_Pass=? where U_Name=?"), {PasswordHash::make(c.str("U_mm_New")), user});
    c.setMessage(QString());
    return qint32(0);
}

tp::Value echoString(Call& c) { return c.str("T_Str"); }

// Password hashes for a terminal's local copy, which its off-line checks read: only to a till
// session (czydl as the terminal) of an operator still allowed at the till; no other method hands
// out a hash, and the generic query reads none.
tp::Value terminalHashes(Call& c, const QString& sql)
{
    if (!c.loggedInAtTill()) refuse(rights::refusal());
    Database& db = c.db();
    QSqlQuery q = db.exec(QStringLiteral("select U_Qt from Users where U_Name=?"), {c.loggedInOperator()});
    if (!q.next() || q.value(0).toInt() == 0) refuse(QStringLiteral("该操作员不允许登录前台！"));
    c.set("v1", tp::OleVariant(QueryRunner::select(db, sql, {})));
    c.setMessage(QString());
    return qint32(0);
}

// The terminal's operators (off-line log-in) and the members with a consumption password.
tp::Value getPosCzy(Call& c) { return terminalHashes(c, QStringLiteral("select id, U_Name, U_Pass from Users where U_Qt<>0 order by id")); }
tp::Value getPosHy(Call& c) { return terminalHashes(c, QStringLiteral("select M_ID, M_Pass from Member where M_Pass<>'' order by M_ID")); }

// A member's consumption password checked against its hash: 0 when it matches or the member has
// none. An empty text only asks whether the member has one (it is never a password, and costs
// nothing); a wrong one counts against the member like a wrong login.
tp::Value yzHymm(Call& c)
{
    const QString mid = c.str("M_ID").trimmed();
    const QVariant stored = c.db().scalar(QStringLiteral("select M_Pass from Member where M_ID=?"), {mid});
    if (!stored.isValid()) refuse(QStringLiteral("会员[%1]不存在！").arg(mid));
    const QString hash = stored.toString(), typed = c.str("M_mm");
    if (hash.isEmpty()) { c.setMessage(QString()); return qint32(0); }
    if (typed.isEmpty()) refuse(QStringLiteral("请输入会员密码！"));
    checkPassword(c, memberTarget(c, mid), typed, hash, true, QStringLiteral("密码不正确，请重新输入！"));
    c.setMessage(QString());
    return qint32(0);
}

// Runs a generic query or statement of the client under the query watch: past the time limit, or
// once the client has gone, the engine stops it; the engine also ends it at the limit by itself
// (Database::Deadline on SQLite, the generic roles' statement_timeout on PostgreSQL).
template <class F>
auto watched(Call& c, Database& db, F&& run)
{
    Session& s = c.session();
    const int limit = s.context().settings.queryTimeout;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(limit);
    QueryWatch::Ticket ticket(s.context().queryWatch, s.descriptor(), limit, db.canceller());
    Database::Deadline ends(db, deadline);
    try {
        return run();
    } catch (const tp::Exception&) {
        const QString timedOut = QStringLiteral("查询超过了%1秒的时间限制，已停止。").arg(limit);
        switch (ticket.stopped()) {
        case QueryWatch::Stop::TimedOut: refuse(timedOut, -1);
        case QueryWatch::Stop::ClientGone: refuse(QStringLiteral("客户端已断开，查询已停止。"), -1);
        case QueryWatch::Stop::ServerStopped: refuse(QStringLiteral("服务器正在停止，查询已停止。"), -1);
        case QueryWatch::Stop::None: break;
        }
        // the engine came first
        if (ends.ended() || std::chrono::steady_clock::now() >= deadline) refuse(timedOut, -1);
        throw;
    }
}

tp::Value getSearchData(Call& c)
{
    const QString op = c.loggedInOperator(), sql = c.str("SqlStr");
    if (op.isEmpty()) {
        // before log-in only the reads of the log-in dialogs and the start-up, as declared
        const tp::Statements::Match m = tp::Statements::match(sql, tp::Statements::login::reads());
        if (!m.statement) {
            Log::warn(QStringLiteral("query before log-in refused from %1: %2").arg(c.session().peer(), Log::quoted(sql.left(200))));
            refuse(loggedOutRefusal());
        }
        QStringList binds;
        for (const QVariant& v : m.values) binds << v.toString();
        Database& db = c.session().genericDatabase(c.account(), false);
        const QString shape = QString::fromUtf8(m.statement->shape);
        c.set("V1", tp::OleVariant::fromEncodedPacket(watched(c, db, [&] { return QueryRunner::selectPacket(db, shape, binds); })));
        c.setMessage(QString());
        return qint32(0);
    }
    Database& db = c.session().genericDatabase(c.account(), true);
    c.set("V1", tp::OleVariant::fromEncodedPacket(watched(c, db, [&] { return QueryRunner::genericSelect(db, sql, op); })));
    c.setMessage(QString());
    return qint32(0);
}

// The client's own statement: only as a declaration of the catalogue, under its right and rules,
// in this call's write transaction (StatementGate).
tp::Value exeSql(Call& c)
{
    QString table;
    const int changed = watched(c, c.db(), [&] { return StatementGate::run(c, c.str("SqlStr"), &table); });
    // a bulk change: the postings' plans are made again on statistics that know it
    if (changed >= kBulkRows) {
        const QString analyze = c.db().dialect().analyzeSql(table);
        if (!analyze.isEmpty()) c.db().exec(analyze);
    }
    c.setMessage(QString());
    return qint32(0);
}

// The log line's writer is the operator logged in on this client, whatever name it sends.
tp::Value insertLogSys(Call& c)
{
    ledger::useLog(c.db(), c.loggedInOperator(), c.str("Content"));
    c.setMessage(QString());
    return qint32(0);
}

// The unit price actually charged on the party's latest sale of the goods; 0 when none.
tp::Value getZjsj(Call& c)
{
    QSqlQuery q = c.db().exec(QStringLiteral("select dj, dzl from StockChange where zt=4 and sl>0 and P_ID=? and DW_ID=? order by Auto_ID desc limit 1"),
                              {c.str("P_id"), c.str("C_id")});
    tp::Currency price;
    if (q.next()) {
        const double dzl = q.value(1).isNull() ? 1.0 : q.value(1).toDouble();
        price = moneyOf(q.value(0)) * dzl;
    }
    c.set("zjsj", price);
    c.setMessage(QString());
    return qint32(0);
}

tp::Value updateData(Call& c)
{
    Database& db = c.db();
    AccountDb::upgrade(db);
    // then every cached balance is made equal to its history again
    std::vector<Caches::Difference> corrections;
    const int corrected = Caches::rebuild(db, /*write=*/true, &corrections);
    Summaries::rebuild(db);
    db.exec(QStringLiteral("analyze"));
    QString msg = QStringLiteral("数据库升级完成！更正了%1个余额。").arg(corrected);
    // amounts past the range kept from before the rules count as nothing, and a balance whose
    // history sums past it keeps the range's end: both named, for the user to mend
    QStringList past = Rules::pastTheRange(db);
    for (const Caches::Difference& d : corrections)
        if (d.pastRange) past << QStringLiteral("%1[%2]").arg(d.cache, d.key);
    if (!past.isEmpty()) msg += tp::Currency::outOfRangeText(past.join(QStringLiteral("、")));
    c.setMessage(msg);
    return qint32(0);
}

} // namespace

void registerSessionMethods(MethodRegistry& r)
{
    r.add("Get_Account", getAccount, Tx::Read, Login::Open);
    r.add("Yz_use", yzUse, Tx::Read, Login::Open);
    r.add("czydl", czydl, Tx::Write, Login::Open);
    r.add("EchoString", echoString, Tx::Read, Login::Open);
    r.add("GetSearchData", getSearchData, Tx::Read, Login::Open);
    r.add("Exe_SQL", exeSql, Tx::Write, Login::Required, Commit::Alone);
    r.add("InsertLog_Sys", insertLogSys, Tx::Write);
    r.add("Update_Pass", updatePass, Tx::Write);
    r.add("Get_Zjsj", getZjsj, Tx::Read);
    r.add("Get_PosCzy", getPosCzy, Tx::Read);
    r.add("Get_PosHy", getPosHy, Tx::Read);
    r.add("Yz_hymm", yzHymm, Tx::Read);
    r.add("Update_Data", updateData, Tx::Write, Login::Required, Commit::Alone);
}

} // namespace srv
