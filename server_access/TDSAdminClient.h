#pragma once
// Base of the server proxy: holds the connection it was made on and turns one typed operation into
// one call. Commands are made and checked against the method table on the first call of a method.
#include "protocol/Exception.h"
#include "DSConnection.h"
#include <atomic>
#include <initializer_list>
#include <memory>

namespace tp {

// One argument of a typed operation: a value argument carries its value, a var argument also
// points at the caller's variable, which is overwritten after every successful transport.
class ArgRef {
public:
    ArgRef(ArgKind k, Value v, void* out = nullptr) : m_kind(k), m_value(std::move(v)), m_out(out) {}
    ArgKind kind() const { return m_kind; }
    bool isVar() const { return m_out != nullptr; }
    const Value& value() const { return m_value; }
    void store(const Value& v) const;

private:
    ArgKind m_kind;
    Value m_value;
    void* m_out;
};

inline ArgRef In(const QString& v) { return {ArgKind::String, v}; }
inline ArgRef In(qint32 v) { return {ArgKind::Integer, v}; }
inline ArgRef In(bool v) { return {ArgKind::Boolean, v}; }
inline ArgRef In(Currency v) { return {ArgKind::Currency, v}; }
inline ArgRef In(const QDateTime& v) { return {ArgKind::DateTime, v}; }
inline ArgRef In(const OleVariant& v) { return {ArgKind::OleVariant, v}; }
inline ArgRef Var(QString& v) { return {ArgKind::String, v, &v}; }
inline ArgRef Var(qint32& v) { return {ArgKind::Integer, v, &v}; }
inline ArgRef Var(bool& v) { return {ArgKind::Boolean, v, &v}; }
inline ArgRef Var(Currency& v) { return {ArgKind::Currency, v, &v}; }
inline ArgRef Var(OleVariant& v) { return {ArgKind::OleVariant, v, &v}; }

// A prepared server-method command.
struct ServerMethodCommand {
    QString commandType = QStringLiteral("DataSnap.ServerMethod");
    QString text; // "TServerMethods1.<Method>"
    const MethodDef* def = nullptr;
};

class TDSAdminClient {
public:
    // Refuses an empty connection.
    explicit TDSAdminClient(DSConnection* ADBXConnection, bool AInstanceOwner = false);
    virtual ~TDSAdminClient() = default;
    DSConnection* connection() const { return m_connection; }
    bool instanceOwner() const { return m_instanceOwner; }

    // Number of commands prepared by all proxies so far (tests look at it).
    static int preparedCount() { return s_prepared.load(); }

protected:
    int invoke(std::unique_ptr<ServerMethodCommand>& cmd, const char* method, std::initializer_list<ArgRef> args);
    QString invokeString(std::unique_ptr<ServerMethodCommand>& cmd, const char* method, std::initializer_list<ArgRef> args);

private:
    Value run(std::unique_ptr<ServerMethodCommand>& cmd, const char* method, std::initializer_list<ArgRef> args);
    DSConnection* m_connection;
    bool m_instanceOwner;
    static std::atomic<int> s_prepared;
};

} // namespace tp
