/*
 * Sends ready-made bytes to a receipt printer as one job and converts text to and from the
 * printer's code page. send picks the route from the target's form: device files are written
 * directly, everything else becomes an IPP Print-Job request, either to the address given or to a
 * queue of the CUPS server. Failures come back as false with a reason through the optional error
 * pointer. printers lists possible targets unless setPrinterSource has put in another source,
 * which is held in a shared static.
 */
#include "RawPrint.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <cups/cups.h>
#include <iconv.h>

namespace tp::rawprint {

namespace {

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
    while (done < bytes.size()) {
        // A device may take fewer bytes than offered, so the rest is sent in further rounds; a
        // result of zero or less ends the job as failed instead of looping for ever.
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
        http = httpConnect2(host, port, nullptr, AF_UNSPEC, enc, 1, 10000, nullptr);
    } else {
        // A plain name is taken as a queue: "receipt" becomes /printers/receipt, and
        // httpAssembleURIf escapes characters that a URI may not hold.
        char buf[1024];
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
    // The raw format tells CUPS to pass the bytes on unfiltered, which control sequences need.
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_MIMETYPE, "document-format", nullptr, CUPS_FORMAT_RAW);
    bool ok = false;
    // The document goes out only after the server answers CONTINUE to the request. cupsSendRequest
    // does not free the request, so it is deleted below on both paths.
    if (cupsSendRequest(http, request, resource.constData(), CUPS_LENGTH_VARIABLE) == HTTP_STATUS_CONTINUE &&
        cupsWriteRequestData(http, bytes.constData(), size_t(bytes.size())) == HTTP_STATUS_CONTINUE) {
        ipp_t* response = cupsGetResponse(http, resource.constData());
        ok = response && ippGetStatusCode(response) <= IPP_STATUS_OK_EVENTS_COMPLETE;
        ippDelete(response);
    }
    ippDelete(request);
    const QString why = QString::fromUtf8(cupsLastErrorString());
    httpClose(http);
    return ok ? true : fail(error, why);
}

} // namespace

static std::function<QStringList()>& printerSource()
{
    static std::function<QStringList()> source;
    return source;
}

void setPrinterSource(std::function<QStringList()> source) { printerSource() = std::move(source); }

QStringList printers()
{
    if (printerSource()) return printerSource()();
    QStringList out;
    cups_dest_t* dests = nullptr;
    const int n = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
    // Instances are saved option sets of the same queue, so only the plain entries are listed.
    for (int i = 0; i < n; ++i)
        if (!dests[i].instance) out << QString::fromUtf8(dests[i].name);
    cupsFreeDests(n, dests);
    // QDir::System is needed because device files are not regular files and would otherwise be
    // left out.
    for (const QString& dir : {QStringLiteral("/dev/usb"), QStringLiteral("/dev")})
        for (const QString& f : QDir(dir).entryList({QStringLiteral("lp*")}, QDir::System))
            out << dir + u'/' + f;
    return out;
}

// Has to agree with the prefixes that send and sendToIpp test, or a target would be described one
// way and sent another.
bool isDirectTarget(const QString& target)
{
    return target.startsWith(QLatin1String("/dev/")) || target.startsWith(QLatin1String("ipp://"), Qt::CaseInsensitive) ||
           target.startsWith(QLatin1String("ipps://"), Qt::CaseInsensitive);
}

bool send(const QString& target, const QString& jobName, const QByteArray& bytes, QString* error)
{
    if (target.isEmpty()) return fail(error, QStringLiteral("未设置打印机"));
    if (target.startsWith(QLatin1String("/dev/"))) return sendToDevice(target, bytes, error);
    return sendToIpp(target, jobName, bytes, error);
}

namespace {

// Converts between code sets; an input sequence the target lacks (or the source does not hold)
// becomes `bad`, skipping as many bytes as `skip` names for the byte it starts with.
QByteArray convert(const char* to, const char* from, const QByteArray& input, const QByteArray& bad, int (*skip)(unsigned char))
{
    iconv_t cd = iconv_open(to, from);
    if (cd == iconv_t(-1)) return {};
    QByteArray out;
    out.reserve(input.size() * 2);
    char* in = const_cast<char*>(input.constData());
    size_t inLeft = size_t(input.size());
    char buf[512];
    while (inLeft > 0) {
        char* o = buf;
        size_t oLeft = sizeof buf;
        const size_t rc = iconv(cd, &in, &inLeft, &o, &oLeft);
        out.append(buf, int(o - buf));
        // E2BIG only means buf is full, and iconv has already moved in and inLeft on. On other
        // errors in stands at the offending sequence; skipping at least one byte keeps the loop
        // moving, and the cap at inLeft stops a cut character from running past the end.
        if (rc == size_t(-1) && errno != E2BIG) {
            const int len = int(qMin<size_t>(size_t(skip(static_cast<unsigned char>(*in))), inLeft));
            in += len;
            inLeft -= size_t(len);
            out.append(bad);
        }
    }
    iconv_close(cd);
    return out;
}

// Sequence length from the lead byte: 0xF0 gives 4, so an emoji becomes one "?" rather than four.
int utf8Length(unsigned char c) { return c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1; }
int oneByte(unsigned char) { return 1; }

} // namespace

QByteArray toPrinterText(const QString& text)
{
    // a character GBK lacks: one "?" for the whole UTF-8 sequence
    const QByteArray out = convert("GBK", "UTF-8", text.toUtf8(), "?", utf8Length);
    // An empty result for non-empty text means iconv_open failed; Latin-1 then still carries plain
    // ASCII.
    return out.isEmpty() && !text.isEmpty() ? text.toLatin1() : out;
}

QString fromPrinterText(const QByteArray& bytes)
{
    // a byte that starts no GBK character (a cut half, say): the replacement character
    return QString::fromUtf8(convert("UTF-8", "GBK", bytes, "\xEF\xBF\xBD", oneByte));
}

} // namespace tp::rawprint
