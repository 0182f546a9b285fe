#pragma once
// The payment settings' scrambler and the scan-to-pay service's client: the request body signed by
// an MD5 digest over its fields and the merchant's token, posted over HTTPS (certificate chain and
// host name checked) to the host in SysSetup.ini [TavPay] "Sb_Host", and the answers read.
#include <QString>

namespace pos {

// ---- [TavPay] ----
inline const QString kPaySection = QStringLiteral("TavPay");
// The scrambler's key character: [TavPay] "Jm_Key" (a character code), by default one of the
// private-use area, which no merchant value holds, so every value of up to 60 characters comes
// back unchanged.
inline constexpr int kDefaultJmKey = 0xE5A5;
// Scrambles and unscrambles alike: each character xor the key, in 60 places, trailing blanks and
// control characters dropped; a longer text is cut to 60.
QString jm(const QString& text);
QString jm(const QString& text, QChar key);

// ---- scan-to-pay ----
struct TsbPay {
    QString pay_type, terminal_trace, auth_no, total_fee, merchant_no, terminal_id, key_sign, out_trade_no;
};

// The digest as 32 upper-case hexadecimal digits.
QString MD5(const QString& text);
// "Xs" and the local date and time yyyyMMddHHmmss.
QString newTrace();
// The amount in fen as a plain number.
QString feeText(double yuan);

// The payment request body (empty when the record lacks a field the service needs).
QString Sb_Union(const TsbPay& r);
// The query body of a payment still being paid.
QString Sb_QueryBody(const TsbPay& r);
// Posts the payment: -1 failed (after the message), 0 paid, 1 still paying (outTradeNo filled).
int Sb_Pay(const QString& body, QString& outTradeNo);
// Sb_Union and Sb_Pay: "整合数据出错！" and -1 when the record makes no request.
int Sb_PayRecord(const TsbPay& r, QString& outTradeNo);
// Queries the payment of the record's trace and order number: -1 failed, 0 paid, 1 still paying.
int Sb_PayQuery(const TsbPay& r);

// The service's paths.
inline const QString kPayPath = QStringLiteral("/lcsw/pay/100/barcodepay");
inline const QString kQueryPath = QStringLiteral("/lcsw//pay/100/query");

} // namespace pos
