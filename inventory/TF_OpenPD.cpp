/*
 * Lists the unposted stocktaking sheets of the session's branch, and either loads one into the
 * dataset supplied by the caller or deletes its saved copy. Query fills the list once on opening
 * and again when a filter box changes, a quick period is picked or a query is asked for.
 * SpeedButton2Click reads the lines of the current row, writes them into m_sheet, sets the public
 * header fields and accepts. Until then m_sheet and those fields are left alone, so their values
 * count only after OK.
 */
#include "TF_OpenPD.h"

#include "StocktakeSheet.h"
#include "Widgets.h"

#include "client_shell/widgets/DBGridEh.h"
#include "client_shell/TDM.h"
#include "client_shell/U_Public_Lookups.h"
#include "client_shell/U_Public_Session.h"
#include "server_access/ClientDataSet.h"
#include "server_access/MsgService.h"
#include "server_access/U_Public_Net.h"
#include "protocol/StatementsInventory.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using U_Public::QuotedStr;

namespace {

using inv::named;

} // namespace

// Keeps a reference to the caller's dataset, which therefore has to outlive the dialog.
TF_OpenPD::TF_OpenPD(tp::ClientDataSet& sheet, QWidget* parent) : QDialog(parent), m_sheet(sheet)
{
    setObjectName(QStringLiteral("F_OpenPD"));
    setWindowTitle(QStringLiteral("打开盘点单"));
    AdvComboBox1 = named(new QComboBox, "AdvComboBox1");
    AdvComboBox1->addItem(QStringLiteral("所有仓库"));
    AdvComboBox1->addItems(U_Public::Ware_Name);
    AdvComboBox2 = named(new QComboBox, "AdvComboBox2");
    U_Public::Load_Czy(AdvComboBox2);
    // Takes index 0, which Query reads as no restriction on the operator.
    AdvComboBox2->insertItem(0, QStringLiteral("所有"));
    AdvComboBox1->setCurrentIndex(0);
    AdvComboBox2->setCurrentIndex(0);
    CheckBox1 = named(new QCheckBox(QStringLiteral("盘点时间")), "CheckBox1");
    DateTimePicker1 = named(new QDateEdit(QDate::currentDate()), "DateTimePicker1");
    DateTimePicker2 = named(new QDateEdit(QDate::currentDate()), "DateTimePicker2");
    for (QDateEdit* d : {DateTimePicker1, DateTimePicker2}) {
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        d->setCalendarPopup(true);
    }
    SpeedButton5 = named(new QToolButton, "SpeedButton5");
    SpeedButton5->setText(QStringLiteral("更多查询"));
    auto* menu = new QMenu(SpeedButton5);
    const QDate today = QDate::currentDate();
    // Each entry holds the first day of a period. The week starts on Monday: Qt numbers Monday as
    // 1, so on a Wednesday (3) the offset is 1 - 3 = -2 days.
    const QList<std::tuple<QString, QDate>> quick{
        {QStringLiteral("今天"), today},
        {QStringLiteral("昨天"), today.addDays(-1)},
        {QStringLiteral("本周"), today.addDays(1 - today.dayOfWeek())},
        {QStringLiteral("本月"), QDate(today.year(), today.month(), 1)},
        {QStringLiteral("本年"), QDate(today.year(), 1, 1)},
        {QStringLiteral("所有"), QDate(2000, 1, 1)}};
    for (const auto& [caption, from] : quick) {
        // Yesterday ends on its own day, the other periods run up to today. The test compares the
        // caption, so the text here and in the table must stay the same.
        const QDate to = caption == QStringLiteral("昨天") ? from : today;
        // The binding is copied under its own name because C++ before C++20 does not allow a
        // structured binding to be captured directly. The pickers are set first, since Query reads
        // the period from them.
        menu->addAction(caption, this, [this, from = from, to] {
            DateTimePicker1->setDate(from);
            DateTimePicker2->setDate(to);
            Query();
        });
    }
    SpeedButton5->setMenu(menu);
    SpeedButton5->setPopupMode(QToolButton::InstantPopup);
    // Matches the unchecked CheckBox1. The toggled signal fires only on a change, so the first
    // state has to be set by hand.
    for (QWidget* w : std::initializer_list<QWidget*>{DateTimePicker1, DateTimePicker2, SpeedButton5}) w->setEnabled(false);
    // Ticking the box only unlocks the period controls; the list changes with the next Query,
    // which looks at the box itself.
    connect(CheckBox1, &QCheckBox::toggled, this, [this](bool on) {
        for (QWidget* w : std::initializer_list<QWidget*>{DateTimePicker1, DateTimePicker2, SpeedButton5}) w->setEnabled(on);
    });

    SpeedButton1 = named(new QPushButton(QStringLiteral("查询")), "SpeedButton1");
    SpeedButton3 = named(new QPushButton(QStringLiteral("删除")), "SpeedButton3");
    SpeedButton2 = named(new QPushButton(QStringLiteral("选中")), "SpeedButton2");
    SpeedButton4 = named(new QPushButton(QStringLiteral("退出")), "SpeedButton4");
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter would then press
    // one of them. Here Enter is meant for the list, where eventFilter handles it.
    for (QPushButton* b : {SpeedButton1, SpeedButton3, SpeedButton2, SpeedButton4}) b->setAutoDefault(false);
    connect(SpeedButton1, &QPushButton::clicked, this, &TF_OpenPD::Query);
    connect(SpeedButton3, &QPushButton::clicked, this, &TF_OpenPD::deleteSheet);
    connect(SpeedButton2, &QPushButton::clicked, this, &TF_OpenPD::SpeedButton2Click);
    connect(SpeedButton4, &QPushButton::clicked, this, &QDialog::reject);

    CDS_Pd = new tp::ClientDataSet(QStringLiteral("CDS_Pd"), this);
    DBGridEh1 = named(new DBGridEh, "DBGridEh1");
    DBGridEh1->setDataSet(CDS_Pd);
    const QList<std::pair<const char*, const char*>> cols{
        {"PD_ID", "单据号"}, {"Date_Time", "日期"}, {"W_Name", "盘点仓库"}, {"U_Name", "操作员"}, {"Personnel_Name", "经办人"}};
    for (const auto& [fld, t] : cols) DBGridEh1->addColumn(QString::fromLatin1(fld), QString::fromUtf8(t));
    // Makes the actions added to the grid below appear as its context menu.
    DBGridEh1->setContextMenuPolicy(Qt::ActionsContextMenu);
    for (auto [t, slot] : {std::pair{"选中", &TF_OpenPD::SpeedButton2Click}, std::pair{"删除", &TF_OpenPD::deleteSheet}}) {
        auto* a = new QAction(QString::fromUtf8(t), DBGridEh1);
        connect(a, &QAction::triggered, this, slot);
        DBGridEh1->addAction(a);
    }
    connect(DBGridEh1, &QAbstractItemView::doubleClicked, this, &TF_OpenPD::SpeedButton2Click);
    DBGridEh1->installEventFilter(this);
    U_Public::SetDBGrid(this);
    StatusBar1 = named(new QLabel(QStringLiteral("  F2-查询 F3-删除 F4-选中 Esc-退出")), "StatusBar1");

    auto* row1 = new QHBoxLayout;
    row1->addWidget(new QLabel(QStringLiteral("盘点仓库：")));
    row1->addWidget(AdvComboBox1);
    row1->addWidget(new QLabel(QStringLiteral("操作员：")));
    row1->addWidget(AdvComboBox2);
    row1->addWidget(CheckBox1);
    row1->addWidget(DateTimePicker1);
    row1->addWidget(new QLabel(QStringLiteral("至")));
    row1->addWidget(DateTimePicker2);
    row1->addWidget(SpeedButton5);
    auto* row2 = new QHBoxLayout;
    for (QPushButton* b : {SpeedButton1, SpeedButton3, SpeedButton2, SpeedButton4}) row2->addWidget(b);
    row2->addStretch();
    auto* v = new QVBoxLayout(this);
    v->addLayout(row1);
    v->addLayout(row2);
    v->addWidget(DBGridEh1);
    v->addWidget(StatusBar1);
    resize(720, 420);

    // Connected after the start indexes are set, so that opening the dialog runs just the one
    // query below.
    connect(AdvComboBox1, &QComboBox::currentIndexChanged, this, &TF_OpenPD::Query);
    connect(AdvComboBox2, &QComboBox::currentIndexChanged, this, &TF_OpenPD::Query);
    Query();
}

