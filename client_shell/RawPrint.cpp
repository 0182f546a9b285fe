/*
 * Sends ready-made bytes to a printer unchanged and converts text to the GBK bytes to put in them.
 * send chooses the way by the form of the target: a /dev/ path is written directly, everything
 * else becomes an IPP print job for an ipp or ipps address or for a named CUPS queue. Both ways
 * return true on success and otherwise leave a reason in the caller's string through fail.
 */
#include "client_shell/RawPrint.h"

#include <QFile>
#include <cerrno>
#include <cups/cups.h>
#include <iconv.h>

namespace tp::rawprint {

namespace {

// Lets a caller report and return false in one statement; error may be null.
bool fail(QString* error, const QString& why)
{
    if (error) *error = why;
    return false;
}

bool sendToDevice(const QString& path, const QByteArray& bytes, QString* error)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) return fail(error, f.errorString());
    qint64 done = 0;
    // A device may take only part of the data: if 4096 of 5000 bytes go out, the next pass writes
    // the other 904. A result of 0 counts as failure, so the loop cannot spin.
    while (done < bytes.size()) {
        const qint64 n = f.write(bytes.constData() + done, bytes.size() - done);
        if (n <= 0) return fail(error, f.errorString());
        done += n;
    }
    f.close();
    return true;
}

bool sendToIpp(const QString& target, const QString& jobName, const QByteArray& bytes, QString* error)
{
    QByteArray uri, resource;
    http_t* http = nullptr;
    if (target.startsWith(QLatin1String("ipp://"), Qt::CaseInsensitive) ||
        target.startsWith(QLatin1String("ipps://"), Qt::CaseInsensitive)) {
        uri = target.toUtf8();
        char scheme[32], user[256], host[256], res[1024];
        int port = 0;
        if (httpSeparateURI(HTTP_URI_CODING_ALL, uri.constData(), scheme, sizeof scheme, user, sizeof user, host,
                            sizeof host, &port, res, sizeof res) < HTTP_URI_STATUS_OK)
            return fail(error, QStringLiteral("打印机地址无效"));
        resource = res;
        const http_encryption_t enc = qstrcmp(scheme, "ipps") == 0 ? HTTP_ENCRYPTION_ALWAYS : HTTP_ENCRYPTION_IF_REQUESTED;
        // Blocking connection, given up after 10000 ms.
        http = httpConnect2(host, port, nullptr, AF_UNSPEC, enc, 1, 10000, nullptr);
    } else {
        char buf[1024];
        // The plain name is a queue: "Label" becomes /printers/Label on localhost, with characters
        // a URI forbids escaped.
        httpAssembleURIf(HTTP_URI_CODING_ALL, buf, sizeof buf, "ipp", nullptr, "localhost", ippPort(), "/printers/%s",
                         target.toUtf8().constData());
        uri = buf;
        resource = "/printers/" + target.toUtf8();
        http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, 10000, nullptr);
    }
    if (!http) return fail(error, QStringLiteral("无法连接打印机 ") + target);

    ipp_t* request = ippNewRequest(IPP_OP_PRINT_JOB);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri.constData());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "job-name", nullptr, jobName.toUtf8().constData());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_MIMETYPE, "document-format", nullptr, CUPS_FORMAT_RAW);
    bool ok = false;
    // HTTP_STATUS_CONTINUE means the server is ready for more data; otherwise ok stays false.
    if (cupsSendRequest(http, request, resource.constData(), CUPS_LENGTH_VARIABLE) == HTTP_STATUS_CONTINUE &&
        cupsWriteRequestData(http, bytes.constData(), size_t(bytes.size())) == HTTP_STATUS_CONTINUE) {
        ipp_t* response = cupsGetResponse(http, resource.constData());
        // Success means the job was accepted, not that it has been printed.
        ok = response && ippGetStatusCode(response) <= IPP_STATUS_OK_EVENTS_COMPLETE;
        ippDelete(response);
    }
    ippDelete(request);
    const QString why = QString::fromUtf8(cupsLastErrorString());
    httpClose(http);
    return ok ? true : fail(error, why);
}

} // namespace

bool send(const QString& target, const QString& jobName, const QByteArray& bytes, QString* error)
{
    if (target.isEmpty()) return fail(error, QStringLiteral("未设置打印机"));
    if (target.startsWith(QLatin1String("/dev/"))) return sendToDevice(target, bytes, error);
    return sendToIpp(target, jobName, bytes, error);
}

QByteArray toPrinterText(const QString& text)
{
    static const char* codeSet = "GBK";
    const QByteArray utf8 = text.toUtf8();
    iconv_t cd = iconv_open(codeSet, "UTF-8");
    // Without a GBK converter only Latin-1 characters survive.
    if (cd == iconv_t(-1)) return text.toLatin1();
    QByteArray out;
    out.reserve(utf8.size() * 2);
    char* in = const_cast<char*>(utf8.constData());
    size_t inLeft = size_t(utf8.size());
    char buf[512];
    while (inLeft > 0) {
        char* o = buf;
        size_t oLeft = sizeof buf;
        const size_t rc = iconv(cd, &in, &inLeft, &o, &oLeft);
        out.append(buf, int(o - buf));
        // E2BIG just means that buf is full, and the next pass goes on from in.
        if (rc == size_t(-1) && errno != E2BIG) {
            // a character GBK lacks: one "?" for the whole UTF-8 sequence
            int len = 1;
            const unsigned char c = static_cast<unsigned char>(*in);
            // The lead byte gives the length: F0 9F 98 80 is skipped as 4 bytes and yields one
            // "?".
            if (c >= 0xF0) len = 4;
            else if (c >= 0xE0) len = 3;
            else if (c >= 0xC0) len = 2;
            // Keeps a sequence cut off at the end from running past the input.
            len = int(qMin<size_t>(size_t(len), inLeft));
            in += len;
            inLeft -= size_t(len);
            out.append('?');
        }
    }
    iconv_close(cd);
    return out;
}

} // namespace tp::rawprint
