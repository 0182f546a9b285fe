#pragma once
// "操作员授权": an operator's rights in three check trees (back office, terminal, mobile client),
// its default handlers and its largest discount at the till. Opened from the operator list on its
// current row (Authorize).
#include "protocol/Rights.h"

#include <QDialog>

class DecimalEdit;
class QComboBox;
class QMenu;
class QPushButton;
class QTabWidget;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
namespace tp {
class ClientDataSet;
}

class TF_Set_Use_qx : public QDialog {
    Q_OBJECT
public:
    explicit TF_Set_Use_qx(QWidget* parent = nullptr);

    // The operator list's "授权" on the current row of users (refuses admin); true after a save.
    static bool Authorize(tp::ClientDataSet& users, QWidget* parent = nullptr);

    QString UID; // the edited operator's id

    QTabWidget* RzPageControl1 = nullptr;
    QWidget* TabSheet1 = nullptr; // "后台操作权限"
    QWidget* TabSheet2 = nullptr; // "前台操作权限"
    QWidget* TabSheet3 = nullptr; // "手机端权限"
    QTreeWidget* RzCheckTree1 = nullptr; // back office
    QTreeWidget* RzCheckTree2 = nullptr; // terminal
    QTreeWidget* RzCheckTree3 = nullptr; // mobile
    QComboBox* ComboBox1 = nullptr; // terminal handler
    QComboBox* ComboBox2 = nullptr; // mobile handler
    QComboBox* ComboBox3 = nullptr; // back-office handler
    DecimalEdit* AdvEdit1 = nullptr; // largest discount at the till
    QToolButton* BitBtn3 = nullptr;  // "复制权限"
    QMenu* PopupMenu1 = nullptr;     // one entry per other operator, carrying its id
    QPushButton* BitBtn1 = nullptr;  // "保存(F5)"
    QPushButton* BitBtn2 = nullptr;  // "退出(Esc)"

    void setPageShown(int page, bool shown); // 0 back office, 1 terminal, 2 mobile
    bool isPageShown(int page) const;

    // The rights strings of the dataset's current row into the trees: back office and terminal
    // always, mobile only while its page is shown.
    void LoadRights(const tp::ClientDataSet& row);
    // Copies the rights of the operator with that id (nothing changes when the read fails).
    void CopyFrom(const QString& id);
    // The group's string as the tree shows it, one character per item.
    QString GroupString(const QString& column) const;
    void Save();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QTreeWidget* treeOf(tp::Rights::Family f) const;
    QTreeWidgetItem* groupItem(const QString& column) const;
    QString handlerOf(QComboBox* box) const;
    bool m_shown[3] = {true, true, true};
};
