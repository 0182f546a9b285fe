#pragma once
// "导入Excel文件": document lines from a spreadsheet file, appended to the calling form's line
// dataset. The operator picks the file and the columns of goods code, unit price, quantity,
// serial number, colour and configuration; every data row becomes one line, and a log lists what
// was imported and what failed.
//
// The caller sets Tag (1 or 2: lines without a price column take the goods' last purchase price;
// 3 or 4: the retail price) and CDS (fields p_id, p_name, T_P_Unit, dj, sl, zje, bz, ys, ch, pz,
// p_gn, Kc_SP, dzl), shows the dialog modally, and recomputes its totals afterwards.
#include "SpreadsheetReader.h"

#include <QDialog>
#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QToolButton;
namespace tp {
class ClientDataSet;
}

class TF_Excel_IN : public QDialog {
    Q_OBJECT
public:
    static constexpr int MaxHeaders = 30;
    static constexpr int LastRow = 65535;

    explicit TF_Excel_IN(QWidget* parent = nullptr);
    ~TF_Excel_IN() override;

    int Tag = 0;
    tp::ClientDataSet* CDS = nullptr;

    QStackedWidget* PageControl1 = nullptr; // pages TabSheet1 (set-up) and TabSheet2 (log)
    QLineEdit* Edit1 = nullptr;             // the file name
    QToolButton* SpeedButton1 = nullptr;    // chooses the file
    QComboBox* ComboBox1 = nullptr;         // goods code
    QComboBox* ComboBox2 = nullptr;         // unit price
    QComboBox* ComboBox3 = nullptr;         // quantity
    QComboBox* ComboBox4 = nullptr;         // serial number
    QComboBox* ComboBox5 = nullptr;         // colour
    QComboBox* ComboBox6 = nullptr;         // configuration
    QPushButton* RzBitBtn1 = nullptr;       // 开始导入
    QPushButton* RzBitBtn2 = nullptr;       // 退出(Esc) on the set-up page
    QPlainTextEdit* Memo1 = nullptr;        // the log
    QPushButton* RzBitBtn3 = nullptr;       // 退出(Esc) on the log page

    // What the file button does once a name is chosen; false when the file could not be opened.
    bool OpenFile(const QString& fileName);
    // "开始导入".
    void RzBitBtn1Click();

    // Replaces the open dialog (tests); answers the chosen name or an empty text. An empty chooser
    // restores the real dialog. Returns the previous chooser.
    using FileChooser = std::function<QString(QWidget* parent)>;
    static FileChooser setFileChooser(FileChooser chooser);
    // The open dialog of the spreadsheet imports (or the chooser a test set): the chosen name, or
    // an empty text for cancel.
    static QString ChooseFile(QWidget* parent);

private:
    void SpeedButton1Click();
    void importRow(int row, int& ok, int& failed);
    void log(const QString& line);

    tp::SpreadsheetReader m_sheet;
};
