/*
 * Turns a payment record into signed JSON, posts it over HTTPS and reduces the answer to a small
 * status number; a separate xor scrambler serves the settings text. A payment runs from
 * Sb_PayRecord through Sb_Union to Sb_Pay, where post sends the body and outcome reads the codes.
 * When the status is 1, the caller gets an order number to put into the record, and Sb_PayQuery
 * then asks about that payment. Nothing is kept between calls: the host is looked up for each
 * request, and the record carries the trace and order number.
 */
#include "U_Pay.h"
#include "client_shell/U_Public_Setup.h"
#include "protocol/IniFile.h"
#include "server_access/MsgService.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QUrl>
#include <cmath>

namespace pos {

// ---- the scrambler ----

QString jm(const QString& text, QChar key)
{
    // The result starts as 60 blanks, and only the places the text covers are xored, so the rest
    // stay blank for the trim below. With the default key 'A' (0x0041) becomes 0xE5E4, and a
    // second pass gives 0x0041 again.
    QString buf(60, u' ');
    const int n = std::min<int>(int(text.size()), 60);
    for (int i = 0; i < n; ++i) buf[i] = QChar(char16_t(text[i].unicode() ^ key.unicode()));
    // The trim looks at the xored characters, so with a key among the ordinary letters a real
    // character can fall to it: 'a' xor 'A' is 32 and is dropped at the end of a text.
    int end = int(buf.size());
    while (end > 0 && buf[end - 1].unicode() <= 32) --end;
    buf.truncate(end);
    return buf;
}

QString jm(const QString& text)
{
    // The key is looked up at each call. A value scrambled under one Jm_Key can be read back only
    // under the same one, so changing the setting means storing the values again.
    const int key = U_Public::SysSetupIni().ReadInteger(kPaySection, QStringLiteral("Jm_Key"), kDefaultJmKey);
    return jm(text, QChar(char16_t(key)));
}

// ---- scan-to-pay ----

QString MD5(const QString& text)
{
    // The digest runs over the UTF-8 bytes, the same encoding post uses for the body. toHex gives
    // lower-case digits, hence toUpper.
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex()).toUpper();
}

