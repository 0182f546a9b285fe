#pragma once
// "导入商品": counted quantities of a stocktaking sheet from a spreadsheet file. Per data row the
// first sheet line whose goods code (or serial number) equals the key column's cell is counted;
// the result page lists every line updated and every row that failed.
#include "client_shell/SpreadsheetReader.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QToolButton;
namespace tp {
class ClientDataSet;
}

class TF_KcPd_in : public QDialog {
    Q_OBJECT
public:
    // warehouse: the open sheet's warehouse (the box is then fixed to it), or empty.
    TF_KcPd_in(tp::ClientDataSet& sheet, const QString& warehouse, QWidget* parent = nullptr);
    ~TF_KcPd_in() override;

    QStackedWidget* PageControl1 = nullptr;
    QComboBox* AdvComboBox1 = nullptr; // "选择盘点仓库："
    QLineEdit* Edit1 = nullptr;        // "选择导入文件："
    QToolButton* SpeedButton1 = nullptr;
    QLabel* Label_key = nullptr;       // "商品编码对应字段：" / "手机串号对应字段："
    QComboBox* AdvComboBox2 = nullptr; // key column
    QComboBox* AdvComboBox3 = nullptr; // "盘点数量对应字段："
    QRadioButton* RadioButton1 = nullptr; // "导入无串号商品"
    QRadioButton* RadioButton2 = nullptr; // "导入有串号商品"
    QPushButton* Button1 = nullptr;       // "开始导入"
    QPushButton* Button2 = nullptr;       // "退出(Esc)"
    QListWidget* ListBox1 = nullptr;      // the result list
    QLabel* Label_result = nullptr;
    QPushButton* Button3 = nullptr;       // "退出(Esc)" of the result page

    bool OpenFile(const QString& fileName);
    void Button1Click();

private:
    tp::ClientDataSet& m_sheet;
    tp::SpreadsheetReader m_book;
};
