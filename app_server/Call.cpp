/*
 * Gives a server method access by name to one call's arguments and to its account set's database,
 * and keeps the table of handlers by method name. index() finds an argument's place in the
 * declared signature, and the getters check the kind of value held there. db() borrows the
 * database from the session and applies the mode noted by setTx; the destructor lifts it again.
 */
#include "Call.h"
#include "Server.h"
#include "protocol/Exception.h"

namespace srv {

QString ClientState::operatorOf(const QString& account)
{
    QMutexLocker l(&mutex);
    return loggedIn.value(account.toLower());
}

bool ClientState::anyLogin()
{
    QMutexLocker l(&mutex);
    return !loggedIn.isEmpty();
}

bool ClientState::loggedInAtTill(const QString& account)
{
    QMutexLocker l(&mutex);
    return atTill.contains(account.toLower());
}

// index() reads m_sig, so the class must keep m_sig declared before m_msgIndex.
Call::Call(const tp::MethodDef& def, const std::vector<tp::ArgDef>& sig, QList<tp::Value>& args, Session& session)
    : m_def(def), m_sig(sig), m_args(args), m_session(session), m_msgIndex(index("Result_Str")) {}

// The position in m_sig also serves for m_args, so both lists must run in the same order.
int Call::index(const char* name) const
{
    for (size_t i = 0; i < m_sig.size(); ++i)
        if (qstrcmp(m_sig[i].name, name) == 0) return int(i);
    return -1;
}

static int need(const Call& c, const char* name)
{
    const int i = c.index(name);
    if (i < 0) throw tp::Exception(QStringLiteral("%1 has no argument %2").arg(QLatin1String(c.def().name), QLatin1String(name)));
    return i;
}

// Nothing is converted: integer() on a boolean argument throws instead of giving 0 or 1.
template <typename T>
static const T& get(const QList<tp::Value>& args, int i, const char* name)
{
    if (auto p = std::get_if<T>(&args[i])) return *p;
    throw tp::Exception(QStringLiteral("argument %1 has another kind").arg(QLatin1String(name)));
}

QString Call::str(const char* name) const { return get<QString>(m_args, need(*this, name), name); }
qint32 Call::integer(const char* name) const { return get<qint32>(m_args, need(*this, name), name); }
bool Call::boolean(const char* name) const { return get<bool>(m_args, need(*this, name), name); }
tp::Currency Call::currency(const char* name) const { return get<tp::Currency>(m_args, need(*this, name), name); }
QDateTime Call::dateTime(const char* name) const { return get<QDateTime>(m_args, need(*this, name), name); }
const tp::OleVariant& Call::ole(const char* name) const { return get<tp::OleVariant>(m_args, need(*this, name), name); }

const tp::DataPacket& Call::packet(const char* name) const
{
    // Static because the returned reference has to outlive this function.
    static const tp::DataPacket empty;
    const tp::OleVariant& v = ole(name);
    return v.isPacket() ? v.packet() : empty;
}

void Call::set(const char* name, tp::Value v)
{
    const int i = need(*this, name);
    // An argument keeps its kind for the whole call; only its value may change.
    if (v.index() != m_args[i].index())
        throw tp::Exception(QStringLiteral("argument %1 has another kind").arg(QLatin1String(name)));
    m_args[i] = std::move(v);
}

void Call::setMessage(const QString& text)
{
    // Without a Result_Str the text is dropped, so a method may call this regardless.
    if (m_msgIndex >= 0) m_args[m_msgIndex] = text;
}

QString Call::message() const { return m_msgIndex >= 0 ? std::get<QString>(m_args[m_msgIndex]) : QString(); }

Call::~Call()
{
    // The database outlasts the call in the session, so read-only must not stay on for the next
    // one. m_guarded is set only where db() switched it on.
    if (m_guarded) m_guarded->setReadOnly(false);
}

// Only noted here and applied by db(), so it must be set before the handler asks for the database.
void Call::setTx(Tx tx) { m_readOnly = tx == Tx::Read; }

Database& Call::db()
{
    Database& d = m_session.database(account());
    if (m_readOnly && !m_guarded) {
        d.setReadOnly(true);
        m_guarded = &d;
    }
    return d;
}

QString Call::loggedInOperator() { return m_session.client().operatorOf(account()); }
bool Call::loggedInAtTill() { return m_session.client().loggedInAtTill(account()); }

// Refusal is not derived from tp::Exception, so handlers catching that type let it pass.
void refuse(const QString& message, int status) { throw Call::Refusal{status, message}; }

void MethodRegistry::add(const char* name, Handler h, Tx tx, Login login, Commit commit)
{
    // a misspelt name would leave the method unserved without a word: stop at start-up instead
    const tp::MethodDef* def = tp::findMethod(QString::fromLatin1(name));
    if (!def || QLatin1String(def->name) != QLatin1String(name))
        throw std::invalid_argument(std::string("server method not in the method table: ") + name);
    // Inserting again would silently replace the first handler.
    if (m_entries.contains(QLatin1String(name)))
        throw std::invalid_argument(std::string("server method registered twice: ") + name);
    m_entries.insert(QLatin1String(name), Entry{std::move(h), tx, login, commit});
}

QStringList MethodRegistry::names() const { return m_entries.keys(); }

const MethodRegistry::Entry* MethodRegistry::find(const QString& name) const
{
    // The pointer leads into m_entries and is good until the next add(); the shared registry is
    // const once built.
    auto it = m_entries.find(name);
    return it == m_entries.end() ? nullptr : &*it;
}

const MethodRegistry& MethodRegistry::instance()
{
    // Built once, on first use; if a registration throws, the exception reaches the caller and no
    // registry is kept.
    static const MethodRegistry r = [] {
        MethodRegistry m;
        registerSessionMethods(m);
        registerUncalledMethods(m);
        registerMasterDataMethods(m);
        registerPostingMethods(m);
        registerMemberMoneyRepairMethods(m);
        return m;
    }();
    return r;
}

} // namespace srv
