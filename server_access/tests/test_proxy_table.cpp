// Calls every operation of the proxy once against an echo server that checks each received
// argument against the value the test put at that position, and sends every var argument back
// changed, so a wrong order, kind, direction or a var left unstored shows up.
// The terminal's build of this test (test_proxy_table_pos.cpp) compiles this file with TP_POS_BUILD.
#include "server_access/pCCU.h"
#include "protocol/Wire.h"
#include <gtest/gtest.h>
#include <QMutex>
#include <QSemaphore>
#include <QSet>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <atomic>

using namespace tp;

// A named namespace, not an anonymous one: the terminal's test includes this file.
namespace proxy_table_test {

#ifdef TP_POS_BUILD
// Selects the signature variant for both the echo server and the probes, and the operation total
// expected at the end.
constexpr bool kPos = true;
#else
constexpr bool kPos = false;
#endif

// The value the test sends at position k of a signature: distinct per position, so that two
// arguments of one kind exchanged by the proxy are told apart.
Value sample(const ArgDef& a, int k)
{
    // Position 0 gives the integer 1000 and position 1 gives -1001. Booleans can only alternate,
    // so two of them are told apart when one stands at an even and the other at an odd position.
    switch (a.kind) {
    // Texts are told apart by the argument's name, not by its position; the characters outside
    // ASCII also put the text encoding to work.
    case ArgKind::String: return QString::fromLatin1(a.name) + QStringLiteral("·值");
    case ArgKind::Integer: return qint32(k % 2 ? -(1000 + k) : 1000 + k);
    case ArgKind::Boolean: return k % 2 == 0;
    // Raw units again: position 2 gives 370371, which is 37.0371, and position 3 gives -493828.
    case ArgKind::Currency: return Currency::fromRaw((k % 2 ? -1 : 1) * (123457LL * (k + 1)));
    // Day and second both move with the position: position 2 gives 2 March 2024, 23:59:02.
    case ArgKind::DateTime: return QDateTime(QDate(2024, 2, 29).addDays(k), QTime(23, 59, k));
    case ArgKind::OleVariant:
        if (a.var) return OleVariant(); // a returned packet is sent unassigned
        // The length is given explicitly because the bytes contain a zero, at which a C string
        // would end. The position is appended, so two byte arguments of one call still differ.
        if (k % 2) return OleVariant::fromBytes(QByteArray("\xff\xd8\x00jpeg", 7) + QByteArray::number(k));
        {
            // Even positions send a real packet instead, with a null cell in its second row, so
            // one signature can carry both forms of variant.
            DataPacket p;
            p.fields = {{QStringLiteral("name"), FieldType::String, 40}, {QStringLiteral("k"), FieldType::Integer, 0}};
            p.appendRow({QString::fromLatin1(a.name), qint64(k)});
            p.appendRow({QVariant(), qint64(-k)});
            return OleVariant(p);
        }
    }
    return {};
}

DataPacket echoPacket(const char* argName)
{
    DataPacket p;
    p.fields = {{QStringLiteral("echo"), FieldType::String, 50}};
    // Naming the argument lets a test see when two returned packets were stored in each other's
    // variables.
    p.appendRow({QStringLiteral("srv:") + QString::fromLatin1(argName)});
    return p;
}

// What the echo server sends back for a var argument.
Value answered(const ArgDef& a, const Value& got)
{
    // Both the server and Probe::check call this function, so the answer sent and the answer
    // expected follow one rule. Examples: 5 becomes 6, true becomes false, and money grows by one
    // raw unit, 0.0001. Dates go back as they came, and a variant is replaced by a packet whatever
    // was received.
    switch (a.kind) {
    case ArgKind::String: return QStringLiteral("srv:") + std::get<QString>(got);
    case ArgKind::Integer: return std::get<qint32>(got) + 1;
    case ArgKind::Boolean: return !std::get<bool>(got);
    case ArgKind::Currency: return std::get<Currency>(got) + Currency::fromRaw(1);
    case ArgKind::DateTime: return got;
    case ArgKind::OleVariant: return OleVariant(echoPacket(a.name));
    }
    return got;
}

std::string show(const Value& v)
{
    // Used in failure messages only; variants are cut down to a size or row count to keep the
    // output readable.
    switch (kindOf(v)) {
    case ArgKind::String: return "'" + std::get<QString>(v).toStdString() + "'";
    case ArgKind::Integer: return std::to_string(std::get<qint32>(v));
    case ArgKind::Boolean: return std::get<bool>(v) ? "true" : "false";
    case ArgKind::Currency: return std::get<Currency>(v).toString4().toStdString();
    case ArgKind::DateTime: return std::get<QDateTime>(v).toString(Qt::ISODate).toStdString();
    case ArgKind::OleVariant: {
        const OleVariant& o = std::get<OleVariant>(v);
        if (o.isUnassigned()) return "unassigned";
        if (o.isBytes()) return "bytes(" + std::to_string(o.bytes().size()) + ")";
        return "packet(" + std::to_string(o.packet().rowCount()) + " rows)";
    }
    }
    return "?";
}

// The arguments are kept after coercion to the kinds of the signature, so they compare directly
// with sample().
struct Received {
    QString method;
    QList<Value> args;
};

// A tiny server speaking the wire format: accepts any hello, then answers each call with status 0
// (EchoString: its argument) and the var arguments changed by answered(). A string argument
// "CLOSE" makes it drop the connection, "ERROR" answer an error, "FAIL" answer status 7, "PIECES"
// send its answer a few bytes at a time, "CUT" send half the answer and drop the connection.
class EchoServer : public QThread {
public:
    // Blocks until run() has stored the port, so port() is valid as soon as the object exists.
    EchoServer() { start(); m_ready.acquire(); }
    // The wait belongs in this destructor: run() uses the members below, which are destroyed right
    // after its body.
    ~EchoServer() override { m_stop = true; wait(); }
    quint16 port() const { return m_port; }
    // Returns a copy made under the lock, because the server thread may append at the same time.
    QList<Received> calls() const { QMutexLocker l(&m_mutex); return m_calls; }
    // Before the first call this gives an empty record, which then fails the method name check
    // instead of reading past the list.
    Received last() const { QMutexLocker l(&m_mutex); return m_calls.isEmpty() ? Received{} : m_calls.back(); }
    static QString errorText() { return QStringLiteral("服务器内部错误：测试"); }

protected:
    // The sockets are created on this thread and driven by blocking waits, so no event loop is
    // needed.
    void run() override
    {
        QTcpServer server;
        // Port 0 lets the system pick a free port, so parallel test runs do not collide.
        server.listen(QHostAddress::LocalHost, 0);
        m_port = server.serverPort();
        m_ready.release();
        while (!m_stop) {
            // The short timeout makes the loop look at m_stop again. Connections are served one
            // after another: a second client waits until serve() returns.
            if (!server.waitForNewConnection(20)) continue;
            std::unique_ptr<QTcpSocket> s(server.nextPendingConnection());
            serve(*s);
        }
    }

private:
    void serve(QTcpSocket& s)
    {
        // Lives as long as the connection, because a frame may be spread over several reads.
        FrameReader reader;
        bool hello = false;
        while (!m_stop && s.state() == QAbstractSocket::ConnectedState) {
            // Data may already be buffered when the wait times out, so both conditions are needed
            // before going round again.
            if (!s.waitForReadyRead(20) && s.bytesAvailable() == 0) continue;
            reader.append(s.readAll());
            QByteArray item;
            QString err;
            // One read may bring several frames, so the loop runs until the reader has no complete
            // one left.
            while (reader.next(&item, &err) == FrameReader::Status::Frame) {
                Message m;
                if (!decodeMessage(item, &m, &err)) { s.abort(); return; }
                // The first message of a connection is taken as the hello and is not recorded as a
                // call.
                if (!hello) {
                    hello = true;
                    s.write(frame(encodeHelloReply(true)));
                } else if (!answer(s, m)) {
                    // abort() throws away unsent data, so whatever was written has to be flushed
                    // first.
                    s.flush();
                    s.abort();
                    return;
                }
                s.flush();
            }
        }
    }

