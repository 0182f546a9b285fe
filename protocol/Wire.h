#pragma once
// The project's RPC wire format: length-prefixed frames, each holding one CBOR data item.
#include "DataPacket.h"
#include <QDateTime>
#include <QMap>
#include <variant>

class QIODevice;

namespace tp {

namespace cbor { class Writer; }

// The application server's TCP port when its settings name none; the clients propose the same.
inline constexpr quint16 kDefaultServerPort = 8081;

// Argument kinds of the server methods.
enum class ArgKind { String, Integer, Boolean, Currency, DateTime, OleVariant };
QString argKindName(ArgKind k);

// A typed argument or result value.
using Value = std::variant<QString, qint32, bool, Currency, QDateTime, OleVariant>;
Value defaultValue(ArgKind k);
ArgKind kindOf(const Value& v);

// A value as decoded from CBOR before its kind is known.
struct Undefined { bool operator==(const Undefined&) const = default; };
using WireValue = std::variant<std::monostate, Undefined, QString, qint64, bool, Currency, double, QByteArray, DataPacket>;

// Converts a decoded value to the declared kind; false (with the reason) on a wrong kind or a
// 32-bit integer out of range.
bool coerce(const WireValue& in, ArgKind kind, Value* out, QString* err);

// One decoded message: the top-level map's simple entries plus the arrays "args" / "vars" and "result".
struct Message {
    QMap<QString, WireValue> entries; // every key except args, vars
    bool hasArgs = false, hasVars = false;
    QList<WireValue> args, vars;
    // After a failed decode: the argument that was being read (-1: none); what came before it,
    // such as the method's name, is kept.
    int faultArg = -1;
    // ... and it failed on a text longer than its field's declared size (CellRule::Exact)
    bool textTooLong = false;
    bool has(const QString& k) const { return entries.contains(k); }
    QString text(const QString& k) const;
    const WireValue* get(const QString& k) const { auto it = entries.find(k); return it == entries.end() ? nullptr : &*it; }
};

// How packet cells meet their fields' declared types.
enum class CellRule {
    Convert, // brought to the field's type where a conversion exists (answers, stored rows)
    // a client's call: a cell of another kind is refused (a number may be another exact number),
    // and so is a text longer than its string field's declared size
    Exact,
};

// Decodes exactly one CBOR item holding a map; false (with the reason) otherwise. Never raises.
bool decodeMessage(const QByteArray& item, Message* out, QString* err, CellRule rule = CellRule::Convert);

// Encoders return the CBOR item (without the length prefix).
// `session`: the secret of an earlier accepted hello, to resume that connection's login.
QByteArray encodeHello(const QString& user, const QString& password, const QString& context = QStringLiteral("datasnap/"),
                       const QString& session = {});
QByteArray encodeHelloReply(bool ok, const QString& error = {}, const QString& session = {});
QByteArray encodeCall(const QString& method, const QList<Value>& args);
QByteArray encodeAnswer(const Value& result, const QList<Value>& vars);
// The same bytes; a packet that is the last var and has room in front is answered where it lies,
// without a copy of its rows.
QByteArray encodeAnswer(const Value& result, QList<Value>&& vars);
QByteArray encodeError(const QString& error);
// A packet alone as one CBOR item (tests and benchmarks).
QByteArray encodePacket(const DataPacket& p);
bool decodePacket(const QByteArray& item, DataPacket* out, QString* err);

void writeValue(cbor::Writer& w, const Value& v);
void writePacket(cbor::Writer& w, const DataPacket& p);
// The packet's map up to its "rows" key: the rows array follows.
void writePacketHead(cbor::Writer& w, const QList<FieldDef>& fields);

// Frames: a 4-byte big-endian length, then the item.
QByteArray frame(const QByteArray& item);
// The same bytes; an item with room in front is framed where it lies.
QByteArray frame(QByteArray&& item);

class FrameReader {
public:
    explicit FrameReader(quint32 limit = 64u * 1024 * 1024) : m_limit(limit) {}
    enum class Status { NeedMore, Frame, Error };
    void append(const QByteArray& data) { m_buf.append(data); }
    // Appends what the device has ready, read straight into the buffer; the bytes read.
    qint64 readFrom(QIODevice& device);
    // Takes the next complete frame out of the buffer (a frame that is all of it, without a copy).
    Status next(QByteArray* item, QString* err);
    // Bytes still expected for the frame being read (0 when unknown).
    qsizetype pending() const;
    void setLimit(quint32 l) { m_limit = l; }
    // Bytes received and not yet taken as a frame.
    qsizetype buffered() const { return m_buf.size() - m_pos; }

private:
    QByteArray m_buf;
    qsizetype m_pos = 0;
    quint32 m_limit;
};

} // namespace tp
