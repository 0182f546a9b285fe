#pragma once
// The base of the imports from a spreadsheet file (goods, customers, members): page 1 chooses
// the file and maps its headings to the import's fields, page 2 shows the log.
//
// What the base does:
//   - the file button (TF_Excel_IN::ChooseFile) opens the file; the headings are row 1, columns 1
//     to 50, up to the first empty cell, offered after "无"; each mapping row whose caption equals a
//     heading is mapped to it, every other row is unmapped; a failed open disables "导入", a
//     successful one enables it;
//   - "导入": refuses an unmapped first row (the code) with codeMessage, asks readyToImport(), then
//     for sheet rows 2, 3, ... until the first whose code cell is blank after trimming (at most
//     65535) calls importRow() once per row; a row that throws is logged with its reason and the
//     next row is imported; the log shows each row as it is written (the window repaints, input
//     waits for the end); then the summary line (doneLog, when set) with the counts of rows
//     imported and failed, and page 2 shows the log.
//
// How an import uses it:
//   TF_X::TF_X(QWidget* parent) : TImportWizard(setup(), parent) { options (warehouse box ...) }
//   void importRow(int row, QString& name) override
//   {   name = mapped(row, 2);  build the packet from mapped(row, n) ...;
//       callServer(&TServerMethods1Client::Update_X, packet, 0); }
#include "client_shell/SpreadsheetReader.h"
#include "server_access/ServerCall.h"

#include <QDialog>
#include <functional>

class QComboBox;
class QHBoxLayout;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QTableWidget;
class QToolButton;
class TServerMethods1Client;

class TImportWizard : public QDialog {
    Q_OBJECT
public:
    struct Setup {
        QString form;        // objectName: "F_M_Input_new"
        QString caption;     // "导入商品信息"
        QStringList fields;  // the mapping rows' captions, row 1 being the code
        QString codeMessage; // "请选商品编码对应字段！"
        QString logItem;     // "导入商品：" before each row's name in the log
        QString localPrefix; // before the reason of a row that failed on this side ("" for goods)
        QString serverPrefix = U_Public::ServerPrefix; // before the server's reason of a refused row
        QString doneLog;     // the last log line, %1 rows imported, %2 failed ("": none)
    };
    static constexpr int MaxHeadings = 50;
    static constexpr int LastRow = 65535;

    TImportWizard(const Setup& setup, QWidget* parent = nullptr);

    QStackedWidget* PageControl1 = nullptr; // page 1 set-up, page 2 log
    QLineEdit* Edit1 = nullptr;             // the file (read-only)
    QToolButton* SpeedButton1 = nullptr;    // chooses the file
    QTableWidget* StringGrid1 = nullptr;    // 数据库中的字段 | Excel中的字段
    QPushButton* Button1 = nullptr;         // 导入
    QPushButton* Button2 = nullptr;         // 退出
    QPlainTextEdit* Memo1 = nullptr;        // 导入信息
    QPushButton* Button3 = nullptr;         // 完成

    // The drop-down of a mapping row (from 1).
    QComboBox* mapping(int row) const;
    // The column a mapping row reads (0: none).
    int column(int row) const;
    // The headings offered, "无" first.
    QStringList headings() const { return m_headings; }

    bool OpenFile(const QString& fileName);
    void ChooseFile();

public slots:
    void Import();

protected:
    // Checks before the import; false stops it with nothing sent.
    virtual bool readyToImport() { return true; }
    // Imports one sheet row; name is what the log calls it. Throws tp::Exception when the row fails.
    virtual void importRow(int row, QString& name) = 0;
    // A mapping row changed (by the operator or by the automatic mapping).
    virtual void mappingChanged(int row) { Q_UNUSED(row); }

    // The cell of a sheet row in the column a mapping row reads; empty when unmapped.
    QString mapped(int sheetRow, int mappingRow) const;
    // A mapped cell read as a number ("." decimals); 0 when unmapped or not a number.
    double mappedNumber(int sheetRow, int mappingRow) const;
    // The connection test and one call of `method` with the session's account set and a message
    // slot of the row's own; throws localPrefix + "连接服务器失败！" (or the local error) or
    // "服务器返回提示！" + the message.
    template <class Method, class... Args>
    void callServer(Method method, Args&&... args)
    {
        int status = 0;
        QString localError, message;
        if (U_Public::ServerCallQuiet(status, localError, message, method, std::forward<Args>(args)...)) return;
        callFailed(localError, message);
    }
    // Where an import puts its options (the warehouse box), below the mapping grid.
    QHBoxLayout* optionArea() const { return m_options; }
    const tp::SpreadsheetReader& sheet() const { return m_sheet; }

    void keyPressEvent(QKeyEvent* event) override;
    // Throws what a failed callServer says (also for one row of a call that imports many).
    [[noreturn]] void callFailed(const QString& localError, const QString& message) const;

private:
    Setup m_setup;
    tp::SpreadsheetReader m_sheet;
    QStringList m_headings;
    QHBoxLayout* m_options = nullptr;
};