    // false: drop the connection
    bool answer(QTcpSocket& s, const Message& m)
    {
        const MethodDef* def = findMethod(m.text(QStringLiteral("method")));
        if (!def) { s.write(frame(encodeError(QStringLiteral("unknown method")))); return true; }
        // The same build switch picks the signature here and in Probe, so both sides expect the
        // same argument list.
        const auto& sig = def->argsFor(kPos);
        // Checked before the loop below, which indexes m.args by the signature's positions.
        if (sig.size() != size_t(m.args.size())) { s.write(frame(encodeError(QStringLiteral("argument count")))); return true; }
        Received r{QString::fromLatin1(def->name), {}};
        QList<Value> vars;
        QString special;
        for (size_t k = 0; k < sig.size(); ++k) {
            Value v;
            QString err;
            // A value that does not fit the declared kind is reported under the argument's name
            // and the call is not recorded; the proxy then raises that text.
            if (!coerce(m.args[qsizetype(k)], sig[k].kind, &v, &err)) {
                s.write(frame(encodeError(QString::fromLatin1(sig[k].name) + QStringLiteral(": ") + err)));
                return true;
            }
            // The control words work in whichever text argument they appear; if there are several,
            // the last one counts.
            if (auto t = std::get_if<QString>(&v); t && (*t == u"CLOSE" || *t == u"ERROR" || *t == u"FAIL" || *t == u"PIECES" || *t == u"CUT"))
                special = *t;
            // Must come before v is moved into the record on the next line.
            if (sig[k].var) vars.append(answered(sig[k], v));
            r.args.append(std::move(v));
        }
        {
            QMutexLocker l(&m_mutex);
            // Recorded before the answer is written, so last() already holds the call when the
            // proxy returns. Calls that end in CLOSE or ERROR are recorded too.
            m_calls.append(r);
        }
        if (special == u"CLOSE") return false;
        if (special == u"ERROR") { s.write(frame(encodeError(errorText()))); return true; }
        // A text result echoes the first argument; otherwise the result is the status, 7 for FAIL
        // and 0 in the remaining cases.
        const Value result = def->result == ResultKind::String ? r.args.value(0) : Value(qint32(special == u"FAIL" ? 7 : 0));
        const QByteArray out = frame(encodeAnswer(result, vars));
        if (special == u"PIECES" || special == u"CUT") {
            // the length prefix split too; each piece on the line before the next is written
            const qsizetype end = special == u"CUT" ? out.size() / 2 : out.size();
            for (qsizetype at = 0; at < end;) {
                // Sends three bytes at a time up to offset 9, then half of what is left, rounded
                // up so that a piece is never empty and the loop ends. For 50 bytes the pieces are
                // 3, 3, 3, 21, 10, 5, 3, 1, 1.
                const qsizetype n = std::min<qsizetype>(at < 8 ? 3 : (end - at + 1) / 2, end - at);
                s.write(out.mid(at, n));
                s.flush();
                s.waitForBytesWritten(1000);
                // The pause makes it likely that the client reads each piece on its own instead of
                // finding them joined.
                QThread::msleep(15);
                at += n;
            }
            // After CUT the result is false, which makes serve() drop the connection with half an
            // answer sent.
            return special != u"CUT";
        }
        s.write(out);
        return true;
    }

    QSemaphore m_ready;
    std::atomic<bool> m_stop{false};
    std::atomic<quint16> m_port{0};
    // Mutable because the const readers calls() and last() have to lock it.
    mutable QMutex m_mutex;
    QList<Received> m_calls;
};

// The arguments of one call: value arguments are made from sample(), var arguments live here so
// the test can look at them after the call.
class Probe {
public:
    explicit Probe(const char* method) : m_name(method)
    {
        m_def = findMethod(QString::fromLatin1(method));
        // For an unknown method m_sig stays null; CALL checks known() before it uses the probe any
        // further.
        if (m_def) m_sig = &m_def->argsFor(kPos);
    }
    bool known() const { return m_sig != nullptr; }

    // A letter that does not match the kind in the signature makes std::get throw, which CALL
    // reports as a failure under the method's name.
    QString s(int k) const { return std::get<QString>(at(k)); }
    qint32 i(int k) const { return std::get<qint32>(at(k)); }
    bool b(int k) const { return std::get<bool>(at(k)); }
    Currency c(int k) const { return std::get<Currency>(at(k)); }
    QDateTime d(int k) const { return std::get<QDateTime>(at(k)); }
    OleVariant o(int k) const { return std::get<OleVariant>(at(k)); }
    // The v accessors hand out a reference into m_slots, so the proxy writes its answer where
    // check() looks for it.
    QString& vs(int k) { return slot<QString>(k); }
    qint32& vi(int k) { return slot<qint32>(k); }
    bool& vb(int k) { return slot<bool>(k); }
    Currency& vc(int k) { return slot<Currency>(k); }
    OleVariant& vo(int k) { return slot<OleVariant>(k); }

