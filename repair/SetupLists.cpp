/*
 * Turns a multi-line text setting into a list of entries and refreshes a combo box after the
 * setting was edited. editSetupList prepares and opens the editor form, then reads the column
 * again and passes it through setupLines.
 */
#include "SetupLists.h"

#include "client_shell/FormNames.h"
#include "client_shell/FormRegistry.h"
#include "server_access/ClientDataSet.h"
#include "server_access/U_Public_Net.h"

#include <QComboBox>
#include <QLabel>
#include <QRegularExpression>

namespace repair {

QStringList setupLines(const QString& text)
{
    QStringList out;
    // A run of breaks splits once: "a\r\n\r\n b " gives "a" and "b". A line of blanks survives the
    // split, hence the trimmed test.
    for (const QString& l : text.split(QRegularExpression(QStringLiteral("[\r\n]+")), Qt::SkipEmptyParts))
        if (!l.trimmed().isEmpty()) out << l.trimmed();
    return out;
}

void editSetupList(QComboBox* box, int mode, const QString& caption, const QString& heading, const QString& hint, const QString& column)
{
    FormRegistry::open(tp::forms::TF_Ys_Set, [&](QWidget* w) {
        w->setProperty("Tag", mode);
        w->setWindowTitle(caption);
        if (auto* l = w->findChild<QLabel*>(QStringLiteral("Label5"))) l->setText(heading);
        if (auto* l = w->findChild<QLabel*>(QStringLiteral("Label6"))) l->setText(hint);
    });
    // the editor stores the list: the box takes it back from there
    tp::ClientDataSet ds;
    if (!U_Public::Select_SQL(QStringLiteral("select %1 from Sys_Setup").arg(column), ds) || ds.IsEmpty()) return;
    // Taken before clear, which also empties an editable box's text.
    const QString kept = box->currentText();
    box->clear();
    box->addItems(setupLines(ds.FieldByName(column).AsString()));
    box->setCurrentText(kept);
}

} // namespace repair
