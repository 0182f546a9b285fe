/*
 * Runs a spreadsheet import as a two-page dialog. Opening a file reads its headings and presets
 * the drop-downs; their positions then tell mapped() and mappedNumber() which sheet column to
 * read. Import() walks the sheet from row 2, hands each row to the derived class's importRow() and
 * turns a thrown exception into a log line, so one bad row does not end the run. A file has to be
 * opened before the import, since the mapping and the cells both come from it.
 */
#include "ImportWizard.h"

#include "client_shell/F_Excel_IN.h"
#include "client_shell/widgets/PickerSupport.h"
#include "protocol/Exception.h"
#include "server_access/MsgService.h"
#include "server_access/ServerCall.h"
#include "server_access/U_Public_Net.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QGuiApplication>
#include <QScreen>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Has to stay the first entry of the headings: column() takes index 0 as unmapped.
const QString kNone = QStringLiteral("无");
}

// Keeps its own copy of the setup, so the caller's may be a temporary. No mappingChanged() call is
// made in here, where a derived class's override would not be reached yet.
TImportWizard::TImportWizard(const Setup& setup, QWidget* parent) : QDialog(parent), m_setup(setup)
{
    setObjectName(setup.form);
    setWindowTitle(setup.caption);
    setModal(true);
    m_headings = {kNone};

    PageControl1 = new QStackedWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    auto* first = new QWidget(PageControl1);
    Edit1 = new QLineEdit(first);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setReadOnly(true);
    SpeedButton1 = new QToolButton(first);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setText(QStringLiteral("..."));
    connect(SpeedButton1, &QToolButton::clicked, this, &TImportWizard::ChooseFile);
    StringGrid1 = new QTableWidget(int(setup.fields.size()), 2, first);
    StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
    StringGrid1->setHorizontalHeaderLabels({QStringLiteral("数据库中的字段"), QStringLiteral("Excel中的字段")});
    StringGrid1->verticalHeader()->hide();
    StringGrid1->horizontalHeader()->setStretchLastSection(true);
    for (int r = 0; r < setup.fields.size(); ++r) {
        auto* caption = new QTableWidgetItem(setup.fields[r]);
        caption->setFlags(Qt::ItemIsEnabled);
        StringGrid1->setItem(r, 0, caption);
        auto* combo = new QComboBox(StringGrid1);
        combo->setObjectName(QStringLiteral("ComboBox_Map%1").arg(r + 1));
        combo->addItems(m_headings);
        combo->setCurrentIndex(-1);
        // activated fires on the operator's choice but not on setCurrentIndex, which is why
        // OpenFile() calls mappingChanged() itself.
        connect(combo, &QComboBox::activated, this, [this, r] { mappingChanged(r + 1); });
        StringGrid1->setCellWidget(r, 1, combo);
    }
    // every field's row in view without scrolling, as far as the screen allows
    StringGrid1->resizeRowsToContents();
    int rowsHeight = StringGrid1->horizontalHeader()->sizeHint().height() + 2 * StringGrid1->frameWidth();
    for (int r = 0; r < StringGrid1->rowCount(); ++r) rowsHeight += StringGrid1->rowHeight(r);
    const QScreen* screen = QGuiApplication::primaryScreen();
    const int room = screen ? screen->availableGeometry().height() - 260 : rowsHeight;
    // The grid asks for its full height, capped by the room left on the screen, and that cap never
    // drops below 200. With 768 available the room is 508: rows needing 392 get 392, rows needing
    // 632 get 508. With 400 available the room of 140 is raised to 200.
    StringGrid1->setMinimumHeight(std::min(rowsHeight, std::max(room, 200)));
    Button1 = Picker::button(first, "Button1", QStringLiteral("导入"));
    Button2 = Picker::button(first, "Button2", QStringLiteral("退出"));
    connect(Button1, &QPushButton::clicked, this, &TImportWizard::Import);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    auto* file = new QHBoxLayout;
    file->addWidget(new QLabel(QStringLiteral("请选择文件："), first));
    file->addWidget(Edit1, 1);
    file->addWidget(SpeedButton1);
    // Left empty for the derived constructor, which runs after this one and reaches it through
    // optionArea().
    m_options = new QHBoxLayout;
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    auto* v1 = new QVBoxLayout(first);
    v1->addWidget(new QLabel(QStringLiteral("第一步：选择要导入的Excel文件"), first));
    v1->addLayout(file);
    v1->addWidget(new QLabel(QStringLiteral("第二步：选择Excel文件中的字段与数据库中对应的字段"), first));
    v1->addWidget(StringGrid1, 1);
    v1->addLayout(m_options);
    v1->addLayout(buttons);
    PageControl1->addWidget(first);

    auto* second = new QWidget(PageControl1);
    Memo1 = new QPlainTextEdit(second);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Button3 = Picker::button(second, "Button3", QStringLiteral("完成"));
    connect(Button3, &QPushButton::clicked, this, &QDialog::accept);
    auto* v2 = new QVBoxLayout(second);
    v2->addWidget(new QLabel(QStringLiteral("第三步：导入完成"), second));
    v2->addWidget(new QLabel(QStringLiteral("导入信息"), second));
    v2->addWidget(Memo1, 1);
    auto* done = new QHBoxLayout;
    done->addStretch(1);
    done->addWidget(Button3);
    v2->addLayout(done);
    PageControl1->addWidget(second);

    (new QVBoxLayout(this))->addWidget(PageControl1);
}

