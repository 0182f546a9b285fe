/*
 * Marks local failure texts and asks the server, with an empty password, whether a member has one.
 */
#include "ServerCall.h"

namespace U_Public {

QString LocalMessage(const QString& text) { return QStringLiteral("本地提示：") + QChar(13) + text; }

bool MemberHasPassword(const QString& memberId)
{
    int status = 0;
    QString local, message;
    return !ServerCallQuiet(status, local, message, &TServerMethods1Client::Yz_hymm, memberId, QString());
}

} // namespace U_Public
