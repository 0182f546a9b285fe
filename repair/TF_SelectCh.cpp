/*
 * Lets the user pick one row from a dataset that the caller owns and has already filled. The
 * button, a double click and Enter in the grid all lead to Choose, which accepts when there is a
 * row to take. Nothing is copied out: the choice is the dataset's current row.
 */
#include "TF_SelectCh.h"

#include "client_shell/widgets/DBGridEh.h"
#include "server_access/ClientDataSet.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

TF_SelectCh::TF_SelectCh(tp::ClientDataSet* rows, QWidget* parent) : QDialog(parent), m_rows(rows)
{
    setObjectName(QStringLiteral("F_SelectCh"));
    setWindowTitle(QStringLiteral("选择串号"));
    auto* v = new QVBoxLayout(this);
    DBGridEh1 = new DBGridEh(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setDataSet(rows);
    DBGridEh1->setColumns({{"ch", "串号", 200}});
    DBGridEh1->installEventFilter(this);
    v->addWidget(DBGridEh1);
    auto* b = new QHBoxLayout;
    SpeedButton1 = new QPushButton(QStringLiteral("选中"), this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton2 = new QPushButton(QStringLiteral("退出"), this);
    SpeedButton2->setObjectName(QStringLiteral("SpeedButton2"));
    // Without this, Enter could press one of the buttons through the dialog's auto-default
    // handling.
    for (QPushButton* p : {SpeedButton1, SpeedButton2}) p->setAutoDefault(false);
    connect(SpeedButton1, &QPushButton::clicked, this, &TF_SelectCh::Choose);
    connect(SpeedButton2, &QPushButton::clicked, this, &QDialog::reject);
    connect(DBGridEh1, &QAbstractItemView::doubleClicked, this, &TF_SelectCh::Choose);
    b->addStretch(1);
    b->addWidget(SpeedButton1);
    b->addWidget(SpeedButton2);
    v->addLayout(b);
}

void TF_SelectCh::Choose()
{
    // On a closed or empty dataset the dialog stays open, so OK implies a current row.
    if (m_rows->Active() && !m_rows->IsEmpty()) accept();
}

bool TF_SelectCh::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == DBGridEh1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            Choose();
            // Handled here, so the key goes no further to the grid or the dialog.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
