/*
 * Sends SMS operations to an HTTP gateway, with a scripted double for tests. Each operation of
 * HttpSmsGateway builds a JSON body and hands it to Impl::post, which runs the request on a
 * private network thread while the caller blocks, then reads the code from the answer. login
 * stores the address and the session that later operations send, so it comes first. The gateway
 * classes do not take SmsGatewayLock themselves; callers hold it around their calls.
 */
#include "SmsGateway.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QThread>
#include <QUrl>

#include <future>

namespace tp {

namespace {

const QString kNetworkError = QStringLiteral("网络错误，或调用组件错误！");

std::unique_ptr<SmsGateway>& replaced()
{
    static std::unique_ptr<SmsGateway> g;
    return g;
}

} // namespace

SmsGateway& smsGateway()
{
    if (replaced()) return *replaced();
    // made once and kept to the end: its network thread must not be torn down during exit
    static HttpSmsGateway* http = new HttpSmsGateway;
    return *http;
}

// Takes the gateway lock itself, and that mutex is not recursive, so calling this while already
// holding SmsGatewayLock would deadlock. The previous replacement is destroyed here.
void setSmsGateway(std::unique_ptr<SmsGateway> gateway)
{
    QMutexLocker lock(&SmsGatewayLock());
    replaced() = std::move(gateway);
}

QMutex& SmsGatewayLock()
{
    static QMutex m;
    return m;
}

// ---- HTTP --------------------------------------------------------------------------------------

struct HttpSmsGateway::Impl {
    QThread thread;
    QObject* context = nullptr; // lives in the network thread
    QNetworkAccessManager* nam = nullptr;
    QString base;    // "https://host:port", no trailing slash
    QString session; // handed out by the gateway's login

    struct Answer {
        bool ok = false; // a JSON object with a code came back
        QJsonObject body;
    };

    Impl()
    {
        thread.setObjectName(QStringLiteral("sms-gateway"));
        // Created without a parent because an object with one cannot be moved to another thread.
        // Work queued on it runs in the thread's event loop.
        context = new QObject;
        context->moveToThread(&thread);
        thread.start();
    }
    ~Impl()
    {
        // The order matters: the loop is told to end, the thread is waited for, and then context
        // can be deleted from this thread. The access manager is its child and goes with it.
        thread.quit();
        thread.wait();
        delete context;
    }

