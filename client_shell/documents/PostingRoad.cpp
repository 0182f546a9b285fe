/*
 * Turns one sheet into one server posting. post() first stops on a repeated serial number, then
 * sends the sheet inside ServerCall, and only after an accepted status runs the window's steps in
 * a fixed order. An exit before those steps returns false and leaves m_key as it was, so the next
 * attempt carries the same key.
 */
#include "PostingRoad.h"
#include "client_shell/U_Public_Helpers.h"
#include "server_access/MsgService.h"
#include "server_access/PostingKey.h"

namespace tp::doc {

std::function<void(const QString& djid)> PostingRoad::answerProbe;

PostingRoad::PostingRoad() : m_key(tp::newPostingKey()) {}

void PostingRoad::newSheet() { m_key = tp::newPostingKey(); }

bool PostingRoad::serialsUnique(const QList<ClientDataSet*>& lists)
{
    if (lists.isEmpty()) return true;
    QString repeated;
    {
        tp::BusyCursor busy;
        // the exchange's lists may each hold a serial once: the return list is read first
        for (auto l = lists.rbegin(); l != lists.rend() && repeated.isEmpty(); ++l) repeated = U_Public::PD_Chcf(**l);
    }
    if (repeated.isEmpty()) return true;
    tp::Msg::Info(U_Public::LocalMessage(QStringLiteral("下列串号重复输入：") + repeated));
    return false;
}

bool PostingRoad::post(const Send& send, bool printAfterSave, const QList<ClientDataSet*>& serialLists, QString* djid)
{
    if (!serialsUnique(serialLists)) return false;
    QString number;
    // the message is the refusal's own prefix and the server's text
    const bool ok = U_Public::ServerCall(QString(), [&](TServerMethods1Client& s) {
        const int status = send(s, number);
        if (answerProbe) answerProbe(number);
        // Accepted statuses become 0 here: with a postedStatus that takes 1, a 1 from the server
        // leaves the lambda as 0.
        if (postedStatus ? postedStatus(status) : status == 0) return 0;
        U_Public::Result_Str = (refusalPrefixFor ? refusalPrefixFor(status) : refusalPrefix) + U_Public::Result_Str;
        return status;
    }, cursor);
    if (!ok) return false;
    if (djid) *djid = number;
    if (announce) announce(number);
    if (printAfterSave && print) print(number);
    if (afterPosting) afterPosting(number);
    if (nextSheet) {
        // nextSheet runs before the key is renewed, so key() still answers the posted sheet's key
        // inside it.
        nextSheet();
        newSheet();
    }
    return true;
}

} // namespace tp::doc