// The distinct header columns fold StockPD rows with the same header into one list entry. PDZT=0
// and the branch are fixed conditions; the controls can only narrow the list further.
void TF_OpenPD::Query()
{
    tp::BusyCursor busy;
    QString sql = QStringLiteral("select distinct PD_ID,Date_Time,W_Name,U_Name,Personnel_Name from StockPD where PDZT=0 and Chain_ID=") +
                  QuotedStr(U_Public::Chain_ID);
    // Without a single warehouse the list is still held to the names from Get_Selectck, whereas
    // the operator box adds a condition only above index 0.
    sql += AdvComboBox1->currentIndex() <= 0 ? QStringLiteral(" and W_Name in (") + U_Public::Get_Selectck(AdvComboBox1) + u')'
                                             : QStringLiteral(" and W_Name=") + QuotedStr(AdvComboBox1->currentText());
    if (AdvComboBox2->currentIndex() > 0) sql += QStringLiteral(" and U_Name=") + QuotedStr(AdvComboBox2->currentText());
    // Compares just the first ten characters, the date part, so both end days count in full: a
    // sheet timed 18:20 on the last day still matches. Text order equals date order in the
    // yyyy-MM-dd form. A start later than the end gives an empty list.
    if (CheckBox1->isChecked())
        sql += QStringLiteral(" and substr(Date_Time,1,10)>=%1 and substr(Date_Time,1,10)<=%2")
                   .arg(QuotedStr(DateTimePicker1->date().toString(QStringLiteral("yyyy-MM-dd"))),
                        QuotedStr(DateTimePicker2->date().toString(QStringLiteral("yyyy-MM-dd"))));
    if (U_Public::Select_SQL(sql + QStringLiteral(" order by Date_Time desc,PD_ID"), *CDS_Pd) && !CDS_Pd->IsEmpty()) CDS_Pd->First();
}