    // The server received exactly the samples, in order, and every var argument holds its answer.
    void check(const Received& got) const
    {
        ASSERT_EQ(got.method, QString::fromLatin1(m_name));
        // Stops here on a wrong count, because the loop indexes the received arguments by
        // signature position.
        ASSERT_EQ(size_t(got.args.size()), m_sig->size()) << m_name;
        for (size_t k = 0; k < m_sig->size(); ++k) {
            const ArgDef& a = (*m_sig)[k];
            // Compared with a fresh sample and not with the slot, since by now the slot holds the
            // server's answer.
            EXPECT_TRUE(got.args[qsizetype(k)] == sample(a, int(k)))
                << m_name << " argument " << k << " " << a.name << ": got " << show(got.args[qsizetype(k)])
                << ", sent " << show(sample(a, int(k)));
            if (!a.var) continue;
            auto it = m_slots.find(int(k));
            // An argument declared var but passed through a value accessor has no slot; this
            // catches a call line that disagrees with the table about direction.
            ASSERT_NE(it, m_slots.end()) << m_name << " var " << a.name << " not passed as var";
            const Value want = answered(a, sample(a, int(k)));
            EXPECT_TRUE(it->second == want) << m_name << " var " << a.name << " holds " << show(it->second)
                                            << ", server answered " << show(want);
        }
    }

private:
    Value at(int k) const
    {
        // Refuses positions past the end of the signature, so a call line with too many arguments
        // fails instead of reading beyond the vector.
        if (!m_sig || k >= int(m_sig->size())) throw std::out_of_range(std::string(m_name) + ": too many arguments");
        return sample((*m_sig)[size_t(k)], k);
    }
    template <class T> T& slot(int k)
    {
        // Keyed by position, because C++ does not fix the order in which a call's arguments are
        // evaluated. Entries added later for the same call leave the references already handed out
        // valid.
        Value& v = m_slots[k];
        v = at(k);
        // Catches a v accessor of the wrong type before std::get is reached, with the method's
        // name in the message.
        if (!std::holds_alternative<T>(v)) throw std::logic_error(std::string(m_name) + ": kind of argument");
        return std::get<T>(v);
    }

    const char* m_name;
    const MethodDef* m_def = nullptr;
    const std::vector<ArgDef>* m_sig = nullptr;
    std::map<int, Value> m_slots; // node-based: references stay valid
};

class ProxyTable : public ::testing::Test {
protected:
    void SetUp() override
    {
        conn.setParam(QStringLiteral("HostName"), QStringLiteral("127.0.0.1"));
        // The server picked its port while being constructed, before this runs.
        conn.setParam(QStringLiteral("Port"), QString::number(server.port()));
        conn.setParam(QStringLiteral("DSAuthenticationUser"), QStringLiteral("tavrix-TEST"));
        conn.setTimeoutMs(10000);
        conn.open();
        // The proxy keeps a pointer to conn, so it is created last, once the connection is open.
        proxy = std::make_unique<TServerMethods1Client>(&conn);
    }

