#pragma once
// What a server method sees of one call: its arguments by their declared names, the account set's
// database, and the client it came from.
#include "db/Database.h"
#include "protocol/MethodTable.h"
#include <QHash>
#include <QMutex>
#include <QSet>
#include <QWaitCondition>
#include <functional>
#include <memory>

namespace srv {

class AccountRegistry;
struct ServerSettings;

// What the server knows of one client instance (the sGUID of its hello), across the reconnects
// that present its session secret.
struct ClientState {
    QString id;      // the hello's user
    QString secret;  // handed out in the hello answer; only this client knows it
    int connections = 0; // guarded by the server's list of clients
    QMutex mutex;
    QSet<QString> verified;           // "account\nU_Name" whose password this client proved
    QHash<QString, QString> loggedIn; // account (lower case) -> operator registered by czydl
    QSet<QString> atTill;             // accounts (lower case) whose operator logged in through the terminal
    bool genericRunning = false;      // its generic query or statement runs now: one at a time
    QWaitCondition genericEnded;
    QString operatorOf(const QString& account);
    bool anyLogin();
    bool loggedInAtTill(const QString& account);
};

class Session; // one client connection
enum class Tx;

class Call {
public:
    Call(const tp::MethodDef& def, const std::vector<tp::ArgDef>& sig, QList<tp::Value>& args, Session& session);
    ~Call();
    Call(const Call&) = delete;
    Call& operator=(const Call&) = delete;
    // A reading method's database refuses writes for the rest of the call.
    void setTx(Tx tx);

    const tp::MethodDef& def() const { return m_def; }
    Session& session() { return m_session; }
    bool has(const char* name) const { return index(name) >= 0; }
    int index(const char* name) const;

    QString str(const char* name) const;
    qint32 integer(const char* name) const;
    bool boolean(const char* name) const;
    tp::Currency currency(const char* name) const;
    QDateTime dateTime(const char* name) const;
    const tp::OleVariant& ole(const char* name) const;
    // The packet an OleVariant argument carries; an empty packet when it carries none.
    const tp::DataPacket& packet(const char* name) const;
    void set(const char* name, tp::Value v);

    // The var argument Result_Str (the server's message), where the method has it.
    void setMessage(const QString& text);
    QString message() const;
    bool hasMessage() const { return m_msgIndex >= 0; }

    // The database of the account set named in Client_Database, opened on first use.
    Database& db();
    QString account() const { return str("Client_Database"); }
    // The operator that czydl registered for this client and account set ('' when none).
    QString loggedInOperator();
    // Whether that operator logged in through the terminal (czydl as the terminal).
    bool loggedInAtTill();

    // Server-side failure of the method: rolls back, answers `status` with the message.
    struct Refusal { int status; QString message; };

private:
    const tp::MethodDef& m_def;
    const std::vector<tp::ArgDef>& m_sig;
    QList<tp::Value>& m_args;
    Session& m_session;
    int m_msgIndex;
    bool m_readOnly = false;
    Database* m_guarded = nullptr;
};

// Refuses the call: the transaction is rolled back and the client gets status and message.
[[noreturn]] void refuse(const QString& message, int status = 1);

using Handler = std::function<tp::Value(Call&)>;

// How a method meets the account set's database; declared with each method.
enum class Tx {
    Read,  // reads only: a write it attempts is refused
    Write, // one write transaction under the posting lock, committed on status 0 only
    // The same beside the other calls of this kind: the method locks what it reads to change
    // itself (Database::lockLater), late, so that postings of other warehouses and parties go on
    // meanwhile (PostgreSQL; elsewhere as Write)
    WriteRows,
};

// Whether a method needs an operator logged in (czydl) on the calling client for its account set.
enum class Login {
    Required,
    Open, // start-up and login: account sets, generic queries, password check, login, probe
};

// Whether a write method's transaction may share the SQLite writer's commit with the write calls
// waiting beside it.
enum class Commit {
    Shared,
    Alone, // the client's own statements: bounded only by the query time, they would hold a group
};

class MethodRegistry {
public:
    struct Entry {
        Handler handler;
        Tx tx = Tx::Read;
        Login login = Login::Required;
        Commit commit = Commit::Shared;
    };
    // Raises std::invalid_argument for a name the method table does not know, or one given twice.
    void add(const char* name, Handler h, Tx tx, Login login = Login::Required, Commit commit = Commit::Shared);
    const Entry* find(const QString& name) const;
    QStringList names() const;
    static const MethodRegistry& instance();

private:
    QHash<QString, Entry> m_entries;
};

// Methods of the table the server answers with "服务器未提供该功能" on purpose.
const QStringList& notServedMethods();

// Each family of methods registers itself.
void registerSessionMethods(MethodRegistry& r);
void registerUncalledMethods(MethodRegistry& r);
void registerMasterDataMethods(MethodRegistry& r);
void registerPostingMethods(MethodRegistry& r);
void registerMemberMoneyRepairMethods(MethodRegistry& r);

} // namespace srv
