#pragma once
// The SMS gateway: what the programs ask of the SMS service provider, behind a small interface so
// that a provider's own protocol can be fitted without touching the senders.
//
// Result codes (as the senders read them):
//   login          0 logged in, 7010 no such account, 7011 wrong password, anything else a
//                  network error
//   balance        0 and the points (the balance in messages is points div 10), 10054 not logged
//                  in, anything else a network error
//   checkContent   0 accepted, 10054 not logged in, otherwise errorText says why
//   changePassword 0 changed
//   multiSend      0 sent; 7001 data check failed, 7020 balance too low, 7035 content invalid,
//                  7061 numbers refused, -10054 not logged in, -3 bad format, -2 no number or no
//                  text, -1 network or component error; failedNumbers lists numbers not sent
//
// Calls are made one at a time (SmsGatewayLock), from the user-interface thread or from the
// background senders; an implementation never needs the user-interface thread.
#include <QList>
#include <QMutex>
#include <QString>
#include <memory>

namespace tp {

class SmsGateway {
public:
    virtual ~SmsGateway() = default;
    virtual void logout() = 0;
    virtual int login(const QString& address, const QString& account, const QString& password) = 0;
    virtual int balance(int& points) = 0;
    virtual int checkContent(const QString& text, QString& errorText) = 0;
    virtual int changePassword(const QString& newPassword) = 0;
    // numbers: one or more destinations as the caller joined them
    virtual int multiSend(const QString& numbers, const QString& text, QString& failedNumbers) = 0;
};

// The gateway every sender uses (the HTTP gateway unless replaced).
SmsGateway& smsGateway();
// Replaces it (tests); an empty pointer restores the HTTP gateway. Call while no send runs.
void setSmsGateway(std::unique_ptr<SmsGateway> gateway);
// Held around every gateway call, so the calls of all senders never interleave.
QMutex& SmsGatewayLock();

// The HTTP(S) gateway. The address is the [SMS] Net setting: "host:port" means https on that
// host and port; a full "http://..." or "https://..." address is taken as it stands (plain http
// only for a gateway on the same machine or network). Certificates are verified; redirects are not
// followed, so the account's password reaches only the configured address.
//
// Each operation is one POST of a JSON object to <address>/sms/<operation>, answered with a JSON
// object holding at least "code" (integer):
//   login     {"account", "password"}                   -> {"code", "session"}
//   balance   {"session"}                               -> {"code", "points"}
//   check     {"session", "text"}                       -> {"code", "error"}
//   password  {"session", "password"}                   -> {"code"}
//   send      {"session", "numbers", "text",
//              "contentType": 101}                      -> {"code", "failed"}
//   logout    {"session"}                               -> {"code"} (answer ignored)
// A gateway that cannot be reached, answers with an HTTP error or with no "code" gives the
// network code (-1; for check -1 with a text saying so). The password is never logged.
class HttpSmsGateway : public SmsGateway {
public:
    HttpSmsGateway();
    ~HttpSmsGateway() override;
    void logout() override;
    int login(const QString& address, const QString& account, const QString& password) override;
    int balance(int& points) override;
    int checkContent(const QString& text, QString& errorText) override;
    int changePassword(const QString& newPassword) override;
    int multiSend(const QString& numbers, const QString& text, QString& failedNumbers) override;

    // Seconds a call may take before it counts as a network error (default 20).
    void setTimeout(int seconds) { m_timeoutMs = seconds * 1000; }

private:
    struct Impl;
    std::unique_ptr<Impl> d;
    int m_timeoutMs = 20000;
};

// A gateway for tests: answers with scripted codes and records every call.
class SmsGatewayDouble : public SmsGateway {
public:
    struct Call {
        QString op, a, b, c; // login: address, account, password; check/password: text; send: numbers, text
    };
    int loginCode = 0, balanceCode = 0, checkCode = 0, passwordCode = 0, sendCode = 0;
    int points = 0;
    QString checkError, failed;
    int delayMs = 0; // each call takes this long

    void logout() override;
    int login(const QString& address, const QString& account, const QString& password) override;
    int balance(int& p) override;
    int checkContent(const QString& text, QString& errorText) override;
    int changePassword(const QString& newPassword) override;
    int multiSend(const QString& numbers, const QString& text, QString& failedNumbers) override;

    QList<Call> calls() const;
    QList<Call> sends() const;
    int maxConcurrent() const; // the most calls seen running at once

private:
    void enter(const Call& c);
    void leave();
    mutable QMutex m_mutex;
    QList<Call> m_calls;
    int m_running = 0, m_max = 0;
};

} // namespace tp