// Reads the lines into a local dataset first. If that fails, the dialog stays open and m_sheet
// keeps its contents; after a successful read m_sheet and the header fields are filled together.
void TF_OpenPD::SpeedButton2Click()
{
    if (!CDS_Pd->Active() || CDS_Pd->IsEmpty()) return;
    tp::BusyCursor busy;
    const QString id = CDS_Pd->FieldByName(QStringLiteral("PD_ID")).AsString();
    tp::ClientDataSet rows;
    if (!U_Public::Select_SQL(stocktake::savedLinesSql(id), rows)) return;
    stocktake::fillFromSaved(rows, m_sheet);
    // The header comes from the list row, which is still current, and not from the line rows.
    warehouse = CDS_Pd->FieldByName(QStringLiteral("W_Name")).AsString();
    date = CDS_Pd->FieldByName(QStringLiteral("Date_Time")).AsString();
    handler = CDS_Pd->FieldByName(QStringLiteral("Personnel_Name")).AsString();
    number = id;
    // The first line alone decides the kind of the sheet: a filled ch means serial goods. The
    // cursor is put there explicitly after the fill has used the rows, and a sheet without lines
    // counts as not serial.
    rows.First();
    serial = !rows.IsEmpty() && !rows.FieldByName(QStringLiteral("ch")).AsString().isEmpty();
    // Ends the busy cursor before accept, so that whatever reacts to the closing does not run
    // under it.
    busy.restore();
    accept();
}

// Reached from the button, F3 and the context menu, and asks before deleting. The current row's
// number is passed to the statement as a parameter.
void TF_OpenPD::deleteSheet()
{
    if (!CDS_Pd->Active() || CDS_Pd->IsEmpty()) return;
    if (!tp::Msg::Question(QStringLiteral("是否要删除该单据?"))) return;
    const QString id = CDS_Pd->FieldByName(QStringLiteral("PD_ID")).AsString();
    // only the saved copy: a posted sheet's history stays
    if (!U_Public::Exec_SQL(tp::Statements::inventory::stocktakeDeleteSaved, {id})) return;
    // Dropped from the list only after the server has accepted the deletion, which keeps the list
    // right without another query.
    CDS_Pd->Delete();
}

// The function keys mirror the buttons and stop here. Other keys go to QDialog, which closes the
// dialog on Esc.
void TF_OpenPD::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_F2: Query(); return;
    case Qt::Key_F3: deleteSheet(); return;
    case Qt::Key_F4: SpeedButton2Click(); return;
    default: QDialog::keyPressEvent(event);
    }
}

bool TF_OpenPD::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == DBGridEh1 && event->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent*>(event)->key();
        if (k == Qt::Key_Return || k == Qt::Key_Enter) {
            SpeedButton2Click();
            // Stops the key here, otherwise the grid would handle Enter as well.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