QComboBox* TImportWizard::mapping(int row) const
{
    // Mapping rows count from 1, grid rows from 0. A row outside the grid gives null, which
    // column() reads as unmapped.
    return qobject_cast<QComboBox*>(StringGrid1->cellWidget(row - 1, 1));
}

int TImportWizard::column(int row) const
{
    const QComboBox* c = mapping(row);
    // The index is the sheet column itself, because heading c sits at position c behind "无". Both
    // −1 (nothing chosen) and 0 ("无") come back as 0.
    return c && c->currentIndex() > 0 ? c->currentIndex() : 0;
}

void TImportWizard::ChooseFile()
{
    const QString name = TF_Excel_IN::ChooseFile(this);
    if (!name.isEmpty()) OpenFile(name);
}

bool TImportWizard::OpenFile(const QString& fileName)
{
    Edit1->setText(fileName);
    QString error;
    bool ok;
    {
        // The inner block ends the busy cursor before the error box below can open.
        tp::BusyCursor busy;
        ok = m_sheet.open(fileName, &error);
    }
    // a file that opens makes the import possible again after one that did not
    Button1->setEnabled(ok);
    // After a failed open the headings and mappings of the previous file stay in place, while the
    // box already shows the new name.
    if (!ok) {
        tp::Msg::Error(QStringLiteral("打开EXCEL失败,错误信息:") + error, tp::Msg::CaptionQuestion);
        return false;
    }
    m_headings = {kNone};
    for (int c = 1; c <= MaxHeadings; ++c) {
        const QString h = m_sheet.cell(1, c);
        // Stopping at the first gap, rather than skipping it, keeps list positions equal to column
        // numbers. With A, B and D filled, D is not offered.
        if (h.isEmpty()) break;
        m_headings << h;
    }
    for (int r = 1; r <= m_setup.fields.size(); ++r) {
        QComboBox* combo = mapping(r);
        // Choices made for an earlier file are dropped here, as its columns may lie elsewhere.
        combo->clear();
        combo->addItems(m_headings);
        // The search starts at 1, so a field captioned "无" cannot match the placeholder. The match
        // is exact, and of two equal headings the leftmost wins.
        const int at = m_headings.indexOf(m_setup.fields[r - 1], 1);
        combo->setCurrentIndex(at > 0 ? at : -1);
        mappingChanged(r);
    }
    return true;
}

QString TImportWizard::mapped(int sheetRow, int mappingRow) const
{
    const int c = column(mappingRow);
    return c > 0 ? m_sheet.cell(sheetRow, c) : QString();
}

double TImportWizard::mappedNumber(int sheetRow, int mappingRow) const
{
    bool ok = false;
    // " 12.50 " gives 12.5, while "1,200" and "abc" fail to convert and give 0. An importRow()
    // that must tell a bad number from a real 0 has to look at mapped() itself.
    const double v = mapped(sheetRow, mappingRow).trimmed().toDouble(&ok);
    return ok ? v : 0.0;
}

void TImportWizard::callFailed(const QString& localError, const QString& message) const
{
    // A local error takes precedence over the server's message. With both texts empty it still
    // throws, so a failed call cannot pass as an imported row.
    if (!localError.isEmpty()) throw tp::Exception(m_setup.localPrefix + localError);
    throw tp::Exception(m_setup.serverPrefix + message);
}

void TImportWizard::Import()
{
    if (column(1) == 0) {
        tp::Msg::Info(m_setup.codeMessage);
        return;
    }
    if (!readyToImport()) return;
    tp::BusyCursor busy;
    Memo1->clear();
    Memo1->appendPlainText(QStringLiteral("开始导入数据"));
    int imported = 0, failed = 0;
    for (int r = 2; r <= LastRow; ++r) {
        // A blank code ends the whole import, so rows below a gap in the code column are not read.
        if (mapped(r, 1).trimmed().isEmpty()) break;
        // Declared outside the try so that the failure line can name the row; it stays empty if
        // importRow() throws before setting it.
        QString name;
        try {
            importRow(r, name);
            Memo1->appendPlainText(m_setup.logItem + name + QStringLiteral("成功"));
            ++imported;
        } catch (const std::exception& e) {
            Memo1->appendPlainText(m_setup.logItem + name + QStringLiteral("失败，失败原因：") + QString::fromUtf8(e.what()));
            ++failed;
        }
        // a long import shows its progress and is not taken for a hung window
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    // The first arg() fills the lower-numbered marker: 98 rows imported and 2 failed put 98 at %1
    // and 2 at %2.
    if (!m_setup.doneLog.isEmpty()) Memo1->appendPlainText(m_setup.doneLog.arg(imported).arg(failed));
    busy.restore();
    PageControl1->setCurrentIndex(1);
}

void TImportWizard::keyPressEvent(QKeyEvent* event)
{
    // QDialog would press its default button on Enter; swallowing the key prevents an unintended
    // import or exit. Other keys, Escape included, keep their usual dialog behaviour.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) return;
    QDialog::keyPressEvent(event);
}