    // The order of the members matters: they are destroyed from the bottom up, so the proxy goes
    // before the connection it uses and the server thread stops last.
    EchoServer server;
    DSConnection conn;
    std::unique_ptr<TServerMethods1Client> proxy;
};

// The probe must be called p because the argument lists refer to it by that name. They are
// evaluated inside the try, so an accessor that throws is reported for this method and the
// remaining calls still run. The server's last record is checked right after the call, while it
// still belongs to it.
#define CALL(M, ...)                                                                                       \
    do {                                                                                                   \
        Probe p(#M);                                                                                       \
        ASSERT_TRUE(p.known()) << #M;                                                                      \
        try {                                                                                              \
            EXPECT_EQ(proxy->M(__VA_ARGS__), 0) << #M;                                                     \
            p.check(server.last());                                                                        \
        } catch (const std::exception& e) {                                                                \
            ADD_FAILURE() << #M << ": " << e.what();                                                       \
        }                                                                                                  \
        ++called;                                                                                          \
    } while (0)

} // namespace proxy_table_test
using namespace proxy_table_test;

TEST_F(ProxyTable, EveryOperationMarshalsItsSignature)
{
    // Counts the call lines themselves, independently of the method table and of what the server
    // recorded.
    int called = 0;
    {
        Probe p("EchoString");
        // Returns its text instead of a status, so it cannot go through CALL, which expects 0.
        EXPECT_EQ(proxy->EchoString(p.s(0)), p.s(0));
        p.check(server.last());
        ++called;
    }
    // The number in each accessor is the position in the signature, and the letter its kind; a
    // leading v means var. Here the text at 0 comes back with "srv:" in front, and the packet at 1
    // goes out unassigned and comes back filled.
    CALL(Get_Account, p.vs(0), p.vo(1));
    CALL(czydl, p.s(0), p.vs(1), p.s(2), p.s(3), p.i(4));
    CALL(Yz_use, p.s(0), p.s(1), p.s(2), p.vs(3), p.vo(4));
    CALL(GetSearchData, p.s(0), p.vs(1), p.s(2), p.vo(3));
    CALL(Exe_SQL, p.s(0), p.vs(1), p.s(2));
    CALL(InsertLog_Sys, p.s(0), p.vs(1), p.s(2), p.s(3));
#ifndef TP_POS_BUILD
    CALL(Update_Pass, p.s(0), p.vs(1), p.s(2), p.s(3), p.s(4));
#endif
    // The var amount at 2 leaves as raw 370371 and must come back as 370372.
    CALL(Get_Zjsj, p.s(0), p.vs(1), p.vc(2), p.s(3), p.s(4), p.i(5));
    // Two var amounts stand side by side. They are sent as -493828 and 617285, so storing the
    // answers the wrong way round is noticed.
    CALL(Getxsje, p.s(0), p.vs(1), p.o(2), p.vc(3), p.vc(4), p.vb(5));
    CALL(Update_Data, p.s(0), p.vs(1));
    CALL(Update_Initialization, p.s(0), p.vs(1), p.i(2), p.s(3), p.s(4), p.s(5));
    CALL(Get_PosCzy, p.s(0), p.vs(1), p.vo(2));
    CALL(Get_PosHy, p.s(0), p.vs(1), p.vo(2));
    CALL(Yz_hymm, p.s(0), p.vs(1), p.s(2), p.s(3));
    // Positions 3 and 4 fall on different parities, so the first variant travels as plain bytes
    // and the second as a packet. The document-saving calls that follow have the same shape.
    CALL(Save_PfXs, p.s(0), p.vs(1), p.vs(2), p.o(3), p.o(4));
    CALL(Save_XsTh, p.s(0), p.vs(1), p.vs(2), p.o(3), p.o(4));
    CALL(Save_Xsdd, p.s(0), p.vs(1), p.vs(2), p.o(3), p.o(4));
    // Three variants in a row: 3 and 5 are both byte strings and differ just in the digit at their
    // end.
    CALL(Update_Xshh, p.s(0), p.vs(1), p.vs(2), p.o(3), p.o(4), p.o(5));
    CALL(Update_Khjh, p.s(0), p.vs(1), p.vs(2), p.o(3), p.o(4));
    CALL(Update_Khhh, p.s(0), p.vs(1), p.vs(2), p.o(3), p.o(4));
    CALL(Save_JzXs, p.s(0), p.vs(1), p.vs(2), p.o(3), p.o(4));
    CALL(Save_cgjh, p.s(0), p.vs(1), p.vs(2), p.o(3), p.o(4));
    CALL(Save_cgth, p.s(0), p.vs(1), p.vs(2), p.o(3), p.o(4));
    CALL(Save_cgdd, p.s(0), p.vs(1), p.vs(2), p.o(3), p.o(4));
    CALL(Save_KcBs, p.s(0), p.vs(1), p.vs(2), p.o(3), p.o(4));
    CALL(Save_KcBy, p.s(0), p.vs(1), p.vs(2), p.o(3), p.o(4));
    CALL(Save_KcDb, p.s(0), p.vs(1), p.vs(2), p.o(3), p.o(4));
    CALL(Save_KcPd, p.s(0), p.vs(1), p.vs(2), p.o(3), p.o(4));
    CALL(Save_HyXs, p.s(0), p.vs(1), p.vs(2), p.o(3), p.o(4));
    CALL(Save_Temp_Dj, p.s(0), p.vs(1), p.o(2), p.o(3));
    CALL(Update_Kcpd_Temp, p.s(0), p.vs(1), p.o(2), p.o(3));
    CALL(Update_Fjz_Ckd, p.s(0), p.vs(1), p.o(2));
    CALL(Update_Delete_Ckd, p.s(0), p.vs(1), p.o(2));
    CALL(Update_Fjz_Rkd, p.s(0), p.vs(1), p.o(2));
    CALL(Update_Delete_Rkd, p.s(0), p.vs(1), p.o(2));
    CALL(Update_Khzw, p.s(0), p.vs(1), p.o(2), p.o(3));
    CALL(Delete_Skd, p.s(0), p.vs(1), p.s(2), p.s(3));
    CALL(Update_Ghszw, p.s(0), p.vs(1), p.o(2), p.o(3));
    CALL(Delete_Fkd, p.s(0), p.vs(1), p.s(2), p.s(3));
    CALL(Update_GhsJb, p.s(0), p.vs(1), p.o(2), p.o(3));
    CALL(Get_AutoSpid, p.s(0), p.vs(1), p.vs(2));
    CALL(Update_Spxx, p.s(0), p.vs(1), p.o(2), p.i(3));
#ifndef TP_POS_BUILD
    // The static_asserts at the end require this operation to be absent from a TP_POS_BUILD proxy,
    // so there the call would not even compile.
    CALL(Update_Spxx_Pl, p.s(0), p.vs(1), p.o(2), p.vo(3));
#endif
    CALL(Delete_Spxx, p.s(0), p.vs(1), p.s(2));
#ifndef TP_POS_BUILD
    CALL(Delete_Spxx_Pl, p.s(0), p.vs(1), p.o(2));
#endif
    CALL(jy_Spxx, p.s(0), p.vs(1), p.s(2));
    CALL(Update_Spxx_lb, p.s(0), p.vs(1), p.s(2), p.o(3));
#ifndef TP_POS_BUILD
    CALL(Update_ChangeSpid, p.s(0), p.vs(1), p.s(2), p.s(3), p.s(4));
#endif
    // The integer follows the returned packet here; at position 3 its sample is -1003.
    CALL(Get_dwxx, p.s(0), p.vs(1), p.vo(2), p.i(3));
    CALL(Spxx_Qcjz, p.s(0), p.vs(1), p.o(2), p.o(3));
    CALL(Update_cxsptj, p.s(0), p.vs(1), p.o(2), p.o(3));
    CALL(Update_Pltj, p.s(0), p.vs(1), p.o(2));
    CALL(Select_sptjmx, p.s(0), p.vs(1), p.o(2), p.vo(3));
    CALL(Update_cxfa_m1s1, p.s(0), p.vs(1), p.o(2), p.o(3));
    CALL(Delete_M1s1, p.s(0), p.vs(1), p.s(2));
    CALL(Get_AutoKhid, p.s(0), p.vs(1), p.vs(2));
    CALL(Update_Khxx, p.s(0), p.vs(1), p.o(2), p.i(3));
    CALL(Delete_KHxx, p.s(0), p.vs(1), p.s(2));
#ifndef TP_POS_BUILD
    CALL(Delete_Khxx_Pl, p.s(0), p.vs(1), p.o(2));
#endif
    CALL(Update_Khxx_lb, p.s(0), p.vs(1), p.s(2), p.o(3));
    CALL(Get_AutoGhsid, p.s(0), p.vs(1), p.vs(2));
    CALL(Update_Ghsxx, p.s(0), p.vs(1), p.o(2), p.i(3));
    CALL(Delete_Ghsxx, p.s(0), p.vs(1), p.s(2));
#ifndef TP_POS_BUILD
    CALL(Delete_Ghsxx_Pl, p.s(0), p.vs(1), p.o(2));
#endif
    CALL(Update_Ghsxx_lb, p.s(0), p.vs(1), p.s(2), p.o(3));
    CALL(Get_AutoYgid, p.s(0), p.vs(1), p.vs(2));
    CALL(Update_ygxx, p.s(0), p.vs(1), p.o(2), p.i(3));
    CALL(Update_ygxx_tc, p.s(0), p.vs(1), p.o(2), p.o(3));
    CALL(Update_Ware, p.s(0), p.vs(1), p.s(2), p.s(3), p.i(4));
    CALL(Delete_Ware, p.s(0), p.vs(1), p.s(2));
    CALL(Update_Chain, p.s(0), p.vs(1), p.o(2));
    CALL(Update_User, p.s(0), p.vs(1), p.o(2), p.o(3));
    CALL(Delete_User, p.s(0), p.vs(1), p.s(2));
    CALL(Update_User_qx, p.s(0), p.vs(1), p.o(2));
    CALL(Update_Settlement, p.s(0), p.vs(1), p.o(2));
    // Six texts in a row, told apart by the argument names inside their samples, followed by a
    // packet at the even position 8.
    CALL(Update_Company, p.s(0), p.vs(1), p.s(2), p.s(3), p.s(4), p.s(5), p.s(6), p.s(7), p.o(8));
    CALL(Get_Autohyid, p.s(0), p.vs(1), p.vs(2));
    CALL(Update_hyxx, p.s(0), p.vs(1), p.o(2), p.i(3));
    CALL(Delete_hyxx, p.s(0), p.vs(1), p.s(2));
#ifndef TP_POS_BUILD
    CALL(Delete_Hyxx_Pl, p.s(0), p.vs(1), p.o(2));
#endif
    CALL(Update_hylx, p.s(0), p.vs(1), p.o(2), p.i(3));
    CALL(Delete_hylx, p.s(0), p.vs(1), p.s(2));
    CALL(hyxx_hycz, p.s(0), p.vs(1), p.vs(2), p.o(3));
    CALL(Update_Hyjf_BD, p.s(0), p.vs(1), p.o(2));
    // Neighbouring booleans get true at 2 and false at 3, so exchanging them is visible.
    CALL(Delete_Hy_jf_je, p.s(0), p.vs(1), p.b(2), p.b(3));
    CALL(Update_Hyhk, p.s(0), p.vs(1), p.s(2), p.s(3), p.s(4), p.s(5));
#ifndef TP_POS_BUILD
    // The returned packet stands last, after an integer, and goes out unassigned like other var
    // variants.
    CALL(Select_wxSelectUser, p.s(0), p.vs(1), p.s(2), p.i(3), p.vo(4));
#endif
    CALL(Update_Money_FyZc, p.s(0), p.vs(1), p.o(2));
    CALL(Update_Money_FyZc_Mc, p.s(0), p.vs(1), p.s(2), p.s(3), p.s(4), p.s(5), p.i(6));
    CALL(Update_Money_XjYh, p.s(0), p.vs(1), p.o(2));
    CALL(Update_Money_XjYh_zz, p.s(0), p.vs(1), p.o(2));
#ifndef TP_POS_BUILD
    CALL(Update_Wxjldj, p.s(0), p.vs(1), p.o(2));
    CALL(Update_Wxxm, p.s(0), p.vs(1), p.o(2));
    CALL(Update_WxPj, p.s(0), p.vs(1), p.vs(2), p.o(3), p.o(4));
    CALL(Delete_WxPj, p.s(0), p.vs(1), p.s(2), p.s(3));
#endif
    CALL(Update_ChangeCB, p.s(0), p.vs(1), p.o(2));
    CALL(Get_Settlement, p.s(0), p.vs(1), p.vo(2));
    CALL(Select_Mrghs, p.s(0), p.vs(1), p.vo(2));
    CALL(Select_Mrkh, p.s(0), p.vs(1), p.vo(2));
    CALL(Select_ckxx, p.s(0), p.vs(1), p.vo(2));
    CALL(Select_Czyxx, p.s(0), p.vs(1), p.vo(2));
    CALL(Get_Use, p.s(0), p.vs(1), p.vo(2));
    CALL(Get_Splx, p.s(0), p.vs(1), p.vo(2));
    CALL(Get_khlx, p.s(0), p.vs(1), p.vo(2));
    CALL(Get_hylx, p.s(0), p.vs(1), p.vo(2));
    // Both returned values are texts; the second comes back as its own sample with the prefix, so
    // the two cannot be confused.
    CALL(Select_Ysxx, p.s(0), p.vs(1), p.vs(2));
    // Mixes four kinds behind the returned packet: two texts, the boolean false at 5 and the
    // integer 1006 at 6.
    CALL(Get_Spxx, p.s(0), p.vs(1), p.vo(2), p.s(3), p.s(4), p.b(5), p.i(6));
    CALL(Get_Khxx, p.s(0), p.vs(1), p.vo(2), p.s(3), p.s(4), p.b(5), p.i(6));
    CALL(Get_hyxx, p.s(0), p.vs(1), p.vo(2), p.s(3), p.s(4), p.b(5), p.i(6));
    CALL(Get_ghsxx, p.s(0), p.vs(1), p.vo(2), p.s(3), p.b(4));
    CALL(Getygxx, p.s(0), p.vs(1), p.vo(2), p.s(3), p.b(4));
    CALL(Get_ygxx, p.s(0), p.vs(1), p.vo(2), p.i(3));
    CALL(Get_Spxx_XSorTH, p.s(0), p.vs(1), p.vo(2), p.s(3), p.s(4), p.i(5), p.i(6));
    CALL(Get_sptmcf, p.s(0), p.vs(1), p.vs(2), p.s(3));
    CALL(Get_spIDcf, p.s(0), p.vs(1), p.vs(2));
    CALL(Get_KhIDcf, p.s(0), p.vs(1), p.s(2));
    CALL(Get_GhsIDcf, p.s(0), p.vs(1), p.s(2));
    CALL(Get_ygIDcf, p.s(0), p.vs(1), p.s(2));
    CALL(Get_hyIDcf, p.s(0), p.vs(1), p.s(2));
    CALL(Get_mrKh, p.s(0), p.vs(1), p.s(2));
    CALL(Get_mrGhs, p.s(0), p.vs(1), p.s(2));
    CALL(Delete_cgdd, p.s(0), p.vs(1), p.s(2));
    CALL(Delete_xsdd, p.s(0), p.vs(1), p.s(2));
    CALL(jy_Khxx, p.s(0), p.vs(1), p.s(2));
    CALL(Delete_ygxx, p.s(0), p.vs(1), p.s(2));
    // Three returned settings: 1002 becomes 1003, -1003 becomes -1002 and true becomes false.
    CALL(Get_SetUp, p.s(0), p.vs(1), p.vi(2), p.vi(3), p.vb(4));
    // An amount by value next to one by reference: 370371 is sent at 2, and -493828 at 3 comes
    // back as -493827.
    CALL(Get_Hyyhje, p.s(0), p.vs(1), p.c(2), p.vc(3));
    CALL(Select_BS, p.s(0), p.vs(1), p.s(2), p.s(3), p.s(4), p.s(5), p.vo(6));
    CALL(Select_BY, p.s(0), p.vs(1), p.s(2), p.s(3), p.s(4), p.s(5), p.vo(6));
    CALL(Select_Kcpd, p.s(0), p.vs(1), p.s(2), p.s(3), p.s(4), p.vo(5));
    CALL(Select_cgdd, p.s(0), p.vs(1), p.s(2), p.s(3), p.s(4), p.vo(5));
    CALL(Select_XSdd, p.s(0), p.vs(1), p.s(2), p.s(3), p.s(4), p.vo(5));
    CALL(Select_cgdd_mx, p.s(0), p.vs(1), p.s(2), p.vo(3));
    CALL(Select_XSdd_mx, p.s(0), p.vs(1), p.s(2), p.vo(3));
#ifdef TP_POS_BUILD
    // This build's signature has one text fewer, so the integer and the returned packet each move
    // down by one position, from 7 and 8 to 6 and 7.
    CALL(Select_jthcx, p.s(0), p.vs(1), p.s(2), p.s(3), p.s(4), p.s(5), p.i(6), p.vo(7));
#else
    CALL(Select_jthcx, p.s(0), p.vs(1), p.s(2), p.s(3), p.s(4), p.s(5), p.s(6), p.i(7), p.vo(8));
#endif
#ifdef TP_POS_BUILD
    // The detail query differs between the builds in the same way: one text fewer, with the
    // integer and the packet one position earlier.
    CALL(Select_jthcx_mx, p.s(0), p.vs(1), p.s(2), p.s(3), p.s(4), p.i(5), p.vo(6));
#else
    CALL(Select_jthcx_mx, p.s(0), p.vs(1), p.s(2), p.s(3), p.s(4), p.s(5), p.i(6), p.vo(7));
#endif
#ifdef TP_POS_BUILD
    CALL(Select_xscx, p.s(0), p.vs(1), p.s(2), p.s(3), p.s(4), p.s(5), p.i(6), p.vo(7));
#else
    CALL(Select_xscx, p.s(0), p.vs(1), p.s(2), p.s(3), p.s(4), p.s(5), p.s(6), p.i(7), p.vo(8));
#endif
#ifdef TP_POS_BUILD
    // Here too the integer stands at 6 and the packet at 7, against 7 and 8 in the other build.
    CALL(Select_xscx_mx, p.s(0), p.vs(1), p.s(2), p.s(3), p.s(4), p.s(5), p.i(6), p.vo(7));
#else
    CALL(Select_xscx_mx, p.s(0), p.vs(1), p.s(2), p.s(3), p.s(4), p.s(5), p.s(6), p.i(7), p.vo(8));
#endif
    CALL(Select_Ghszw, p.s(0), p.vs(1), p.s(2), p.s(3), p.s(4), p.s(5), p.vo(6));
    CALL(Select_Ghszw_mx, p.s(0), p.vs(1), p.s(2), p.s(3), p.s(4), p.vo(5));
    CALL(Select_Khzw, p.s(0), p.vs(1), p.s(2), p.s(3), p.s(4), p.s(5), p.vo(6));
    CALL(Select_Khzw_mx, p.s(0), p.vs(1), p.s(2), p.s(3), p.s(4), p.s(5), p.vo(6));
    CALL(Select_Hycz, p.s(0), p.vs(1), p.s(2), p.s(3), p.s(4), p.s(5), p.vo(6));
    CALL(Select_Sphz, p.s(0), p.vs(1), p.s(2), p.s(3), p.s(4), p.s(5), p.vo(6));
    CALL(Select_Splxhz, p.s(0), p.vs(1), p.s(2), p.s(3), p.s(4), p.s(5), p.vo(6));
    CALL(Select_Ghshz, p.s(0), p.vs(1), p.s(2), p.s(3), p.s(4), p.s(5), p.vo(6));
    CALL(Select_spxshz, p.s(0), p.vs(1), p.s(2), p.s(3), p.s(4), p.s(5), p.vo(6));
    CALL(Select_Splxxshz, p.s(0), p.vs(1), p.s(2), p.s(3), p.s(4), p.s(5), p.vo(6));
    CALL(Select_KhXshz, p.s(0), p.vs(1), p.s(2), p.s(3), p.s(4), p.s(5), p.vo(6));
    CALL(Select_YgXshz, p.s(0), p.vs(1), p.s(2), p.s(3), p.s(4), p.s(5), p.vo(6));
    // The two dates are a day and a second apart, 2 March 23:59:02 and 3 March 23:59:03, so start
    // and end cannot be exchanged unseen.
    CALL(Select_Xsrb, p.s(0), p.vs(1), p.d(2), p.d(3), p.s(4), p.s(5), p.vo(6));
    CALL(Select_Xsyb, p.s(0), p.vs(1), p.d(2), p.d(3), p.s(4), p.s(5), p.vo(6));
    // The integer comes before the text here, unlike in the queries above.
    CALL(Select_KcBj, p.s(0), p.vs(1), p.i(2), p.s(3), p.vo(4));
    CALL(Select_KcCx_Hz, p.s(0), p.vs(1), p.s(2), p.s(3), p.vo(4));
    CALL(Select_kcch, p.s(0), p.vs(1), p.s(2), p.s(3), p.vo(4));
    CALL(Select_Thch, p.s(0), p.vs(1), p.s(2), p.vo(3));
    CALL(Select_bych, p.s(0), p.vs(1), p.s(2), p.vo(3));
    CALL(Select_KcDb, p.s(0), p.vs(1), p.o(2), p.vo(3));
    // The integer stands behind the returned packet, so the packet is not the last argument.
    CALL(Select_KcCx, p.s(0), p.vs(1), p.o(2), p.vo(3), p.i(4));
    CALL(Select_KcCx_CH, p.s(0), p.vs(1), p.o(2), p.vo(3), p.i(4));
    // The Print_ calls have no var argument, so the check covers just the received values and the
    // status.
    CALL(Print_Cgdd, p.s(0), p.s(1));
    CALL(Print_Cgjh, p.s(0), p.s(1));
    CALL(Print_Cgth, p.s(0), p.s(1));
    CALL(Print_Xsdd, p.s(0), p.s(1));
    CALL(Print_Pfxs, p.s(0), p.s(1));
    CALL(Print_Xsth, p.s(0), p.s(1));
    // The one Print_ call with a third argument, an amount passed by value.
    CALL(Print_Lsxs, p.s(0), p.s(1), p.c(2));
    CALL(Print_Hycz, p.s(0), p.s(1));
    CALL(Print_Kcbs, p.s(0), p.s(1));
    CALL(Print_Kcby, p.s(0), p.s(1));
    CALL(Print_Kcdb, p.s(0), p.s(1));
    CALL(Print_Kcpd, p.s(0), p.s(1));
    CALL(BluetoothPrint_Cgdd, p.s(0), p.vs(1), p.vo(2), p.vo(3), p.s(4));
    CALL(BluetoothPrint_Cgjh, p.s(0), p.vs(1), p.vo(2), p.vo(3), p.s(4));
    CALL(BluetoothPrint_Cgth, p.s(0), p.vs(1), p.vo(2), p.vo(3), p.s(4));
    CALL(BluetoothPrint_Xsdd, p.s(0), p.vs(1), p.vo(2), p.vo(3), p.s(4));
    CALL(BluetoothPrint_Pfxs, p.s(0), p.vs(1), p.vo(2), p.vo(3), p.s(4));
    CALL(BluetoothPrint_Xsth, p.s(0), p.vs(1), p.vo(2), p.vo(3), p.s(4));
    CALL(BluetoothPrint_KcDB, p.s(0), p.vs(1), p.vo(2), p.vo(3), p.s(4));
    // Three packets come back from one call; each names its own argument, so a mix-up between them
    // fails the check.
    CALL(BluetoothPrint_Hyxs, p.s(0), p.vs(1), p.vo(2), p.vo(3), p.vo(4), p.s(5));
    CALL(BluetoothPrint_Hycz, p.s(0), p.vs(1), p.vo(2), p.s(3));
    CALL(BluetoothPrint_Kcbs, p.s(0), p.vs(1), p.vo(2), p.s(3));
    CALL(BluetoothPrint_Kcby, p.s(0), p.vs(1), p.vo(2), p.s(3));
    CALL(BluetoothPrint_Kcpd, p.s(0), p.vs(1), p.vo(2), p.s(3));
#ifndef TP_POS_BUILD
    CALL(Clear_Image, p.s(0), p.vs(1), p.s(2));
    CALL(Update_Image, p.s(0), p.vs(1), p.s(2), p.o(3));
    // The picture slot goes out unassigned and must come back holding the server's packet.
    CALL(Read_Image, p.s(0), p.vs(1), p.s(2), p.vo(3));
#endif

    // every method of the table (of this build) was called, each exactly once
    QSet<QString> expected, got;
    // The expectation comes from the method table, so a method added there without a call line
    // above makes this test fail.
    for (const MethodDef& d : methodTable())
        if (!kPos || d.inPos) expected.insert(QString::fromLatin1(d.name));
    const QList<Received> calls = server.calls();
    for (const Received& r : calls) got.insert(r.method);
    EXPECT_EQ(got, expected);
    // The sets ignore repeats. Comparing the number of recorded calls with the size of the set is
    // what rules out a method called twice.
    EXPECT_EQ(calls.size(), expected.size());
    // The totals differ by 15, the number of calls above that a TP_POS_BUILD leaves out. Adding an
    // operation means adding its call line and raising the matching total.
    EXPECT_EQ(called, kPos ? 173 : 188);
}

TEST_F(ProxyTable, FirstCallPreparesTheCommandLaterCallsReuseIt)
{
    QString rs;
    OleVariant v1;
    // The counter is shared by all proxies in the process, so the test works with differences from
    // this starting value.
    const int before = TDSAdminClient::preparedCount();
    proxy->GetSearchData(QStringLiteral("db"), rs, QStringLiteral("select 1"), v1);
    EXPECT_EQ(TDSAdminClient::preparedCount(), before + 1);
    proxy->GetSearchData(QStringLiteral("db"), rs, QStringLiteral("select 2"), v1);
    // Same method with a different text: the command is reused, so the count stays where it was.
    EXPECT_EQ(TDSAdminClient::preparedCount(), before + 1);
    proxy->Exe_SQL(QStringLiteral("db"), rs, QStringLiteral("delete from t"));
    EXPECT_EQ(TDSAdminClient::preparedCount(), before + 2);

    // a new proxy (after a reconnect) prepares its commands again
    TServerMethods1Client second(&conn);
    // Same connection but a new proxy: prepared commands belong to the proxy object, so the first
    // call prepares one again.
    second.GetSearchData(QStringLiteral("db"), rs, QStringLiteral("select 3"), v1);
    EXPECT_EQ(TDSAdminClient::preparedCount(), before + 3);
}

TEST_F(ProxyTable, VarArgumentsAreOverwrittenWhateverTheStatus)
{
    QString rs = QStringLiteral("上一次的信息");
    // The word FAIL makes the server answer status 7 along with its var values. The old text shows
    // that rs was really sent and then replaced.
    EXPECT_EQ(proxy->Exe_SQL(QStringLiteral("db"), rs, QStringLiteral("FAIL")), 7);
    EXPECT_EQ(rs, QStringLiteral("srv:上一次的信息"));

    qint32 xfjf = 5, posws = 2;
    bool poswsZt = true;
    rs.clear();
    // The control word may stand in any text argument, here the first. The values 5, 2 and true
    // must return as 6, 3 and false in spite of the status.
    EXPECT_EQ(proxy->Get_SetUp(QStringLiteral("FAIL"), rs, xfjf, posws, poswsZt), 7);
    EXPECT_EQ(rs, QStringLiteral("srv:"));
    EXPECT_EQ(xfjf, 6);
    EXPECT_EQ(posws, 3);
    EXPECT_FALSE(poswsZt);
}

TEST_F(ProxyTable, FailedTransportLeavesVarArgumentsUntouched)
{
    DataPacket old;
    old.fields = {{QStringLiteral("a"), FieldType::String, 10}};
    old.appendRow({QStringLiteral("kept")});
    QString rs = QStringLiteral("before");
    // Starts with a real packet and not an empty variant, so both clearing and replacing it would
    // be noticed.
    OleVariant v1 = old;
    // The server drops the connection without an answer; the proxy must raise an exception before
    // it stores anything.
    EXPECT_THROW(proxy->GetSearchData(QStringLiteral("db"), rs, QStringLiteral("CLOSE"), v1), Exception);
    EXPECT_EQ(rs, QStringLiteral("before"));
    EXPECT_TRUE(v1 == OleVariant(old));
    // the lost connection keeps failing as an exception, which the connection test relies on
    EXPECT_THROW(proxy->EchoString(QString()), Exception);
}

TEST_F(ProxyTable, AnAnswerArrivingInPiecesIsReadWholeAndOneCutShortFailsTheCall)
{
    QString rs;
    OleVariant v1;
    // The answer arrives in small parts with pauses in between, and the frame length itself is
    // split, so the client has to keep reading until the frame is complete.
    ASSERT_EQ(proxy->GetSearchData(QStringLiteral("db"), rs, QStringLiteral("PIECES"), v1), 0);
    EXPECT_EQ(rs, QStringLiteral("srv:"));
    // V1 is the name of the packet argument in the signature; the server builds its packet from
    // that name.
    EXPECT_TRUE(v1 == OleVariant(echoPacket("V1")));
    // the next answer starts on a clean frame
    EXPECT_EQ(proxy->EchoString(QStringLiteral("after")), QStringLiteral("after"));

    rs = QStringLiteral("before");
    // Reset to unassigned so that a value stored from the half answer would show.
    v1 = OleVariant();
    try {
        proxy->GetSearchData(QStringLiteral("db"), rs, QStringLiteral("CUT"), v1);
        // Reached only if the call returns normally, which would mean that half an answer had been
        // accepted.
        ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.message(), QStringLiteral("与服务器的连接已断开"));
    }
    EXPECT_EQ(rs, QStringLiteral("before"));
    EXPECT_TRUE(v1.isUnassigned());
}

