/*
 * Turns F12 in a bound edit box into a card read whose number replaces the box's text. Read_IC
 * picks the card kind from the settings. The contact kind opens the reader, checks for a card,
 * presents its code and reads the data, stopping at the first failure; the contactless kind is one
 * read call. The contact steps all work on the reader that tp::cardReader() returns, so Init_4442
 * must come before the others.
 */
#include "IC4442.h"

#include "client_shell/devices/CardReader.h"
#include "client_shell/devices/DES.h"
#include "server_access/MsgService.h"
#include "U_Public_Setup.h"
#include "protocol/Exception.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpression>

namespace U_Public {

namespace {

const QString kIC = QStringLiteral("IC");

void fail(const QString& text) { tp::Msg::Box(text, tp::Msg::CaptionInfo, QMessageBox::Ok, QMessageBox::Information); }

// The pattern also matches an empty string, so the length test is what rejects it. "c4e1b7" passes
// for 6 digits, "c4e1b" does not. QByteArray::fromHex skips invalid characters, so unchecked text
// could give too few bytes.
bool isHex(const QString& s, int digits)
{
    static const QRegularExpression re(QStringLiteral("^[0-9A-Fa-f]*$"));
    return s.size() == digits && re.match(s).hasMatch();
}

class ReadIcKey : public QObject {
public:
    // The box is the parent, so the filter is destroyed with it.
    ReadIcKey(QLineEdit* box, std::function<void()> after) : QObject(box), m_box(box), m_after(std::move(after)) {}
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_box && event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F12) {
            if (Read_IC(m_box->window(), m_box) && m_after) m_after();
            // F12 is consumed even when the read fails, so the box never handles it.
            return true;
        }
        return false;
    }

private:
    QLineEdit* m_box;
    std::function<void()> m_after;
};

} // namespace

bool Init_4442(QWidget*)
{
    const int port = Sys_SetupIni().ReadInteger(kIC, QStringLiteral("ICdk"), 0);
    tp::CardReader& r = tp::cardReader();
    r.close();
    if (!r.open(port)) {
        fail(QStringLiteral("打开读卡器失败！"));
        return false;
    }
    return true;
}

bool Test_4442(QWidget*)
{
    if (!tp::cardReader().cardPresent()) {
        fail(QStringLiteral("没找到卡片，请插入4442卡！"));
        return false;
    }
    return true;
}

bool Pass_4442(QWidget*)
{
    tp::IniFile ini = Sys_SetupIni();
    const QString stored = ini.ReadString(kIC, QStringLiteral("ICPWD"));
    QString code;
    if (!stored.isEmpty()) {
        try {
            code = DES::UncrypStr(stored, DES::settingsKey());
        } catch (const tp::Exception&) {
            code.clear(); // a damaged setting is a wrong code, never a default one
        }
    } else {
        code = ini.ReadString(kIC, QStringLiteral("DefaultPWD"), QStringLiteral("c4e1b7"));
    }
    // A malformed code stops here and is never presented, since an SLE4442 card counts wrong codes
    // and locks after three. Six digits give three bytes.
    if (!isHex(code, 6) || !tp::cardReader().presentCode(QByteArray::fromHex(code.toLatin1()))) {
        fail(QStringLiteral("卡片密码错误！"));
        return false;
    }
    return true;
}

bool Read_4442(QWidget* hwn, QString& T_Str)
{
    if (!Init_4442(hwn) || !Test_4442(hwn) || !Pass_4442(hwn)) return false;
    QByteArray data;
    if (!tp::cardReader().read(32, 20, data)) {
        fail(QStringLiteral("读IC卡数据失败！"));
        return false;
    }
    T_Str = tp::CardText(data);
    // the readers have no standard beep command: the number appearing in the box is the signal
    return true;
}

bool Read_IC(QWidget* hwd, QLineEdit* R_Edit)
{
    tp::IniFile ini = Sys_SetupIni();
    if (!ini.ReadBool(kIC, QStringLiteral("ICzt"), false)) return false;
    QString number;
    switch (ini.ReadInteger(kIC, QStringLiteral("IClx"), 0)) {
    case 0:
        if (!Read_4442(hwd, number)) return false;
        break;
    case 1: {
        const int block = ini.ReadInteger(kIC, QStringLiteral("M1Block"), 4);
        QString key = ini.ReadString(kIC, QStringLiteral("M1Key"), QStringLiteral("FFFFFFFFFFFF"));
        if (!isHex(key, 12)) key = QStringLiteral("FFFFFFFFFFFF");
        number = tp::cardReader().readM1(block, QByteArray::fromHex(key.toLatin1()));
        if (number.isEmpty()) return false;
        break;
    }
    default: return false;
    }
    // Reached only after a successful read, so a failure leaves the old text. Selecting it lets
    // the next typing replace it.
    if (R_Edit) {
        R_Edit->setText(number);
        R_Edit->selectAll();
    }
    return true;
}

void BindReadIC(QLineEdit* box, std::function<void()> after)
{
    if (!box) return;
    // Binding a box twice adds a second filter; the newest runs first and consumes F12, so the
    // earlier callback no longer runs.
    box->installEventFilter(new ReadIcKey(box, std::move(after)));
}

} // namespace U_Public
