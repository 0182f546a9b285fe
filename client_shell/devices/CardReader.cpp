#include "CardReader.h"

#include <QStringDecoder>

#include <PCSC/winscard.h>
#include <PCSC/wintypes.h>

namespace tp {

namespace {

std::unique_ptr<CardReader>& replaced()
{
    static std::unique_ptr<CardReader> r;
    return r;
}

} // namespace

// Without a zero byte indexOf gives -1 and the whole array is used. GB18030 contains GBK, so GBK
// cards decode with it; Latin-1 steps in when Qt has no such codec. The bytes "A12 " followed by
// zeros give "A12".
QString CardText(const QByteArray& bytes)
{
    const int end = int(bytes.indexOf('\0'));
    const QByteArray b = end < 0 ? bytes : bytes.left(end);
    QStringDecoder gbk("GB18030");
    return (gbk.isValid() ? QString(gbk(b)) : QString::fromLatin1(b)).trimmed();
}

// The replacement is looked up on every call, so a swap takes effect at the next call.
CardReader& cardReader()
{
    if (replaced()) return *replaced();
    static PcscCardReader pcsc;
    return pcsc;
}

// Assigning destroys the previous replacement, so a reference obtained from cardReader() before
// must not be used afterwards.
void setCardReader(std::unique_ptr<CardReader> reader) { replaced() = std::move(reader); }

// ---- PC/SC -------------------------------------------------------------------------------------

struct PcscCardReader::Impl {
    SCARDCONTEXT context = 0;
    bool hasContext = false;
    QByteArray reader; // name of the reader in use
    SCARDHANDLE card = 0;
    bool connected = false;
    DWORD protocol = 0;

