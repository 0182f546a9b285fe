/*
 * Makes a UUID key when the given string is empty, else keeps it.
 */
#include "PostingKey.h"

#include <QUuid>

namespace tp {

QString newPostingKey() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

const QString& keepPostingKey(QString& key)
{
    if (key.isEmpty()) key = newPostingKey();
    return key;
}

} // namespace tp
