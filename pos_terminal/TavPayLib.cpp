/*
 * Loads the payment library on first need, keeps its four functions in one shared record and
 * charges through them. A payment runs between the library's init and free calls. available,
 * problem and pay all rely on the same single load attempt.
 */
#include "TavPayLib.h"
#include "client_shell/printing/RawPrint.h"
#include "server_access/U_Public_Net.h"

#include <QDir>
#include <QLibrary>
#include <memory>

namespace pos::TavPay {

namespace {

using InitFn = int (*)();
using PayFn = int (*)(const char* payerCode, const char* orderNo, const char* operatorName, double amount, char* out);
using FreeFn = int (*)();

struct Lib {
    QString path;
    std::unique_ptr<QLibrary> lib;
    bool tried = false;
    QString problem;
    InitFn init = nullptr;
    PayFn zfb = nullptr, wx = nullptr;
    FreeFn free = nullptr;
};

Lib& lib()
{
    static Lib l;
    return l;
}

bool load()
{
    Lib& l = lib();
    // A failed attempt is remembered too, so loading is not tried again until setLibraryPath
    // resets the record.
    if (l.tried) return l.init && l.zfb && l.wx && l.free;
    l.tried = true;
    const QString path = l.path.isEmpty() ? QDir(U_Public::ProgramFolder()).filePath(QStringLiteral("TavPay")) : l.path;
    l.lib = std::make_unique<QLibrary>(path);
    if (!l.lib->load()) {
        l.problem = l.lib->errorString();
        return false;
    }
    l.init = reinterpret_cast<InitFn>(l.lib->resolve("initialization_Pay"));
    l.zfb = reinterpret_cast<PayFn>(l.lib->resolve("Zfb_Pay"));
    l.wx = reinterpret_cast<PayFn>(l.lib->resolve("Wx_Pay"));
    l.free = reinterpret_cast<FreeFn>(l.lib->resolve("FreeDll"));
    if (!(l.init && l.zfb && l.wx && l.free)) {
        l.problem = QStringLiteral("%1: initialization_Pay, Zfb_Pay, Wx_Pay or FreeDll missing").arg(path);
        return false;
    }
    return true;
}

} // namespace

bool available() { return load(); }

QString problem()
{
    load();
    return lib().problem;
}

// False means either that the library could not be loaded or that it answered 0; problem() has a
// text in the first case.
bool pay(Wallet wallet, const QString& payerCode, const QString& orderNo, const QString& operatorName, double amount)
{
    if (!load()) return false;
    Lib& l = lib();
    // the library takes single-byte texts in the Chinese code page, as the receipt printers do
    const QByteArray code = tp::rawprint::toPrinterText(payerCode), order = tp::rawprint::toPrinterText(orderNo),
                     op = tp::rawprint::toPrinterText(operatorName);
    QByteArray out(1024, '\0'); // the library's message; never read
    l.init();
    const int paid = (wallet == Alipay ? l.zfb : l.wx)(code.constData(), order.constData(), op.constData(), amount, out.data());
    l.free();
    return paid != 0;
}

void setLibraryPath(const QString& path)
{
    Lib& l = lib();
    // Destroying a QLibrary does not unload it, so this is done explicitly. The fresh record then
    // drops the old function pointers and lets the next use load from path.
    if (l.lib) l.lib->unload();
    l = Lib();
    l.path = path;
}

} // namespace pos::TavPay
