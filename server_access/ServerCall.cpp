#include "ServerCall.h"

namespace U_Public {

QString LocalMessage(const QString& text) { return QStringLiteral("本地提示：") + QChar(13) + text; }

} // namespace U_Public
