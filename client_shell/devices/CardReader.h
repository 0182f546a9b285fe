#pragma once
// Member-card readers behind a small interface: the contact reader of SLE4442 memory cards (open,
// card present, present the 3-byte security code, read main memory) and the contactless reader of
// M1 cards (read the member number).
//
// PcscCardReader speaks PC/SC (pcsc-lite), Linux's standard for card readers, with the storage-card
// commands of PC/SC part 3 that readers offer for memory cards:
//   present code   FF 20 00 00 03 <code>        answer 90 00 when accepted
//   read memory    FF B0 00 <address> <length>  answer the bytes and 90 00
//   M1 load key    FF 82 00 00 06 <key>         into the reader's key slot 0
//   M1 key A auth  FF 86 00 00 05 01 00 <block> 60 00
//   M1 read block  FF B0 00 <block> 10
// The contact reader's port 3 ("USB") and the M1 reader are the first PC/SC reader; ports 0 to 2
// name serial readers with a vendor protocol of their own, which this reader cannot open.
#include <QByteArray>
#include <QList>
#include <QString>
#include <memory>

namespace tp {

class CardReader {
public:
    virtual ~CardReader() = default;

    // The contact reader. open closes what was open before.
    virtual bool open(int port) = 0;
    virtual void close() = 0;
    virtual bool cardPresent() = 0;
    virtual bool presentCode(const QByteArray& code) = 0;
    virtual bool read(int address, int length, QByteArray& data) = 0;

    // The contactless reader: the member number stored in data block `block` (read with key A
    // `key`, 6 bytes), up to its first zero byte and trimmed; empty when nothing was read.
    virtual QString readM1(int block, const QByteArray& key) = 0;
};

// A number as stored on a card: single-byte text (GBK where the cards come from) up to the first
// zero byte, trimmed.
QString CardText(const QByteArray& bytes);

// The reader every form uses (PC/SC unless replaced).
CardReader& cardReader();
// Replaces it (tests); an empty pointer restores the PC/SC reader.
void setCardReader(std::unique_ptr<CardReader> reader);

class PcscCardReader : public CardReader {
public:
    static constexpr int UsbPort = 3;

    PcscCardReader();
    ~PcscCardReader() override;
    bool open(int port) override;
    void close() override;
    bool cardPresent() override;
    bool presentCode(const QByteArray& code) override;
    bool read(int address, int length, QByteArray& data) override;
    QString readM1(int block, const QByteArray& key) override;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// A reader for tests: one card of 256 bytes of main memory with a security code, or an M1 number.
class CardReaderDouble : public CardReader {
public:
    bool readerThere = true;
    bool inserted = true;
    QByteArray code = QByteArray::fromHex("c4e1b7");
    QByteArray memory = QByteArray(256, '\0');
    bool readFails = false;
    QString m1Number;
    QList<QString> calls; // "open 3", "close", "present", "code c4e1b7", "read 32 20", "m1 4 ffffffffffff"

    bool open(int port) override;
    void close() override;
    bool cardPresent() override;
    bool presentCode(const QByteArray& c) override;
    bool read(int address, int length, QByteArray& data) override;
    QString readM1(int block, const QByteArray& key) override;
    // Stores text at the member number's place (address 32, 20 bytes), zero-padded.
    void writeNumber(const QByteArray& text);
};

} // namespace tp