    // One request, made on the network thread; the caller waits without an event loop of its own,
    // so nothing else runs on the caller's thread meanwhile.
    Answer post(const QString& op, const QJsonObject& body, int timeoutMs)
    {
        // Without an address, as before the first login, the default answer has ok false, which
        // callers turn into -1.
        if (base.isEmpty()) return {};
        const QUrl url(base + QStringLiteral("/sms/") + op);
        // QUrl lower-cases the scheme, so an address typed with "HTTPS" passes this comparison.
        if (!url.isValid() || (url.scheme() != u"https" && url.scheme() != u"http")) return {};
        std::promise<Answer> promise;
        std::future<Answer> future = promise.get_future();
        QMetaObject::invokeMethod(
            context,
            [&, url] {
                // Made on first use inside the network thread, since an access manager has to be
                // used in the thread it belongs to.
                if (!nam) nam = new QNetworkAccessManager(context);
                QNetworkRequest req(url);
                req.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
                req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
                // An expired timeout aborts the request, which still emits finished, so the
                // waiting caller is released with an error answer.
                req.setTransferTimeout(timeoutMs);
                QNetworkReply* reply = nam->post(req, QJsonDocument(body).toJson(QJsonDocument::Compact));
                QObject::connect(reply, &QNetworkReply::finished, context, [reply, &promise] {
                    Answer a;
                    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
                    // A redirect that is not followed can arrive without a network error, so the
                    // 2xx check is needed to count it as failure.
                    if (reply->error() == QNetworkReply::NoError && status >= 200 && status < 300) {
                        const QJsonDocument doc = QJsonDocument::fromJson(reply->readAll());
                        a.body = doc.object();
                        // A code sent as text, such as "0", is rejected here. Otherwise toInt
                        // would give its default 0 further on, and that reads as success.
                        a.ok = doc.isObject() && a.body.value(QLatin1String("code")).isDouble();
                    }
                    reply->deleteLater();
                    // Wakes the caller, whose locals the references point to, so nothing captured
                    // by reference may be used after this.
                    promise.set_value(a);
                });
            },
            Qt::QueuedConnection);
        return future.get();
    }
};

HttpSmsGateway::HttpSmsGateway() : d(std::make_unique<Impl>()) {}
HttpSmsGateway::~HttpSmsGateway() = default;

// Without a session no request is made. The session is forgotten even if the gateway did not
// answer.
void HttpSmsGateway::logout()
{
    if (!d->session.isEmpty()) d->post(QStringLiteral("logout"), {{QStringLiteral("session"), d->session}}, m_timeoutMs);
    d->session.clear();
}

int HttpSmsGateway::login(const QString& address, const QString& account, const QString& password)
{
    // " host:8443/ " loses its blanks and the slash, then gets the https prefix. Removing the
    // slashes keeps the path that post appends from starting with two.
    QString a = address.trimmed();
    while (a.endsWith(u'/')) a.chop(1);
    if (!a.isEmpty() && !a.startsWith(QLatin1String("https://"), Qt::CaseInsensitive) &&
        !a.startsWith(QLatin1String("http://"), Qt::CaseInsensitive))
        a = QStringLiteral("https://") + a;
    d->base = a;
    // Cleared before the request, so a failed login leaves no older session in use with the new
    // address.
    d->session.clear();
    const Impl::Answer r = d->post(QStringLiteral("login"),
                                   {{QStringLiteral("account"), account}, {QStringLiteral("password"), password}}, m_timeoutMs);
    if (!r.ok) return -1;
    const int code = r.body.value(QLatin1String("code")).toInt();
    if (code == 0) d->session = r.body.value(QLatin1String("session")).toString();
    return code;
}

int HttpSmsGateway::balance(int& points)
{
    // no session (never logged in, or the last log-in failed): not logged in, without asking
    if (d->session.isEmpty()) return 10054;
    const Impl::Answer r = d->post(QStringLiteral("balance"), {{QStringLiteral("session"), d->session}}, m_timeoutMs);
    // On a network error points keeps the caller's value; with any answer it is overwritten, and
    // becomes 0 if the field is absent.
    if (!r.ok) return -1;
    points = r.body.value(QLatin1String("points")).toInt();
    return r.body.value(QLatin1String("code")).toInt();
}

int HttpSmsGateway::checkContent(const QString& text, QString& errorText)
{
    // Unlike balance, this asks even with an empty session and leaves the verdict to the gateway's
    // code.
    const Impl::Answer r =
        d->post(QStringLiteral("check"), {{QStringLiteral("session"), d->session}, {QStringLiteral("text"), text}}, m_timeoutMs);
    if (!r.ok) {
        errorText = kNetworkError;
        return -1;
    }
    errorText = r.body.value(QLatin1String("error")).toString();
    return r.body.value(QLatin1String("code")).toInt();
}

int HttpSmsGateway::changePassword(const QString& newPassword)
{
    const Impl::Answer r = d->post(QStringLiteral("password"),
                                   {{QStringLiteral("session"), d->session}, {QStringLiteral("password"), newPassword}},
                                   m_timeoutMs);
    return r.ok ? r.body.value(QLatin1String("code")).toInt() : -1;
}

int HttpSmsGateway::multiSend(const QString& numbers, const QString& text, QString& failedNumbers)
{
    const Impl::Answer r = d->post(QStringLiteral("send"),
                                   {{QStringLiteral("session"), d->session},
                                    {QStringLiteral("numbers"), numbers},
                                    {QStringLiteral("text"), text},
                                    {QStringLiteral("contentType"), 101}},
                                   m_timeoutMs);
    // With no usable answer every number is reported as not sent, so the caller has the full list
    // to deal with.
    if (!r.ok) {
        failedNumbers = numbers;
        return -1;
    }
    failedNumbers = r.body.value(QLatin1String("failed")).toString();
    return r.body.value(QLatin1String("code")).toInt();
}

// ---- test double -------------------------------------------------------------------------------

void SmsGatewayDouble::enter(const Call& c)
{
    {
        QMutexLocker lock(&m_mutex);
        m_calls.append(c);
        m_max = std::max(m_max, ++m_running);
    }
    if (delayMs > 0) QThread::msleep(ulong(delayMs));
}

void SmsGatewayDouble::leave()
{
    QMutexLocker lock(&m_mutex);
    --m_running;
}

void SmsGatewayDouble::logout()
{
    enter({QStringLiteral("logout"), {}, {}, {}});
    leave();
}

int SmsGatewayDouble::login(const QString& address, const QString& account, const QString& password)
{
    enter({QStringLiteral("login"), address, account, password});
    leave();
    return loginCode;
}

int SmsGatewayDouble::balance(int& p)
{
    enter({QStringLiteral("balance"), {}, {}, {}});
    // Output values are filled whatever the scripted code is, unlike the HTTP gateway's handling
    // of a network error.
    p = points;
    leave();
    return balanceCode;
}

int SmsGatewayDouble::checkContent(const QString& text, QString& errorText)
{
    enter({QStringLiteral("check"), text, {}, {}});
    errorText = checkError;
    leave();
    return checkCode;
}

int SmsGatewayDouble::changePassword(const QString& newPassword)
{
    enter({QStringLiteral("password"), newPassword, {}, {}});
    leave();
    return passwordCode;
}

int SmsGatewayDouble::multiSend(const QString& numbers, const QString& text, QString& failedNumbers)
{
    enter({QStringLiteral("send"), numbers, text, {}});
    failedNumbers = failed;
    leave();
    return sendCode;
}

QList<SmsGatewayDouble::Call> SmsGatewayDouble::calls() const
{
    QMutexLocker lock(&m_mutex);
    return m_calls;
}

QList<SmsGatewayDouble::Call> SmsGatewayDouble::sends() const
{
    QList<Call> out;
    // Filters the copy that calls() returns. Taking m_mutex here as well would deadlock, because
    // calls() locks it.
    for (const Call& c : calls())
        if (c.op == u"send") out.append(c);
    return out;
}

// A high-water mark over the object's life; nothing resets it between calls.
int SmsGatewayDouble::maxConcurrent() const
{
    QMutexLocker lock(&m_mutex);
    return m_max;
}

} // namespace tp
