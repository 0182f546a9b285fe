/*
 * Edits one column of Sys_Setup as plain text, with m_tag deciding which column is read and which
 * statement writes it back. The first show calls Load, so the tag has to be set before that; Save
 * writes the whole memo at once and closes the dialog only when the statement succeeded. A tag
 * outside 1 to 5 makes Load and Save return without doing anything.
 */
#include "F_Ys_Set.h"
#include "client_shell/widgets/PickerSupport.h"

#include "protocol/StatementsMaster.h"
#include "server_access/ClientDataSet.h"
#include "server_access/MsgService.h"
#include "server_access/U_Public_Net.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace U_Public;

TF_Ys_Set::TF_Ys_Set(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Ys_Set"));
    setModal(true);
    Label5 = new QLabel(this);
    Label5->setObjectName(QStringLiteral("Label5"));
    Label6 = new QLabel(this);
    Label6->setObjectName(QStringLiteral("Label6"));
    Label6->setWordWrap(true);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    BitBtn1 = Picker::button(this, "BitBtn1", QStringLiteral("保存"));
    BitBtn2 = Picker::button(this, "BitBtn2", QStringLiteral("退出"));
    connect(BitBtn1, &QPushButton::clicked, this, &TF_Ys_Set::Save);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);

    auto* side = new QVBoxLayout;
    side->addWidget(Label6);
    side->addStretch();
    side->addWidget(BitBtn1);
    side->addWidget(BitBtn2);
    auto* h = new QHBoxLayout;
    h->addWidget(Memo1, 1);
    h->addLayout(side);
    auto* v = new QVBoxLayout(this);
    v->addWidget(Label5);
    v->addLayout(h, 1);
    resize(360, 320);
}

QString TF_Ys_Set::columnOf(int tag)
{
    switch (tag) {
    case 1: return QStringLiteral("P_Ys");
    case 2: return QStringLiteral("p_pz");
    case 3: return QStringLiteral("p_gn");
    case 4: return QStringLiteral("P_Gzsm");
    case 5: return QStringLiteral("P_Wxcs");
    default: return QString();
    }
}

void TF_Ys_Set::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!m_loaded) Load();
}

void TF_Ys_Set::Load()
{
    // Set once, so showing the dialog again keeps the text in the memo instead of reading it anew.
    m_loaded = true;
    const QString column = columnOf(m_tag);
    if (column.isEmpty()) return;
    tp::ClientDataSet ds;
    {
        tp::BusyCursor busy;
        // A column name cannot be bound as a value, so it is joined into the text; it can only be
        // one of the names in columnOf.
        if (!Select_SQL(QStringLiteral("select ") + column + QStringLiteral(" from Sys_Setup"), ds) || ds.IsEmpty()) return;
    }
    ds.First();
    Memo1->setPlainText(ds.Fields(0).AsString());
}

// The statement that stores the list of that tag: one per column.
static const tp::Statements::Statement* saveOf(int tag)
{
    namespace m = tp::Statements::master;
    // The order has to match columnOf: tag 4 reads P_Gzsm and takes byTag[3], setupFaults. A new
    // tag needs a case there, an entry here and a higher upper bound.
    const tp::Statements::Statement* const byTag[] = {&m::setupColours, &m::setupConfigurations, &m::setupFunctions, &m::setupFaults, &m::setupMeasures};
    return tag >= 1 && tag <= 5 ? byTag[tag - 1] : nullptr;
}

void TF_Ys_Set::Save()
{
    const QString column = columnOf(m_tag);
    if (column.isEmpty()) return;
    // the lines joined by CR LF, without blanks or line breaks before the first or after the last entry
    QString text = Memo1->toPlainText().split(QLatin1Char('\n')).join(QStringLiteral("\r\n")).trimmed();
    bool ok;
    {
        tp::BusyCursor busy;
        // saveOf cannot return null here, because the empty-column check above has already turned
        // away tags outside 1 to 5.
        ok = Exec_SQL(*saveOf(m_tag), {text});
    }
    if (!ok) return;
    tp::Msg::Info(QStringLiteral("保存成功！"));
    accept();
}
