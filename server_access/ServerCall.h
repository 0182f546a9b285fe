#pragma once
// The call form: a call site names the method and its own arguments; the account set
// (Client_Database) and the message slot (Result_Str) are added here, and the call runs under the
// standard server-call pattern (U_Public::ServerCall: busy cursor, lock, Test_Net, status, message).
//   U_Public::ServerCall(&TServerMethods1Client::Save_PfXs, djid, lines.Data(), header.Data());
//   U_Public::ServerCall(U_Public::Prefix{U_Public::PostingPrefix}, &TServerMethods1Client::Exe_SQL, sql);
// Arguments are taken before the call: a packet that must be built under the pattern (so that its
// failure is a local message) is built inside a lambda given to the pattern, which sends it with
// Send(s, &TServerMethods1Client::Method, …).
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

// Another refusal prefix than ServerPrefix, named as the call's first argument.
struct Prefix {
    QString text;
};

// The method on `s` with the session's account set and message slot before `args`. For use inside
// a lambda that the pattern runs.
template <class... Params, class... Args>
int Send(TServerMethods1Client& s, int (TServerMethods1Client::*method)(const QString&, QString&, Params...), Args&&... args)
{
    return (s.*method)(Client_Database, Result_Str, std::forward<Args>(args)...);
}

// The method under the standard pattern, a refusal shown with `prefix` + the server's message.
template <class... Params, class... Args>
bool ServerCall(const Prefix& prefix, int (TServerMethods1Client::*method)(const QString&, QString&, Params...), Args&&... args)
{
    return ServerCall(prefix.text, [&](TServerMethods1Client& s) { return Send(s, method, std::forward<Args>(args)...); });
}

// The same with the standard prefix.
template <class... Params, class... Args>
bool ServerCall(int (TServerMethods1Client::*method)(const QString&, QString&, Params...), Args&&... args)
{
    return ServerCall(Prefix{ServerPrefix}, method, std::forward<Args>(args)...);
}

} // namespace U_Public
