/*
 * Turns one typed operation into one call on the connection and hands the answer back typed.
 * invoke and invokeString both go through run, which on a method's first use checks the arguments
 * against the method table and keeps the command in the caller's pointer. Later calls with that
 * pointer skip the checks.
 */
#include "TDSAdminClient.h"

namespace tp {

std::atomic<int> TDSAdminClient::s_prepared{0};

#ifdef TP_POS_BUILD
static constexpr bool kPosBuild = true;
#else
static constexpr bool kPosBuild = false;
#endif

void ArgRef::store(const Value& v) const
{
    if (!m_out) return;
    // The kind names the type behind m_out, so each cast relies on the pairing made by the Var
    // overloads. std::get throws when the answer holds another type.
    switch (m_kind) {
    case ArgKind::String: *static_cast<QString*>(m_out) = std::get<QString>(v); break;
    case ArgKind::Integer: *static_cast<qint32*>(m_out) = std::get<qint32>(v); break;
    case ArgKind::Boolean: *static_cast<bool*>(m_out) = std::get<bool>(v); break;
    case ArgKind::Currency: *static_cast<Currency*>(m_out) = std::get<Currency>(v); break;
    case ArgKind::OleVariant: *static_cast<OleVariant*>(m_out) = std::get<OleVariant>(v); break;
    case ArgKind::DateTime: break; // never a var argument
    }
}

TDSAdminClient::TDSAdminClient(DSConnection* ADBXConnection, bool AInstanceOwner)
    : m_connection(ADBXConnection), m_instanceOwner(AInstanceOwner)
{
    if (!m_connection) throw Exception(QStringLiteral("Invalid operation: the connection is empty"));
}

Value TDSAdminClient::run(std::unique_ptr<ServerMethodCommand>& cmd, const char* method, std::initializer_list<ArgRef> args)
{
    if (!cmd) {
        const MethodDef* def = findMethod(QString::fromLatin1(method));
        if (!def) throw Exception(QStringLiteral("Unknown server method %1").arg(QLatin1String(method)));
        const auto& sig = def->argsFor(kPosBuild);
        if (sig.size() != args.size())
            throw Exception(QStringLiteral("%1: %2 arguments for %3").arg(QLatin1String(method)).arg(args.size()).arg(sig.size()));
        int i = 0;
        for (const ArgRef& a : args) {
            if (a.kind() != sig[i].kind || a.isVar() != sig[i].var)
                throw Exception(QStringLiteral("%1: argument %2 (%3) does not match the method table").arg(QLatin1String(method)).arg(i).arg(QLatin1String(sig[i].name)));
            ++i;
        }
        auto c = std::make_unique<ServerMethodCommand>();
        c->text = QLatin1String(kClassPrefix) + QLatin1String(method);
        c->def = def;
        // Stored after all checks have passed, so a mismatch throws again on the next call instead
        // of leaving a half-made command.
        cmd = std::move(c);
        ++s_prepared;
    }
    QList<Value> values;
    values.reserve(qsizetype(args.size()));
    for (const ArgRef& a : args) values.append(a.value());
    CallAnswer answer = m_connection->call(*cmd->def, values, kPosBuild);
    // The answer lists the var arguments alone, in order: for In, Var, In, Var, vars[0] goes to
    // the second argument and vars[1] to the fourth.
    int vi = 0;
    for (const ArgRef& a : args)
        if (a.isVar()) a.store(answer.vars[vi++]);
    return answer.result;
}

int TDSAdminClient::invoke(std::unique_ptr<ServerMethodCommand>& cmd, const char* method, std::initializer_list<ArgRef> args)
{
    return std::get<qint32>(run(cmd, method, args));
}

QString TDSAdminClient::invokeString(std::unique_ptr<ServerMethodCommand>& cmd, const char* method, std::initializer_list<ArgRef> args)
{
    return std::get<QString>(run(cmd, method, args));
}

} // namespace tp
