#pragma once
// "会员积分管理": the members with their points (tab "积分管理", TabSheet1) and the points history
// (tab "会员积分查询", TabSheet2: manual changes, points earned on sales and points spent). The
// link "会员积分查询" opens it with the member tab hidden for the life of the form.
//
// The change dialogs TF_Integral_Add / TF_Integral_Dec are one class, TF_Integral, over its kind.
// Openers by name (the member centre) prepare it with the properties "M_ID", "M_Name", "M_Consume"
// and "M_Integral" of the member; it reads them when shown.
#include "client_shell/DockForm.h"
#include "client_shell/documents/PostingRoad.h"

class DBGridEh;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QWidget;
namespace tp {
class ClientDataSet;
}

class TF_Integral : public QDialog {
    Q_OBJECT
public:
    enum class Kind { Add, Dec };
    explicit TF_Integral(Kind kind, QWidget* parent = nullptr);

    Kind kind() const { return m_kind; }
    void setMember(const QString& id, const QString& name, double consume, int points);

    QLabel* Label_ID = nullptr;
    QLabel* Label_Name = nullptr;
    QLabel* Label_Consume = nullptr;
    QLabel* Label_Points = nullptr;
    QLabel* Label_Change = nullptr; // "积分增加：" / "积分减少："
    QLineEdit* AdvEdit1 = nullptr;  // the points
    QLineEdit* AdvEdit2 = nullptr;  // "剩余积分：", read-only
    QComboBox* AdvComboBox1 = nullptr; // "积分备注："
    QPushButton* SpeedButton1 = nullptr; // "编辑备注信息"
    QWidget* Panel_Presets = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QPushButton* Btn_PresetSave = nullptr;
    QPushButton* Btn_PresetExit = nullptr;
    QPushButton* Btn_Save = nullptr; // "保存(F5)"
    QPushButton* Btn_Exit = nullptr; // "退出(Esc)"

    void save();
    void savePresets();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QString presetColumn() const;
    void refreshTotal();
    Kind m_kind;
    // one change per opening, its key kept when an answer is lost and 保存 is pressed again
    tp::doc::PostingRoad m_road;
    QString m_id;
    int m_points = 0;
    bool m_filled = false;
};

class TF_Integral_Add : public TF_Integral {
    Q_OBJECT
public:
    explicit TF_Integral_Add(QWidget* parent = nullptr) : TF_Integral(Kind::Add, parent) {}
};

class TF_Integral_Dec : public TF_Integral {
    Q_OBJECT
public:
    explicit TF_Integral_Dec(QWidget* parent = nullptr) : TF_Integral(Kind::Dec, parent) {}
};

class TF_member_hyjf : public TDockForm {
    Q_OBJECT
public:
    explicit TF_member_hyjf(QWidget* parent = nullptr);

    QTabWidget* PageControl1 = nullptr;
    // "积分管理"
    QPushButton* Btn_Add = nullptr;
    QPushButton* Btn_Dec = nullptr;
    QPushButton* Btn_Export1 = nullptr;
    QPushButton* Btn_Print1 = nullptr;
    QPushButton* Btn_Exit1 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QPushButton* Btn_Query1 = nullptr;
    QComboBox* ComboBox_Type = nullptr;
    DBGridEh* DBGridEh1 = nullptr;
    tp::ClientDataSet* CDS_hy = nullptr;
    QMenu* PopupMenu1 = nullptr;
    // "会员积分查询"
    QPushButton* Btn_Export2 = nullptr;
    QPushButton* Btn_Print2 = nullptr;
    QPushButton* Btn_Exit2 = nullptr;
    QDateEdit* DateTimePicker1 = nullptr;
    QDateEdit* DateTimePicker2 = nullptr;
    QPushButton* Btn_Dates = nullptr; // "更多查询"
    QLineEdit* Edit2 = nullptr;
    QPushButton* Btn_Query2 = nullptr;
    DBGridEh* DBGridEh2 = nullptr;
    tp::ClientDataSet* CDS_jf = nullptr;

    void queryMembers();
    void queryHistory();
    void change(TF_Integral::Kind kind); // "积分增加" / "积分减少"
    // The history statement over a period and a search text (blanks only: no filter).
    static QString historySql(const QDate& from, const QDate& to, const QString& search);

protected:
    void SaveGridLayouts() override;

private:
    void exportMembers(bool print);
};
