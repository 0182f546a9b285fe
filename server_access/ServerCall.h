#pragma once
// The call form: a call site names the method and its own arguments; the account set
// (Client_Database) and the message slot (Result_Str) are added here, and the call runs under the
// standard server-call pattern (U_Public::ServerCall: busy cursor, lock, Test_Net, status, message).
//   U_Public::ServerCall(&TServerMethods1Client::Save_PfXs, djid, lines.Data(), header.Data());
//   U_Public::ServerCall(U_Public::Prefix{U_Public::PostingPrefix}, &TServerMethods1Client::Exe_SQL, sql);
// Arguments are taken before the call: a packet that must be built under the pattern (so that its
// failure is a local message) is built inside a lambda given to the pattern, which sends it with
// Send(s, &TServerMethods1Client::Method, …).
// A call that keeps its message apart from the session's (a background task, an import that logs
// each row's answer) names its own slot; the account set is still added:
//   U_Public::ServerCallQuiet(status, localError, message, &TServerMethods1Client::GetSearchData, sql, answer);
//   U_Public::Send(s, message, &TServerMethods1Client::Update_Khxx, packet, 0);
// The password check Yz_use takes its slot fourth, after the name and the password; the same forms
// put it there: U_Public::ServerCall(&TServerMethods1Client::Yz_use, name, password, row). Get_Account,
// which lists the account sets, has no account set: Send(s, &TServerMethods1Client::Get_Account, list).
#include "U_Public_Net.h"

#include <QString>
#include <utility>

namespace U_Public {

// The standard prefix of a server's refusal message.
inline const QString ServerPrefix = QStringLiteral("服务器返回提示！");
// The prefix most posting windows show before a refusal of their posting.
inline const QString PostingPrefix = QStringLiteral("服务器返回提示：");

// "本地提示：" + carriage return + text: how a failure on this side of the wire is shown.
QString LocalMessage(const QString& text);

// Another refusal prefix than ServerPrefix, named as the call's first argument; with it, the
// cursor the call shows.
struct Prefix {
    QString text;
    CallCursor cursor = CallCursor::Busy;
};

// The method on `s` with the session's account set and message slot before `args`. For use inside
// a lambda that the pattern runs.
template <class... Params, class... Args>
int Send(TServerMethods1Client& s, int (TServerMethods1Client::*method)(const QString&, QString&, Params...), Args&&... args)
{
    return (s.*method)(Client_Database, Result_Str, std::forward<Args>(args)...);
}

// The same with a message slot of the caller's own instead of the session's.
template <class... Params, class... Args>
int Send(TServerMethods1Client& s, QString& message, int (TServerMethods1Client::*method)(const QString&, QString&, Params...), Args&&... args)
{
    return (s.*method)(Client_Database, message, std::forward<Args>(args)...);
}

// Yz_use's order: the account set, the name, the password, then the message slot.
template <class... Params, class Name, class Password, class... Args>
int Send(TServerMethods1Client& s, QString& message,
         int (TServerMethods1Client::*method)(const QString&, const QString&, const QString&, QString&, Params...), Name&& name,
         Password&& password, Args&&... args)
{
    return (s.*method)(Client_Database, std::forward<Name>(name), std::forward<Password>(password), message, std::forward<Args>(args)...);
}

template <class... Params, class Name, class Password, class... Args>
int Send(TServerMethods1Client& s, int (TServerMethods1Client::*method)(const QString&, const QString&, const QString&, QString&, Params...),
         Name&& name, Password&& password, Args&&... args)
{
    return Send(s, Result_Str, method, std::forward<Name>(name), std::forward<Password>(password), std::forward<Args>(args)...);
}

// Get_Account lists the account sets, so it takes none: the session's message slot comes first.
template <class... Params, class... Args>
int Send(TServerMethods1Client& s, int (TServerMethods1Client::*method)(QString&, Params...), Args&&... args)
{
    return (s.*method)(Result_Str, std::forward<Args>(args)...);
}

// A background task's call (ServerCallQuiet) with its own message slot.
template <class Method, class... Args>
bool ServerCallQuiet(int& status, QString& localError, QString& message, Method method, Args&&... args)
{
    return ServerCallQuiet(status, localError, [&](TServerMethods1Client& s) { return Send(s, message, method, std::forward<Args>(args)...); });
}

// The method under the standard pattern, a refusal shown with `prefix` + the server's message.
template <class... Params, class... Args>
bool ServerCall(const Prefix& prefix, int (TServerMethods1Client::*method)(const QString&, QString&, Params...), Args&&... args)
{
    return ServerCall(prefix.text, [&](TServerMethods1Client& s) { return Send(s, method, std::forward<Args>(args)...); }, prefix.cursor);
}

// The same with the standard prefix.
template <class... Params, class... Args>
bool ServerCall(int (TServerMethods1Client::*method)(const QString&, QString&, Params...), Args&&... args)
{
    return ServerCall(Prefix{ServerPrefix}, method, std::forward<Args>(args)...);
}

// Both for Yz_use's order.
template <class... Params, class... Args>
bool ServerCall(const Prefix& prefix, int (TServerMethods1Client::*method)(const QString&, const QString&, const QString&, QString&, Params...),
                Args&&... args)
{
    return ServerCall(prefix.text, [&](TServerMethods1Client& s) { return Send(s, method, std::forward<Args>(args)...); });
}

template <class... Params, class... Args>
bool ServerCall(int (TServerMethods1Client::*method)(const QString&, const QString&, const QString&, QString&, Params...), Args&&... args)
{
    return ServerCall(Prefix{ServerPrefix}, method, std::forward<Args>(args)...);
}

// Whether a member has a consumption password, asked of the server (Yz_hymm without one; the
// clients never read the hash): a call that failed counts as one, so that a form which keeps the
// stored password when it is not retyped never takes it for none.
bool MemberHasPassword(const QString& memberId);

} // namespace U_Public
