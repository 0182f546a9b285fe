/*
 * Turns one spreadsheet row into a member record and sends it to the server. The wizard base
 * supplies the mapped cells. importRow copies them into a MemberRecordValues, passing dates and
 * birthdays through the two text helpers, and memberRecordPacket builds what Update_hyxx receives.
 * Unreadable dates become empty text, whereas a bad points value throws and fails the row.
 */
#include "MemberImport.h"

#include "MemberRecord.h"

#include "client_shell/U_Public_Dates.h"
#include "protocol/Exception.h"

#include <QRegularExpression>
#include <cmath>

namespace {

// Counts from 1 in the same order as the captions in memberImport; a new column must go into both
// at the same place.
enum Row { Number = 1, Name, Type, Integral, Money, Consume, AddDate, Sex, Birthday, EndDate, Tel, Credentials, Address, Remark };

TImportWizard::Setup memberImport()
{
    TImportWizard::Setup s;
    s.form = QStringLiteral("F_M_InputMerber_New");
    s.caption = QStringLiteral("导入会员信息");
    for (const char* f : {"会员编号", "会员姓名", "会员类型", "会员积分", "卡内金额", "累计消费", "加入日期", "性别", "会员生日", "到期日期",
                          "联系电话", "证件号码", "联系地址", "备注"})
        s.fields << QString::fromUtf8(f);
    s.codeMessage = QStringLiteral("请选会员编号对应字段！");
    s.logItem = QStringLiteral("导入会员：");
    // the log gives the reason alone, the server's as well as a local one
    s.localPrefix = QString();
    s.serverPrefix = QString();
    s.doneLog = QStringLiteral("导入会员完成；导入成功%1个，导入失败%2个");
    return s;
}

} // namespace

TF_M_InputMerber_New::TF_M_InputMerber_New(QWidget* parent) : TImportWizard(memberImport(), parent) {}

QString TF_M_InputMerber_New::dateText(const QString& cell)
{
    if (cell.trimmed().isEmpty()) return QString();
    try {
        return U_Public::ChangeDateTime(cell).date().toString(QStringLiteral("yyyy-MM-dd"));
    } catch (const tp::Exception&) {
        return QString();
    }
}

QString TF_M_InputMerber_New::birthdayText(const QString& cell)
{
    // A full date is tried first and loses its year, so 1990-05-03 gives 05-03. Only a cell that
    // is no date reaches the month-day pattern, where 2-29 gives 02-29 and 13-40 gives empty text.
    QDate d = QDate::fromString(dateText(cell), QStringLiteral("yyyy-MM-dd"));
    if (!d.isValid()) {
        static const QRegularExpression monthDay(QStringLiteral(R"(^\s*(\d{1,2})-(\d{1,2})\s*$)"));
        const QRegularExpressionMatch m = monthDay.match(cell);
        // the year 2000 takes 29 February, as the member dialog does
        if (m.hasMatch()) d = QDate(2000, m.captured(1).toInt(), m.captured(2).toInt());
    }
    return d.isValid() ? d.toString(QStringLiteral("MM-dd")) : QString();
}

void TF_M_InputMerber_New::importRow(int r, QString& name)
{
    // Set before anything below can throw, so the caller has the name for a failed row too.
    name = mapped(r, Name).trimmed();
    members::MemberRecordValues v;
    v.weChat = false;
    v.id = mapped(r, Number).trimmed();
    v.name = name;
    v.type = mapped(r, Type);
    v.sex = mapped(r, Sex);
    v.tel = mapped(r, Tel);
    v.credentials = mapped(r, Credentials);
    v.address = mapped(r, Address);
    v.addDate = dateText(mapped(r, AddDate));
    v.endDate = dateText(mapped(r, EndDate));
    // points are whole: a fraction fails the row, what is no number is none
    const QString points = mapped(r, Integral).trimmed();
    bool isNumber = false;
    const double p = points.toDouble(&isNumber);
    if (isNumber && std::isfinite(p)) {
        // 12.0 passes as 12, 12.5 throws, and so does anything beyond 2147483647 either way.
        if (p != std::trunc(p) || std::fabs(p) > 2147483647.0)
            throw tp::Exception(QStringLiteral("'%1' 不是有效的整数值").arg(points));
        v.integral = qint64(p);
    }
    v.money = mappedNumber(r, Money);
    v.consume = mappedNumber(r, Consume);
    v.birthday = birthdayText(mapped(r, Birthday));
    v.birState = 0;
    // An unmapped remark column leaves the remark unset, without the prefix.
    if (column(Remark) > 0) v.remark = QStringLiteral("导入会员；") + mapped(r, Remark);
    callServer(&TServerMethods1Client::Update_hyxx, members::memberRecordPacket(v), 0);
}