TEST_F(ProxyTable, ServerErrorRaisesItsText)
{
    QString rs = QStringLiteral("before");
    Currency zjsj = Currency::fromInt(3);
    try {
        // The control word stands in the fourth argument. An error answer carries no var values,
        // so rs and zjsj must keep what they had.
        proxy->Get_Zjsj(QStringLiteral("db"), rs, zjsj, QStringLiteral("ERROR"), QStringLiteral("K001"), 1);
        ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
        // The server's own text must reach the caller unchanged, including its Chinese characters.
        EXPECT_EQ(e.message(), EchoServer::errorText());
    }
    EXPECT_EQ(rs, QStringLiteral("before"));
    EXPECT_EQ(zjsj, Currency::fromInt(3));
    // an error answer does not cost the connection
    EXPECT_EQ(proxy->EchoString(QStringLiteral("x")), QStringLiteral("x"));
}

TEST_F(ProxyTable, EchoStringOfEmptyTextAndConstructors)
{
    // A null QString equals an empty one, so this passes whether the round trip gives back null or
    // empty text.
    EXPECT_EQ(proxy->EchoString(QString()), QString());
    // A proxy without a connection is refused in the constructor, in both forms, instead of
    // failing at the first call.
    EXPECT_THROW(TServerMethods1Client(nullptr), Exception);
    EXPECT_THROW(TServerMethods1Client(nullptr, true), Exception);
    TServerMethods1Client owner(&conn, true);
    EXPECT_TRUE(owner.instanceOwner());
    EXPECT_FALSE(proxy->instanceOwner());
    EXPECT_EQ(owner.connection(), &conn);
}

