/*
 * Takes counts for a stocktaking sheet out of a spreadsheet in two steps, a setup page and a
 * result page on one stacked widget. OpenFile opens the workbook in m_book and offers its heading
 * cells in the two column boxes. Button1Click then walks the data rows of the same open workbook
 * and hands each key and count to stocktake::importCount, which works on the caller's data set
 * through m_sheet. A file has to be opened first, because the column boxes stay empty until then
 * and the start button stops at them.
 */
#include "TF_KcPd_in.h"

#include "StocktakeSheet.h"
#include "Widgets.h"

#include "client_shell/F_Excel_IN.h"
#include "client_shell/U_Public_Session.h"
#include "server_access/ClientDataSet.h"
#include "server_access/MsgService.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

using inv::named;

} // namespace

// The sheet is kept as a reference, so the data set has to outlive the dialog.
TF_KcPd_in::TF_KcPd_in(tp::ClientDataSet& sheet, const QString& warehouse, QWidget* parent) : QDialog(parent), m_sheet(sheet)
{
    setObjectName(QStringLiteral("F_KcPd_in"));
    setWindowTitle(QStringLiteral("导入商品"));
    PageControl1 = named(new QStackedWidget, "PageControl1");
    auto* setupPage = new QWidget;
    auto* g = new QGridLayout(setupPage);
    AdvComboBox1 = named(new QComboBox, "AdvComboBox1");
    AdvComboBox1->addItems(U_Public::Ware_Name);
    // Nothing is preselected, so without an open sheet the operator has to pick a warehouse before
    // Button1Click goes on.
    AdvComboBox1->setCurrentIndex(-1);
    if (!warehouse.isEmpty()) {
        AdvComboBox1->setCurrentText(warehouse);
        AdvComboBox1->setEnabled(false);
    }
    Edit1 = named(new QLineEdit, "Edit1");
    Edit1->setReadOnly(true);
    SpeedButton1 = named(new QToolButton, "SpeedButton1");
    SpeedButton1->setText(QStringLiteral("…"));
    Label_key = named(new QLabel(QStringLiteral("商品编码对应字段：")), "Label_key");
    AdvComboBox2 = named(new QComboBox, "AdvComboBox2");
    AdvComboBox3 = named(new QComboBox, "AdvComboBox3");
    AdvComboBox2->setEnabled(false);
    AdvComboBox3->setEnabled(false);
    RadioButton1 = named(new QRadioButton(QStringLiteral("导入无串号商品")), "RadioButton1");
    RadioButton2 = named(new QRadioButton(QStringLiteral("导入有串号商品")), "RadioButton2");
    auto* kinds = new QButtonGroup(this);
    kinds->addButton(RadioButton1);
    kinds->addButton(RadioButton2);
    RadioButton1->setChecked(true);
    // One connection is enough for both radio buttons: the group is exclusive, so RadioButton2
    // toggles on either change.
    connect(RadioButton2, &QRadioButton::toggled, this, [this](bool serial) {
        Label_key->setText(serial ? QStringLiteral("手机串号对应字段：") : QStringLiteral("商品编码对应字段："));
    });
    Button1 = named(new QPushButton(QStringLiteral("开始导入")), "Button1");
    Button2 = named(new QPushButton(QStringLiteral("退出(Esc)")), "Button2");
    g->addWidget(new QLabel(QStringLiteral("选择盘点仓库：")), 0, 0);
    g->addWidget(AdvComboBox1, 0, 1, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("选择导入文件：")), 1, 0);
    g->addWidget(Edit1, 1, 1);
    g->addWidget(SpeedButton1, 1, 2);
    g->addWidget(RadioButton1, 2, 0);
    g->addWidget(RadioButton2, 2, 1);
    g->addWidget(Label_key, 3, 0);
    g->addWidget(AdvComboBox2, 3, 1, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("盘点数量对应字段：")), 4, 0);
    g->addWidget(AdvComboBox3, 4, 1, 1, 2);
    auto* b = new QHBoxLayout;
    b->addStretch();
    b->addWidget(Button1);
    b->addWidget(Button2);
    g->addLayout(b, 5, 0, 1, 3);

    auto* resultPage = new QWidget;
    auto* r = new QVBoxLayout(resultPage);
    ListBox1 = named(new QListWidget, "ListBox1");
    Label_result = named(new QLabel, "Label_result");
    Button3 = named(new QPushButton(QStringLiteral("退出(Esc)")), "Button3");
    r->addWidget(ListBox1);
    r->addWidget(Label_result);
    r->addWidget(Button3, 0, Qt::AlignRight);
    PageControl1->addWidget(setupPage);
    PageControl1->addWidget(resultPage);
    auto* v = new QVBoxLayout(this);
    v->addWidget(PageControl1);
    // Push buttons in a QDialog are auto-default, so Enter in a field could otherwise start the
    // import or close the dialog.
    for (QPushButton* p : {Button1, Button2, Button3}) p->setAutoDefault(false);

    connect(SpeedButton1, &QToolButton::clicked, this, [this] {
        const QString name = TF_Excel_IN::ChooseFile(this);
        if (!name.isEmpty()) OpenFile(name);
    });
    connect(Button1, &QPushButton::clicked, this, &TF_KcPd_in::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    connect(Button3, &QPushButton::clicked, this, &QDialog::reject);
}

