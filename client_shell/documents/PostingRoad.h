#pragma once
// The road every posting of a sheet takes, on the document frame or in a window of its own:
//   1. the sheet's posting key (key()): made when the road is made, kept on every retry of the
//      sheet, renewed by newSheet();
//   2. a serial number on two lines of one list stops the posting before the server
//      ("本地提示：" + CR + "下列串号重复输入：" + the serial), the last list checked first;
//   3. the call under the server-call pattern: the window's send step builds its packets (a
//      tp::Exception there is a local failure) and calls its method with the session added
//      (U_Public::Send); a status the window does not count as posted is refused with the refusal
//      prefix + the server's message;
//   4. refused or failed: nothing else happens, the sheet and its key stay for the retry;
//      posted: the saved notice, "print after save" when asked, the window's after-posting step,
//      then the next sheet with a new key (a dialog that ends with its posting has no next sheet and keeps it).
// Where a sheet starts afresh without a posting (the window opens, its lines are emptied, a stored
// document or order is taken up), the window calls newSheet() itself. No widget: the window hands
// in what the steps need.
#include "server_access/ClientDataSet.h"
#include "server_access/ServerCall.h"

#include <QList>
#include <QString>
#include <functional>

namespace tp::doc {

class PostingRoad {
public:
    // Builds the packets and sends them; answers the call's status, djid the document's number.
    using Send = std::function<int(TServerMethods1Client& server, QString& djid)>;

    PostingRoad();

    // --- the window's own steps, set once ---
    // Shown before the server's message on a refusal.
    QString refusalPrefix = U_Public::PostingPrefix;
    // A prefix that depends on the status (set: used instead of refusalPrefix).
    std::function<QString(int status)> refusalPrefixFor;
    // The statuses that mean posted; unset: 0 only.
    std::function<bool(int status)> postedStatus;
    // Tells the user the document was saved (the status line), first after a posting, so that it
    // already stands when printing reports a missing printer (unset: nothing).
    std::function<void(const QString& djid)> announce;
    // "打印" after a posting, when the post asks for it.
    std::function<void(const QString& djid)> print;
    // Whatever the window does with the new document before the next sheet (unset: nothing).
    std::function<void(const QString& djid)> afterPosting;
    // Empties the sheet for the next document; unset: the window has no next sheet.
    std::function<void()> nextSheet;
    // The cursor while the posting runs (busy as a rule).
    U_Public::CallCursor cursor = U_Public::CallCursor::Busy;

    // The key the sheet's header carries.
    const QString& key() const { return m_key; }
    // A new sheet: a new key.
    void newSheet();

    // Steps 2 to 4. `serialLists` are the line lists whose serial numbers may not repeat (none:
    // no check). True when posted; djid, when given, gets the document's number.
    bool post(const Send& send, bool printAfterSave, const QList<ClientDataSet*>& serialLists = {},
              QString* djid = nullptr);

    // Step 2 alone: false after showing the message.
    static bool serialsUnique(const QList<ClientDataSet*>& lists);

    // Runs after the server answered a posting, before the road reads the answer. A test throws a
    // tp::Exception from it to lose the answer as a broken line would; unset in the programs.
    static std::function<void(const QString& djid)> answerProbe;

private:
    QString m_key;
};

} // namespace tp::doc