// The terminal's build has no operation for these methods; the back office's has all of them.
#define TP_HAS_OP(M) template <class T> constexpr bool has_##M = requires { &T::M; };
// Each line defines a compile-time flag that tells whether the class has a member of that name. T
// is a template parameter, so a missing member makes the flag false instead of breaking the build.
// GetSearchData is the counter-check: it must be found in both builds, which shows that the test
// can succeed at all.
TP_HAS_OP(Clear_Image) TP_HAS_OP(Update_Image) TP_HAS_OP(Read_Image) TP_HAS_OP(Delete_Spxx_Pl)
TP_HAS_OP(Delete_Khxx_Pl) TP_HAS_OP(Delete_Ghsxx_Pl) TP_HAS_OP(Delete_Hyxx_Pl) TP_HAS_OP(Update_WxPj)
TP_HAS_OP(Delete_WxPj) TP_HAS_OP(Update_Wxjldj) TP_HAS_OP(Update_Wxxm) TP_HAS_OP(Update_ChangeSpid)
TP_HAS_OP(Select_wxSelectUser) TP_HAS_OP(GetSearchData) TP_HAS_OP(Update_Spxx_Pl)
static_assert(has_GetSearchData<TServerMethods1Client>);
// kPos is true in the terminal's build, so "!= kPos" demands that the operation is missing there
// and present otherwise. A mismatch stops the build, before any test runs.
static_assert(has_Clear_Image<TServerMethods1Client> != kPos && has_Update_Image<TServerMethods1Client> != kPos
              && has_Read_Image<TServerMethods1Client> != kPos && has_Delete_Spxx_Pl<TServerMethods1Client> != kPos
              && has_Delete_Khxx_Pl<TServerMethods1Client> != kPos && has_Delete_Ghsxx_Pl<TServerMethods1Client> != kPos
              && has_Delete_Hyxx_Pl<TServerMethods1Client> != kPos && has_Update_WxPj<TServerMethods1Client> != kPos
              && has_Delete_WxPj<TServerMethods1Client> != kPos && has_Update_Wxjldj<TServerMethods1Client> != kPos
              && has_Update_Wxxm<TServerMethods1Client> != kPos && has_Update_ChangeSpid<TServerMethods1Client> != kPos
              && has_Select_wxSelectUser<TServerMethods1Client> != kPos && has_Update_Spxx_Pl<TServerMethods1Client> != kPos);