// After a successful OpenFile the workbook stays open for Button1Click, so it is closed here.
TF_KcPd_in::~TF_KcPd_in() { m_book.close(); }

// Reads headings from row 1 until the first empty cell or MaxHeaders, so columns behind a gap are
// not offered. A box index is therefore the column number less one: with 商品编码, 名称 and 数量 in
// columns 1 to 3 the boxes get indexes 0 and 2, and Button1Click adds 1 to reach columns 1 and 3
// again.
bool TF_KcPd_in::OpenFile(const QString& fileName)
{
    Edit1->setText(fileName);
    QString error;
    if (!m_book.open(fileName, &error)) {
        tp::Msg::Error(QStringLiteral("打开EXCEL文件失败,错误信息:") + error, tp::Msg::CaptionQuestion);
        m_book.close();
        return false;
    }
    QStringList heads;
    for (int c = 1; c <= TF_Excel_IN::MaxHeaders; ++c) {
        const QString t = m_book.cell(1, c);
        if (t.isEmpty()) break;
        heads << t;
    }
    for (QComboBox* box : {AdvComboBox2, AdvComboBox3}) {
        box->clear();
        box->addItems(heads);
        box->setCurrentIndex(-1);
        box->setEnabled(true);
    }
    // indexOf gives -1 for a heading that is not there, which leaves the box unselected and makes
    // Button1Click ask for it.
    AdvComboBox2->setCurrentIndex(heads.indexOf(QStringLiteral("商品编码")));
    AdvComboBox3->setCurrentIndex(heads.indexOf(QStringLiteral("数量")));
    return true;
}

void TF_KcPd_in::Button1Click()
{
    if (AdvComboBox1->currentText().isEmpty()) {
        tp::Msg::Info(QStringLiteral("请选择盘点仓库！"));
        AdvComboBox1->setFocus();
        return;
    }
    if (AdvComboBox2->currentIndex() < 0) {
        tp::Msg::Info(QStringLiteral("请选商品编码对应字段！"));
        AdvComboBox2->setFocus();
        return;
    }
    if (AdvComboBox3->currentIndex() < 0) {
        tp::Msg::Info(QStringLiteral("请选择盘点数量对应字段！"));
        AdvComboBox3->setFocus();
        return;
    }
    tp::BusyCursor busy;
    PageControl1->setCurrentIndex(1);
    const int keyCol = AdvComboBox2->currentIndex() + 1, countCol = AdvComboBox3->currentIndex() + 1;
    const bool serial = RadioButton2->isChecked();
    int ok = 0, failed = 0;
    // Row 1 holds the headings. The first empty key cell ends the import, so rows below a blank
    // one are not read.
    for (int row = 2; row <= TF_Excel_IN::LastRow; ++row) {
        const QString key = m_book.cell(row, keyCol).trimmed();
        if (key.isEmpty()) break;
        QString count = m_book.cell(row, countCol);
        // An empty count cell is passed on as a count of 0; the row is not skipped.
        if (count.isEmpty()) count = QStringLiteral("0");
        QString error;
        switch (stocktake::importCount(m_sheet, key, count, serial, &error)) {
        case stocktake::ImportResult::Updated:
            ListBox1->addItem(QStringLiteral("导入商品：") + key + QStringLiteral("成功"));
            ++ok;
            break;
        case stocktake::ImportResult::Failed:
            ListBox1->addItem(QStringLiteral("导入商品：") + key + QStringLiteral("失败，失败原因：") + error);
            ++failed;
            break;
        // Keys that are not on the sheet leave no trace in the list or the totals: of 10 rows with
        // 7 updated, 1 failed and 2 unknown, the label shows 7 and 1.
        case stocktake::ImportResult::NotOnSheet: break;
        }
    }
    Label_result->setText(QStringLiteral("导入商品完成；导入成功%1个，导入失败%2个").arg(ok).arg(failed));
}