QString newTrace() { return QStringLiteral("Xs") + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss")); }

// Rounds rather than cuts, because the product of a binary fraction can fall just short: 0.29 *
// 100 is slightly under 29 and would be cut to 28 fen.
QString feeText(double yuan) { return QString::number(qint64(std::llround(yuan * 100))); }

namespace {

QString jsonString(const QString& s)
{
    QString out = QStringLiteral("\"");
    for (QChar c : s) {
        switch (c.unicode()) {
        case '"': out += QStringLiteral("\\\""); break;
        case '\\': out += QStringLiteral("\\\\"); break;
        case '\n': out += QStringLiteral("\\n"); break;
        case '\r': out += QStringLiteral("\\r"); break;
        case '\t': out += QStringLiteral("\\t"); break;
        default:
            if (c.unicode() < 0x20) out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            else out += c;
        }
    }
    return out + u'"';
}

// One JSON object of string values, keys in the given order, no spaces.
QString jsonObject(const QList<std::pair<const char*, QString>>& fields)
{
    // QJsonObject would sort the keys, so the text is joined by hand to keep the caller's order.
    QStringList parts;
    for (const auto& [k, v] : fields) parts << jsonString(QString::fromLatin1(k)) + u':' + jsonString(v);
    return u'{' + parts.join(u',') + u'}';
}

QString stamp() { return QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss")); }

// ok says that a readable answer arrived, not that money moved; outcome decides that from
// return_code and result_code.
struct Answer {
    bool ok = false;
    QString return_code, return_msg, result_code, out_trade_no;
};

// Posts a body; a transport or format failure shows its text and answers !ok.
Answer post(const QString& path, const QString& body)
{
    // Each early return below hands back this untouched answer after its message, so callers need
    // not report a transport failure again.
    Answer a;
    const QString host = U_Public::SysSetupIni().ReadString(kPaySection, QStringLiteral("Sb_Host")).trimmed();
    if (host.isEmpty()) {
        tp::Msg::Info(QStringLiteral("未设置扫呗服务地址（SysSetup.ini [TavPay] Sb_Host）！"));
        return a;
    }
    // a host name (or address) and a port, nothing that could change the path
    static const QRegularExpression hostShape(QStringLiteral("^([A-Za-z0-9.-]+|\\[[0-9A-Fa-f:.]+\\])(:[0-9]{1,5})?$"));
    // The pattern limits a port to five digits, and QUrl checks its range: 70000 passes the
    // pattern but makes the URL invalid.
    const QUrl url(QStringLiteral("https://") + host + path);
    if (!hostShape.match(host).hasMatch() || !url.isValid() || url.host().isEmpty()) {
        tp::Msg::Info(QStringLiteral("扫呗服务地址不正确：") + host);
        return a;
    }
    QNetworkRequest req(url);
    req.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    req.setRawHeader("Content-Encoding", "utf-8");
    // Ends the request when nothing moves for 30 seconds. The loop below waits for finished alone,
    // so without this limit a silent server would hold the till.
    req.setTransferTimeout(30000);
    QNetworkAccessManager nam;
    tp::BusyCursor busy;
    QNetworkReply* reply = nam.post(req, body.toUtf8());
    // The local loop makes the asynchronous request a blocking call. User input is held back until
    // it ends, so a click cannot start a second payment from inside this one.
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // the request blocks the till, as every payment call does
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    const QByteArray data = reply->readAll();
    const QNetworkReply::NetworkError err = reply->error();
    const QString errText = reply->errorString();
    reply->deleteLater();
    busy.restore();
    if (err != QNetworkReply::NoError) {
        tp::Msg::Info(errText);
        return a;
    }
    const QJsonDocument doc = QJsonDocument::fromJson(data);
    const QJsonObject o = doc.object();
    // Text that is no JSON gives a null document and an array gives no object; both stop here, as
    // does an object without return_code.
    if (!doc.isObject() || !o.contains(QStringLiteral("return_code"))) {
        tp::Msg::Info(QStringLiteral("扫呗返回的数据无法识别：") + QString::fromUtf8(data.left(200)));
        return a;
    }
    // A missing field comes out as an empty text, which outcome then treats as an unlisted code.
    auto text = [&](const char* k) { return o.value(QString::fromLatin1(k)).toVariant().toString(); };
    a.ok = true;
    a.return_code = text("return_code");
    a.return_msg = text("return_msg");
    a.result_code = text("result_code");
    a.out_trade_no = text("out_trade_no");
    return a;
}

void failed(const QString& msg) { tp::Msg::Info(QStringLiteral("支付失败！错误提示：") + msg); }

} // namespace

QString Sb_Union(const TsbPay& r)
{
    // out_trade_no is not among the required fields: the service hands it out in answer to this
    // very request.
    for (const QString* f : {&r.pay_type, &r.terminal_trace, &r.auth_no, &r.total_fee, &r.merchant_no, &r.terminal_id, &r.key_sign})
        if (f->isEmpty()) return {};
    // Taken once, because the signed text and the body must carry the same second.
    const QString time = stamp();
    // The order of the fields is part of the signature. The token enters the digest only; the
    // body's key_sign holds the digest instead. The arg call with all values fills the places in
    // one pass, so a value containing "%1" is not expanded again.
    const QString sign = MD5(QStringLiteral("pay_ver=100&pay_type=%1&service_id=010&merchant_no=%2&terminal_id=%3&terminal_trace=%4"
                                            "&terminal_time=%5&auth_no=%6&total_fee=%7&access_token=%8")
                                 .arg(r.pay_type, r.merchant_no, r.terminal_id, r.terminal_trace, time, r.auth_no, r.total_fee, r.key_sign));
    return jsonObject({{"pay_ver", QStringLiteral("100")}, {"pay_type", r.pay_type}, {"service_id", QStringLiteral("010")},
                       {"merchant_no", r.merchant_no}, {"terminal_id", r.terminal_id}, {"terminal_trace", r.terminal_trace},
                       {"terminal_time", time}, {"auth_no", r.auth_no}, {"total_fee", r.total_fee}, {"key_sign", sign}});
}

QString Sb_QueryBody(const TsbPay& r)
{
    const QString time = stamp();
    // Signed like the payment, with the order number in place of the payer code and the amount.
    const QString sign = MD5(QStringLiteral("pay_ver=100&pay_type=%1&service_id=010&merchant_no=%2&terminal_id=%3&terminal_trace=%4"
                                            "&terminal_time=%5&out_trade_no=%6&access_token=%7")
                                 .arg(r.pay_type, r.merchant_no, r.terminal_id, r.terminal_trace, time, r.out_trade_no, r.key_sign));
    return jsonObject({{"pay_ver", QStringLiteral("100")}, {"pay_type", r.pay_type}, {"service_id", QStringLiteral("010")},
                       {"merchant_no", r.merchant_no}, {"terminal_id", r.terminal_id}, {"terminal_trace", r.terminal_trace},
                       {"terminal_time", time}, {"out_trade_no", r.out_trade_no}, {"key_sign", sign}});
}

namespace {

// What an answer says: -1 refused (after the service's message), 0 paid, 1 still paying, -2 an
// answer the service's table does not list.
int outcome(const Answer& a)
{
    // post has already shown its message here. The pairs further down read 01/01 as paid, 01/03 as
    // still paying, 01/02 or a plain 02 as refused; 01 with an empty result_code ends as -2.
    if (!a.ok) return -1;
    if (a.return_code == QStringLiteral("02") || (a.return_code == QStringLiteral("01") && a.result_code == QStringLiteral("02"))) {
        failed(a.return_msg);
        return -1;
    }
    if (a.return_code != QStringLiteral("01")) return -2;
    if (a.result_code == QStringLiteral("01")) return 0;
    if (a.result_code == QStringLiteral("03")) return 1;
    return -2;
}

} // namespace

int Sb_Pay(const QString& body, QString& outTradeNo)
{
    const Answer a = post(kPayPath, body);
    const int r = outcome(a);
    // The caller's order number is left alone on every other result.
    if (r == 1) outTradeNo = a.out_trade_no;
    if (r != -2) return r;
    // an answer the table does not list is no proof of payment
    failed(a.return_msg.isEmpty() ? QStringLiteral("未知的支付结果(return_code=%1, result_code=%2)").arg(a.return_code, a.result_code)
                                  : a.return_msg);
    return -1;
}

int Sb_PayRecord(const TsbPay& r, QString& outTradeNo)
{
    const QString body = Sb_Union(r);
    if (body.isEmpty()) {
        tp::Msg::Info(QStringLiteral("整合数据出错！"));
        return -1;
    }
    return Sb_Pay(body, outTradeNo);
}

int Sb_PayQuery(const TsbPay& r)
{
    const int answer = outcome(post(kQueryPath, Sb_QueryBody(r)));
    // An unlisted answer counts as failed, so it cannot be taken for a payment.
    return answer == -2 ? -1 : answer;
}

} // namespace pos
