#pragma once
// The one rule of a document window holding unsaved lines when its tab closes or the program quits,
// or a document dialog's when it ends without saving: it asks its question first, and No keeps the
// sheet. A line still being typed (the grid's new row,
// not posted yet) counts as a line.
#include "server_access/ClientDataSet.h"
#include "server_access/MsgService.h"

#include <QCloseEvent>
#include <QString>

namespace tp::doc {

// Whether the lines hold a row, or one being typed.
inline bool holdsLines(const ClientDataSet& lines)
{
    return lines.Active() && (!lines.IsEmpty() || lines.State() == DataSetState::Insert);
}

// For a window's closeEvent: true when it may close (no lines, or Yes to the question, remembered in
// `confirmed` so the close that follows a quit asks once); false ignores the event.
inline bool mayCloseSheet(const ClientDataSet& lines, const QString& question, bool& confirmed, QCloseEvent* event)
{
    if (confirmed || !holdsLines(lines)) return true;
    confirmed = Msg::Question(question);
    if (!confirmed) event->ignore();
    return confirmed;
}

// For a dialog's reject() (Esc, its close button and its quit button all end there): true when it
// may end without saving, that is when it holds no unsaved lines or the answer to its question is Yes.
inline bool mayDropSheet(bool holding, const QString& question) { return !holding || Msg::Question(question); }

} // namespace tp::doc
