#pragma once
// The word list of units of measure (table P_Unit) that the goods dialog offers in its unit box:
// add, change and delete words. Modal; the opener reads units() when it closes.
#include <QDialog>

class DBGridEh;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QWidget;
namespace tp {
class ClientDataSet;
}

class TF_Unit : public QDialog {
    Q_OBJECT
public:
    explicit TF_Unit(QWidget* parent = nullptr);

    QTabWidget* PageControl1 = nullptr; // 单位信息 (shown), 规格信息, 型号信息
    DBGridEh* DBGridEh1 = nullptr;
    tp::ClientDataSet* CDS_Unit = nullptr;
    QPushButton* Button1 = nullptr; // 添加
    QPushButton* Button2 = nullptr; // 修改
    QPushButton* Button3 = nullptr; // 删除
    QPushButton* Button4 = nullptr; // 退出
    QWidget* Panel1 = nullptr;      // the input panel
    QLabel* Label1 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QPushButton* Button5 = nullptr; // 保存
    QPushButton* Button6 = nullptr; // 取消

    // Every unit of the list, in list order.
    QStringList units() const;

public slots:
    void Add();
    void Change();
    void Remove();
    void SaveInput();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void showInput();
    bool m_changing = false;
};
