/*
 * Posts the sales kept in the local database to the server, one at a time, and gives the operator
 * a dialog to start the run and read its log. Data_Upload checks that the sales belong to the
 * account set it is connected to, gives keyless sales a key, reads the open heads and hands each
 * to uploadSale. That builds the header and line packets, calls the server and then marks the sale
 * in its own transaction. A failed sale is logged and the loop goes on. The loop handles events
 * between sales, so a process-wide flag keeps a second run out.
 */
#include "F_Data_Update.h"
#include "F_Form1.h"
#include "LocalDb.h"
#include "U_Pos.h"
#include "U_Pos_Login.h"
#include "U_Pos_Post.h"
#include "client_shell/U_Public_Session.h"
#include "protocol/Exception.h"
#include "server_access/ServerCall.h"
#include "server_access/MsgService.h"
#include "server_access/PostingKey.h"
#include "server_access/U_Public_Net.h"

#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <optional>

namespace pos {

std::function<void(UploadStep, const QString& id)> uploadProbe;

namespace {

// Shared by the whole process and set for the length of Data_Upload. The run calls processEvents,
// so a click or key can arrive in the middle of it and must find this true.
bool g_uploading = false;

tp::Currency money(const QVariant& v) { return moneyOf(v); }

void probe(UploadStep step, const QString& id)
{
    if (uploadProbe) uploadProbe(step, id);
}

// A sale from before the keys gets one, kept on disk before anything is sent, so every attempt
// carries the same key.
void giveKeys(const LocalDb& db)
{
    const tp::DataPacket keyless = db.select(QStringLiteral("select id from PJ_CK where POSXS_ZT=0 and coalesce(Client_Key,'')=''"));
    if (keyless.rowCount() == 0) return;
    LocalTransaction t(db);
    // The condition is repeated for each row, so a sale that has a key by now, or is marked
    // uploaded, keeps what it has.
    db.execEach(QStringLiteral("update PJ_CK set Client_Key=? where id=? and POSXS_ZT=0 and coalesce(Client_Key,'')=''"), keyless.rowCount(),
                [&](int i) { return QVariantList{tp::newPostingKey(), keyless.cell(i, 0)}; });
    t.commit();
}

// For the run, a sale's mark is committed without waiting for the disk: it reaches the disk with
// the next flush of the log (at the latest when the run ends). A mark lost to a power cut only
// sends its sale again, and the server answers that with the number it gave it under its key.
class UnflushedMarks {
public:
    // The level in force is read before the body changes it, and the destructor puts that value
    // back.
    explicit UnflushedMarks(const LocalDb& db) : m_db(db), m_level(db.scalar(QStringLiteral("pragma synchronous")).toInt())
    {
        m_db.exec(QStringLiteral("pragma synchronous=NORMAL"));
    }
    ~UnflushedMarks()
    {
        // An exception leaving a destructor would end the program, so a failure stops here.
        try {
            m_db.exec(QStringLiteral("pragma synchronous=%1").arg(m_level));
            m_db.scalar(QStringLiteral("pragma wal_checkpoint(PASSIVE)"));
        } catch (const tp::Exception&) {
            // the file went away: nothing left to flush
        }
    }
    // A copy would restore the level when it died, while the run still counts on the lower one.
    UnflushedMarks(const UnflushedMarks&) = delete;
    UnflushedMarks& operator=(const UnflushedMarks&) = delete;

private:
    const LocalDb& m_db;
    int m_level;
};

} // namespace

QString Get_Uid(const QString& name)
{
    return workingDb().scalar(QStringLiteral("select id from Users where U_Name=?"), {name}).toString();
}

bool InsertData(const tp::DataPacket& heads, int row, tp::DataPacket& header, QString& message)
{
    try {
        auto v = [&](const char* n) {
            const int c = heads.indexOf(QString::fromLatin1(n));
            // A missing column stops the sale with a message instead of sending a blank value
            // under that field.
            if (c < 0) throw tp::Exception(QStringLiteral("字段[%1]不存在").arg(QLatin1String(n)));
            return heads.cell(row, c);
        };
        auto m = [](const QVariant& x) { return QVariant::fromValue(money(x)); };
        const QString cid = v("C_id").toString();
        header = saleHeaderFields();
        // Cells start empty and are filled by field name. The position from indexOf is used as it
        // comes, so a name given to set must be one of saleHeaderFields().
        QList<QVariant> cells(header.fieldCount());
        auto set = [&](const char* field, const QVariant& value) { cells[header.indexOf(QString::fromLatin1(field))] = value; };
        set("ghs_id", cid.isEmpty() ? v("InvoiceNO").toString() : cid);
        set("ghs_Name", v("C_Name").toString());
        set("rq", v("Date_Time").toString());
        set("ckmc", v("W_Name").toString());
        set("ygmc", v("Personnel_Name").toString());
        set("U_name", v("U_Name").toString());
        set("u_id", Get_Uid(v("U_Name").toString()));
        set("Chain_ID", v("Chain_ID").toString());
        set("fkfs", v("Settlement").toString());
        set("xj", money(v("FK_Xj")).toDouble());
        set("czk", money(v("FK_Czk")).toDouble());
        set("xyk", money(v("FK_Xyk")).toDouble());
        set("djq", money(v("FK_Djq")).toDouble());
        set("jf", m(v("FK_JF")));
        set("yh", m(v("YH_je")));
        set("zfb", m(v("FK_Zfb")));
        set("wx", m(v("FK_Wx")));
        set("qt1", m(v("FK_Qt1")));
        set("qt2", m(v("FK_Qt2")));
        set("ZfbWx_ID", v("ZfbWx_ID").toString());
        set("yfje", m(v("YS_je")));
        set("sfje", m(v("SS_je")));
        set("InvoiceNO", v("InvoiceNO").toString());
        set("zt", qint64(0));
        set("bcjf", qint64(0));
        set("M_T_Jf", m(0));
        set("zl", m(0));
        set("Print", false);
        set("Client_Key", v("Client_Key").toString());
        // Reached when every value could be read; after an exception no row has been added.
        header.appendRow(cells);
        return true;
    } catch (const tp::Exception& e) {
        message = QStringLiteral("上传失败，出错信息：") + e.message();
        return false;
    }
}

bool InsertData_Mx(const QString& id, tp::DataPacket& lines, QString& message)
{
    try {
        // every movement row of the sale, with its goods where the goods still exist
        const tp::DataPacket rows = workingDb().select(
            QStringLiteral("select s.P_ID as sc_pid, p.P_ID, p.P_Name, p.P_Unit, s.dj, s.dzl, s.sl, s.ch, s.ys, s.pz, s.bz, s.sptj, "
                           "p.P_RetailPrice, p.P_Member_Price, p.Kc_SP, p.P_jf, p.P_jf_zt "
                           "from StockChange s left join PartBasic p on p.P_ID=s.P_ID where s.id=? and s.zt=4 order by s.Auto_ID"),
            {id});
        if (rows.rowCount() == 0) throw tp::Exception(QStringLiteral("本单没有销售明细！"));
        tp::ClientDataSet ds;
        // The sale form's own field list, so an uploaded line has the same layout as one entered
        // there.
        TForm1::defineLineFields(ds);
        for (int i = 0; i < rows.rowCount(); ++i) {
            auto r = [&](const char* n) { return rows.value(i, QString::fromLatin1(n)); };
            // without its goods the line would be left out and the sale posted short
            if (r("P_ID").isNull() || r("P_ID").toString().isEmpty())
                throw tp::Exception(QStringLiteral("商品[") + r("sc_pid").toString() + QStringLiteral("]在本地商品资料中不存在！"));
            const tp::Currency dj = money(r("dj"));
            const double rate = numberOf(r("dzl"));
            const double q = numberOf(r("sl"));
            // Amounts are worked out again from price, rate and quantity: dj 100, dzl 0.9 and sl 2
            // give zhj 90 and zje 180. A negative sl makes zje negative.
            const tp::Currency zhj = dj * rate;
            // the stored remark is the line kind and the goods remark joined by ";"
            const QString bz = r("bz").toString();
            // Only the first ";" divides: "销售;a;b" gives bz "销售" and spbz "a;b". Without one the
            // whole text is the kind and the remark stays empty.
            const qsizetype cut = bz.indexOf(u';');
            ds.Append();
            auto f = [&](const char* n) { return ds.FieldByName(QString::fromLatin1(n)); };
            f("P_id").setAsString(r("P_ID").toString());
            f("p_name").setAsString(r("P_Name").toString());
            f("T_P_Unit").setAsString(r("P_Unit").toString());
            f("dj").setAsCurrency(dj);
            f("DZL").setAsFloat(rate);
            f("zhj").setAsCurrency(zhj);
            f("sl").setAsFloat(q);
            f("zje").setAsCurrency(zhj * q);
            f("Part_SL").setAsFloat(1);
            f("ch").setAsString(r("ch").toString());
            f("ys").setAsString(r("ys").toString());
            f("pz").setAsString(r("pz").toString());
            f("bz").setAsString(cut < 0 ? bz : bz.left(cut));
            f("spbz").setAsString(cut < 0 ? QString() : bz.mid(cut + 1));
            f("sptj").setAsBoolean(r("sptj").toBool());
            f("P_RetailPrice").setAsCurrency(money(r("P_RetailPrice")));
            f("P_Member_Price").setAsCurrency(money(r("P_Member_Price")));
            f("kc_sp").setAsInteger(r("Kc_SP").toLongLong());
            f("p_jf").setAsInteger(r("P_jf").toLongLong());
            f("p_jf_zt").setAsBoolean(r("P_jf_zt").toBool());
            f("Part_Class_jf").setAsInteger(0);
            ds.Post();
        }
        // Handed over once every line is in; a failure part way leaves the caller's packet as it
        // was.
        lines = ds.ToPacket();
        return true;
    } catch (const tp::Exception& e) {
        message = QStringLiteral("上传失败，出错明细单据[") + id + QStringLiteral("]，出错信息：") + e.message();
        return false;
    }
}

bool uploadRunning() { return g_uploading; }

// One sale: false with the message to log. It is marked uploaded only after the server accepted it.
static bool uploadSale(const tp::DataPacket& heads, int row, QString& message, QString& id)
{
    const LocalDb& db = workingDb();
    id = heads.value(row, QStringLiteral("id")).toString();
    tp::DataPacket header, lines;
    // Both packets are complete before the server is called, so a sale that cannot be built is
    // never sent in part.
    if (!InsertData(heads, row, header, message)) return false;
    if (!InsertData_Mx(id, lines, message)) return false;
    probe(UploadStep::BeforeCall, id);
    int status = 0;
    QString local, serverText, djid;
    const bool ok = U_Public::ServerCallQuiet(status, local, serverText, &TServerMethods1Client::Save_HyXs, djid, tp::OleVariant(lines),
                                              tp::OleVariant(header));
    if (!ok) {
        // A local message outranks the server's. The lost-connection text is complete in itself
        // and goes without the prefix.
        if (!local.isEmpty())
            message = local == QStringLiteral("连接服务器失败！") ? local : QStringLiteral("上传失败，出错信息：") + local;
        else
            message = U_Public::ServerPrefix + serverText;
        return false;
    }
    probe(UploadStep::AfterAnswer, id);
    try {
        LocalTransaction t(db);
        // The count is the proof of the mark: 1 for a sale still open, 0 when it is gone or
        // already marked, and then the transaction is left without a commit.
        const int changed = db.exec(QStringLiteral("update PJ_CK set POSXS_ZT=1 where id=? and POSXS_ZT=0"), {id});
        if (changed != 1) throw tp::Exception(QStringLiteral("本地销售单不存在或已经上传"));
        probe(UploadStep::BeforeMark, id);
        t.commit();
    } catch (const tp::Exception& e) {
        // the server holds the sale under its key: the next run gets the same number back and marks it
        message = QStringLiteral("单据[") + id + QStringLiteral("]已上传（服务器单据号：") + djid +
                  QStringLiteral("），本地上传状态更新失败：") + e.message();
        return false;
    }
    probe(UploadStep::AfterMark, id);
    return true;
}

bool Data_Upload(QPlainTextEdit* log, QProgressBar* bar, TForm1* form)
{
    if (g_uploading) return false;
    g_uploading = true;
    // Lowers the flag on every return below. Declared before marks, so it is destroyed after it:
    // the flush ends before another run can begin.
    struct Done { ~Done() { g_uploading = false; } } done;
    auto say = [log](const QString& t) { if (log) log->appendPlainText(t); };
    // Taken once: it tells every later exit whether this run opened the server connection and has
    // to close it, even if Net_zt changes while events are handled.
    const bool offline = Net_zt == Offline;
    LocalDb& db = workingDb();
    if (!db.isOpen()) {
        QString result;
        if (!Conn_ClientADO(result)) {
            tp::Msg::Info(QStringLiteral("连接本地数据库失败！") + result, QStringLiteral("系统提示"));
            return false;
        }
    }
    QString source;
    try {
        source = localSource(db);
    } catch (const tp::Exception& e) {
        say(QStringLiteral("上传失败，出错信息：") + e.message());
        return false;
    }
    if (offline) {
        // the sales go to the account set the local copies came from, never to another
        if (!Open_Server_Data(log, form, source)) {
            U_Public::Con1().close();
            return false;
        }
        QString message;
        const bool in = serverLogin(message, true);
        if (!message.isEmpty()) say(message);
        if (!in) {
            U_Public::Con1().close();
            return false;
        }
    } else if (!source.isEmpty() && source.compare(U_Public::Client_Database, Qt::CaseInsensitive) != 0) {
        // Case does not count, and a local file that names no source passes: "Shop1" may go to
        // "shop1", but not to "Shop2".
        say(QStringLiteral("上传失败：本地数据来自账套[") + source + QStringLiteral("]，当前账套为[") + U_Public::Client_Database +
            QStringLiteral("]，不能上传到其他账套！"));
        return false;
    }
    tp::BusyCursor busy;
    tp::DataPacket heads;
    std::optional<UnflushedMarks> marks;
    try {
        giveKeys(db);
        // The list is fixed here: a sale saved during the run waits for the next one.
        heads = db.select(QStringLiteral("select * from PJ_CK where POSXS_ZT=0 order by rowid"));
        // After giveKeys, so the keys are committed at the level in force before. A lost mark
        // costs a repeated call, but a key lost after its sale was sent would no longer let the
        // server recognise the sale.
        marks.emplace(db);
    } catch (const tp::Exception& e) {
        say(QStringLiteral("上传失败，出错信息：") + e.message());
        if (offline) U_Public::Con1().close();
        return false;
    }
    if (bar) {
        // A QProgressBar whose minimum and maximum are both 0 shows a busy animation, so an empty
        // run uses 1.
        bar->setMaximum(std::max(heads.rowCount(), 1));
        bar->setValue(0);
    }
    for (int i = 0; i < heads.rowCount(); ++i) {
        QString message, id;
        if (uploadSale(heads, i, message, id)) say(QStringLiteral("上传数据成功！单据号：") + id);
        else say(message);
        if (bar) bar->setValue(i + 1);
        // Lets the log and bar repaint. Clicks are handled here too, which is why Data_Upload and
        // reject() ask uploadRunning().
        QCoreApplication::processEvents();
    }
    if (offline) U_Public::Con1().close();
    say(QStringLiteral("上传数据完成！"));
    return true;
}

// ---- the dialog ------------------------------------------------------------------------------------

TF_Data_Update::TF_Data_Update(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Data_Update"));
    setWindowTitle(QStringLiteral("数据上传"));
    auto* root = new QVBoxLayout(this);
    auto* box = new QGroupBox(QStringLiteral("上传过程中请勿关闭本窗口"), this);
    auto* bl = new QVBoxLayout(box);
    Memo1 = new QPlainTextEdit(box);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    bl->addWidget(Memo1);
    ProgressBar1 = new QProgressBar(box);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setValue(0);
    bl->addWidget(ProgressBar1);
    root->addWidget(box);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    Button_start = new QPushButton(QStringLiteral("开始上传(F5)"), this);
    Button_start->setObjectName(QStringLiteral("Button_start"));
    // In a QDialog a push button is auto-default unless told otherwise, and Enter would press it.
    Button_start->setAutoDefault(false);
    Button_exit = new QPushButton(QStringLiteral("退出(Esc)"), this);
    Button_exit->setObjectName(QStringLiteral("Button_exit"));
    Button_exit->setAutoDefault(false);
    buttons->addWidget(Button_start);
    buttons->addWidget(Button_exit);
    root->addLayout(buttons);
    connect(Button_start, &QPushButton::clicked, this, [this] { Data_Upload(); });
    connect(Button_exit, &QPushButton::clicked, this, &QDialog::reject);
    resize(520, 360);
}

void TF_Data_Update::Data_Upload()
{
    if (uploadRunning()) return;
    // The member hides the free function of the same name, hence the qualifier.
    pos::Data_Upload(Memo1, ProgressBar1, mainForm());
    if (m_closeAfterRun) QDialog::reject();
}

void TF_Data_Update::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_F5 && e->modifiers() == Qt::NoModifier) {
        Button_start->click();
        return;
    }
    QDialog::keyPressEvent(e);
}

void TF_Data_Update::reject()
{
    // closing during a run waits for the run to end
    if (uploadRunning()) {
        // Covers Esc, the exit button and the window's close box, which QDialog turns into
        // reject(). Data_Upload() closes the dialog when the run returns.
        m_closeAfterRun = true;
        return;
    }
    QDialog::reject();
}

} // namespace pos
