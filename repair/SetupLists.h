#pragma once
// The text lists of Sys_Setup that the repair dialogs offer (faults P_Gzsm, measures P_Wxcs): one
// entry a line, trimmed, empty lines left out; edited with the text list editor TF_Ys_Set.
#include <QStringList>

class QComboBox;

namespace repair {

QStringList setupLines(const QString& text);
// Opens the editor in its mode with the caption, heading and hint; afterwards the box's list is
// read again from the column, the typed text kept.
void editSetupList(QComboBox* box, int mode, const QString& caption, const QString& heading, const QString& hint, const QString& column);

} // namespace repair
