#pragma once
// Opening stock: the window of stock goods with their stock in one warehouse ("商品期初建账") and
// the entry of one goods' opening quantity, cost and serial numbers ("期初库存录入"), stored by
// Spxx_Qcjz while the goods has no other movement in that warehouse.
#include <QDialog>

class CheckListEdit;
class DBGridEh;
class DecimalEdit;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
namespace tp {
class ClientDataSet;
}

class TF_PartBeginAdd : public QDialog {
    Q_OBJECT
public:
    // The goods (code, name, unit) and the warehouse the entry is for.
    TF_PartBeginAdd(const QString& code, const QString& name, const QString& unit, const QString& warehouse, QWidget* parent = nullptr);

    QLabel* Label_ID = nullptr;          // 商品编号：
    QLabel* Label_Name = nullptr;        // 商品名称：
    DecimalEdit* AdvEdit1 = nullptr;     // 期初数量： (3 decimals)
    DecimalEdit* AdvEdit2 = nullptr;     // 成本价格：
    DecimalEdit* AdvEdit3 = nullptr;     // 库存总值： (read-only)
    QCheckBox* CheckBox1 = nullptr;      // 输入串号
    QGroupBox* GroupBox_Ch = nullptr;    // the serial entry
    QLineEdit* Edit_Ch = nullptr;        // 串号：
    QPushButton* Button_Add = nullptr;   // 添加
    QCheckBox* CheckBox2 = nullptr;      // 锁定下列内容
    DecimalEdit* AdvEdit_Cb = nullptr;   // 成本：
    QComboBox* ComboBox_Ys = nullptr;    // 颜色：
    CheckListEdit* CheckList_Pz = nullptr; // 配置：
    DBGridEh* DBGridEh1 = nullptr;       // the units entered
    tp::ClientDataSet* CDS_Ch = nullptr; // ch, dj, ys, pz
    QMenu* PopupMenu1 = nullptr;         // 删除, 删除所有
    QPushButton* BitBtn1 = nullptr;      // 保存
    QPushButton* BitBtn2 = nullptr;      // 退出(Esc)

    // Fills the grid with units read from the opening rows (ch, ys, pz, dj) and switches serial
    // entry on.
    void loadUnits(tp::ClientDataSet& units);

public slots:
    void AddUnit();
    void DeleteUnit();
    void DeleteAllUnits();
    void Save();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void serialEntry(bool on);
    void lock(bool on);
    void countUnits();
    void updateTotal();

    QString m_code, m_unit, m_warehouse;
};

class TF_PartBegin : public QDialog {
    Q_OBJECT
public:
    explicit TF_PartBegin(QWidget* parent = nullptr);
    ~TF_PartBegin() override;

    QLineEdit* Edit1 = nullptr;          // 请输入商品编码或名称：
    QComboBox* ComboBox1 = nullptr;      // 选择建账仓库：
    QPushButton* SpeedButton1 = nullptr; // 查询
    QPushButton* SpeedButton2 = nullptr; // 期初建账 (F2)
    QPushButton* SpeedButton3 = nullptr; // 导出 (F3)
    QPushButton* SpeedButton4 = nullptr; // 打印 (F4)
    QPushButton* SpeedButton5 = nullptr; // 退出 (Esc)
    DBGridEh* DBGridEh1 = nullptr;
    tp::ClientDataSet* CDS_Begin = nullptr;
    QLabel* StatusBar1 = nullptr;

    QString queryText() const;

public slots:
    void Query();
    void Enter();
    void Export();
    void Print();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void done(int result) override;
};
