#pragma once
// "修改信息": the colour, configuration and cost price of one serial unit, or of every in-stock unit
// of its goods. The caller fills it (fill), shows it modally and, on OK, applies colour(),
// configuration(), price() and allUnits() itself; the dialog writes only the configuration list
// ("编辑内容" … "保存").
#include <QDialog>

class CheckListEdit;
class DecimalEdit;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

class TF_xgxx : public QDialog {
    Q_OBJECT
public:
    explicit TF_xgxx(QWidget* parent = nullptr);

    QLabel* Label_spbm = nullptr;  // goods code
    QLabel* Label_spmc = nullptr;  // goods name
    QLabel* Label_gn = nullptr;    // "主要功能："
    QLineEdit* AdvEdit_ch = nullptr;  // "串号：" (disabled)
    QComboBox* AdvComboBox_ys = nullptr; // "颜色："
    CheckListEdit* CheckListEdit_pz = nullptr; // "配置："
    QToolButton* SpeedButton_pz = nullptr;     // "编辑内容"
    QGroupBox* Panel_pz = nullptr;             // "编辑基本配置"
    QPlainTextEdit* Memo_pz = nullptr;
    QPushButton* Button_pzSave = nullptr; // panel "保存"
    QPushButton* Button_pzExit = nullptr; // panel "退出"
    DecimalEdit* AdvEdit_dj = nullptr;    // "成本单价："
    QCheckBox* CheckBox_all = nullptr;    // "同时修改本商品所有串号"
    QPushButton* Button_save = nullptr;   // "保存(F5)"
    QPushButton* Button_exit = nullptr;   // "退出(Esc)"

    void fill(const QString& pid, const QString& name, const QString& function, const QString& serial, const QString& colour,
              const QString& configuration, double price);
    QString colour() const;
    QString configuration() const;
    double price() const;
    bool allUnits() const;

public slots:
    void editConfigList(); // "编辑内容"
    void saveConfigList(); // the panel's "保存"

protected:
    void keyPressEvent(QKeyEvent* event) override;
};