    void disconnect()
    {
        if (connected) SCardDisconnect(card, SCARD_LEAVE_CARD);
        connected = false;
    }
    // The card handle belongs to the context, so the card is disconnected first. The two flags
    // make a repeated call harmless, which open, close and the destructor rely on.
    void release()
    {
        disconnect();
        if (hasContext) SCardReleaseContext(context);
        hasContext = false;
        reader.clear();
    }
    // The first reader the service knows.
    bool openFirstReader()
    {
        release();
        if (SCardEstablishContext(SCARD_SCOPE_SYSTEM, nullptr, nullptr, &context) != SCARD_S_SUCCESS) return false;
        hasContext = true;
        DWORD len = 0;
        // With a null buffer the service reports just the length it needs. The list is a run of
        // zero-terminated names closed by one more zero, so a length below 2 holds no name.
        if (SCardListReaders(context, nullptr, nullptr, &len) != SCARD_S_SUCCESS || len < 2) {
            release();
            return false;
        }
        QByteArray names(int(len), '\0');
        if (SCardListReaders(context, nullptr, names.data(), &len) != SCARD_S_SUCCESS) {
            release();
            return false;
        }
        // The list "A", zero, "B", zero, zero gives "A".
        reader = QByteArray(names.constData()); // up to the first terminator
        if (reader.isEmpty()) {
            release();
            return false;
        }
        return true;
    }
    bool connect()
    {
        // An earlier connection is dropped first, so each presence check tests the card afresh.
        // SCARD_LEAVE_CARD asks for no reset or power-off on the way.
        disconnect();
        if (!hasContext) return false;
        const LONG rc = SCardConnect(context, reader.constData(), SCARD_SHARE_SHARED, SCARD_PROTOCOL_T0 | SCARD_PROTOCOL_T1,
                                     &card, &protocol);
        // transmit refuses to run until this is true, so cardPresent has to succeed before
        // presentCode or read can.
        connected = rc == SCARD_S_SUCCESS;
        return connected;
    }
    // One command; the answer without its status word, true when that was 90 00.
    bool transmit(const QByteArray& apdu, QByteArray* answer = nullptr)
    {
        if (!connected) return false;
        // Room for 256 data bytes and the two status bytes.
        QByteArray buf(258, '\0');
        DWORD len = DWORD(buf.size());
        // The header must match the protocol that SCardConnect settled on.
        const SCARD_IO_REQUEST* pci = protocol == SCARD_PROTOCOL_T1 ? SCARD_PCI_T1 : SCARD_PCI_T0;
        if (SCardTransmit(card, pci, reinterpret_cast<const BYTE*>(apdu.constData()), DWORD(apdu.size()), nullptr,
                          reinterpret_cast<BYTE*>(buf.data()), &len) != SCARD_S_SUCCESS ||
            len < 2)
            return false;
        buf.truncate(int(len));
        // An answer of 31 32 90 00 yields the data "12" and true. The casts matter because a plain
        // char may be signed, and 0x90 would then compare as negative.
        const bool ok = uchar(buf.at(buf.size() - 2)) == 0x90 && uchar(buf.at(buf.size() - 1)) == 0x00;
        if (answer) *answer = buf.left(buf.size() - 2);
        return ok;
    }
};

PcscCardReader::PcscCardReader() : d(std::make_unique<Impl>()) {}
PcscCardReader::~PcscCardReader() { d->release(); }

bool PcscCardReader::open(int port)
{
    // Comes before the port check, so a refused port still leaves the earlier reader closed.
    d->release();
    if (port != UsbPort) return false; // serial readers with their own protocol
    return d->openFirstReader();
}

void PcscCardReader::close() { d->release(); }

bool PcscCardReader::cardPresent() { return d->connect(); }

bool PcscCardReader::presentCode(const QByteArray& code)
{
    // The command's last header byte, 03, announces exactly three code bytes.
    if (code.size() != 3) return false;
    return d->transmit(QByteArray::fromHex("FF20000003") + code);
}

bool PcscCardReader::read(int address, int length, QByteArray& data)
{
    // Address and length each travel as one byte. Address 32 with length 20 is sent as FF B0 00 20
    // 14.
    if (address < 0 || address > 255 || length < 1 || length > 255) return false;
    QByteArray apdu = QByteArray::fromHex("FFB000");
    apdu.append(char(address));
    apdu.append(char(length));
    QByteArray answer;
    // A short answer counts as failure, and data is then left as the caller passed it.
    if (!d->transmit(apdu, &answer) || answer.size() != length) return false;
    data = answer;
    return true;
}

QString PcscCardReader::readM1(int block, const QByteArray& key)
{
    // Its destructor releases reader and context on every return path, the argument check
    // included. A contact session opened earlier on this object therefore ends here too, and needs
    // open again.
    struct Release {
        Impl* d;
        ~Release() { d->release(); }
    } release{d.get()};
    if (block < 0 || block > 255 || key.size() != 6) return QString();
    if (!d->openFirstReader() || !d->connect()) return QString();
    QByteArray auth = QByteArray::fromHex("FF860000050100");
    auth.append(char(block));
    auth.append(QByteArray::fromHex("6000"));
    QByteArray readBlock = QByteArray::fromHex("FFB000");
    readBlock.append(char(block));
    readBlock.append(char(16));
    QByteArray data;
    // The order is fixed: the key is loaded, the block is authenticated with it, then the block is
    // read. The first refusal stops the chain. For block 4 the authentication ends in 04 60 00.
    if (!d->transmit(QByteArray::fromHex("FF82000006") + key) || !d->transmit(auth) || !d->transmit(readBlock, &data))
        return QString();
    return CardText(data);
}

// ---- test double -------------------------------------------------------------------------------

bool CardReaderDouble::open(int port)
{
    calls << QStringLiteral("open %1").arg(port);
    return readerThere;
}

void CardReaderDouble::close() { calls << QStringLiteral("close"); }

bool CardReaderDouble::cardPresent()
{
    calls << QStringLiteral("present");
    return inserted;
}

bool CardReaderDouble::presentCode(const QByteArray& c)
{
    calls << QStringLiteral("code ") + QString::fromLatin1(c.toHex());
    return c == code;
}

bool CardReaderDouble::read(int address, int length, QByteArray& data)
{
    calls << QStringLiteral("read %1 %2").arg(address).arg(length);
    if (readFails) return false;
    // mid returns fewer bytes past the end of memory: address 250 with length 20 gives 6, so the
    // read reports failure.
    data = memory.mid(address, length);
    return data.size() == length;
}

QString CardReaderDouble::readM1(int block, const QByteArray& key)
{
    // Block and key are just logged; the scripted number comes back whatever they are.
    calls << QStringLiteral("m1 %1 ").arg(block) + QString::fromLatin1(key.toHex());
    return m1Number;
}

void CardReaderDouble::writeNumber(const QByteArray& text)
{
    // Longer text is cut to 20 bytes and shorter text padded, so the replace below swaps equal
    // lengths and memory keeps its size.
    QByteArray field = text.left(20);
    field.append(QByteArray(20 - field.size(), '\0'));
    memory.replace(32, 20, field);
}

} // namespace tp
