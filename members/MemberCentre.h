#pragma once
// The member centre TF_Member: the member list with every member command (acting on the list
// whatever page is shown), and pages showing the top-up records, the member types with the bonus
// tiers and the card settings of this module, and the points records and points scheme that the
// points forms register (a page stays disabled while its form is not registered).
#include "client_shell/DockForm.h"
#include "server_access/ClientDataSet.h"

class DBGridEh;
class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTabWidget;
class TBonusTierList;
class TF_ic;
class TMemberTypeList;
class TTopUpQuery;

class TF_Member : public TDockForm {
    Q_OBJECT
public:
    explicit TF_Member(QWidget* parent = nullptr);

    QTabWidget* PageControl1 = nullptr;
    // page 0
    QLineEdit* AdvEdit1 = nullptr;     // 会员编号或姓名
    QPushButton* Button_cx = nullptr;  // 查询
    QComboBox* AdvComboBox1 = nullptr; // 会员类型
    QCheckBox* CheckBox1 = nullptr;    // 显示禁用会员
    QComboBox* AdvComboBox2 = nullptr; // 所属分店
    QStringList FD_id;
    DBGridEh* DBGridEh1 = nullptr;
    tp::ClientDataSet CDS_Hy{QStringLiteral("CDS_Hy")};
    QMenu* PopupMenu1 = nullptr;
    QAction *N_Add = nullptr, *N_Change = nullptr, *N_Delete = nullptr, *N_TopUp = nullptr, *N_Export = nullptr,
            *N_Import = nullptr, *N_Print = nullptr, *N_Card = nullptr, *N_PointsAdd = nullptr, *N_PointsDec = nullptr,
            *N_Columns = nullptr, *N_Exit = nullptr;
    QLabel* StatusBar1 = nullptr;
    // the other pages
    TTopUpQuery* TopUps = nullptr;     // page 1
    QWidget* PointsRecords = nullptr;  // page 2, the points forms' own
    TMemberTypeList* Types = nullptr;  // page 3 left
    QPushButton *Button_TypeAdd = nullptr, *Button_TypeChange = nullptr, *Button_TypeDelete = nullptr;
    TBonusTierList* Tiers = nullptr;   // page 3 right
    QWidget* PointsScheme = nullptr;   // page 4, the points forms' own
    TF_ic* Cards = nullptr;            // page 5

    void Query();
    void addMember();
    void changeMember();
    void deleteMembers();
    void topUp();
    void exportList();
    void importMembers();
    void printList();
    void changeCard();
    void changePoints(const QString& dialogName);
    void readCard();

    // The record numbers of the selected rows, in selection order.
    QList<int> selectedRecNos() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void SaveGridLayouts() override;

private:
    void buildMemberPage(QWidget* page);
    void buildTypePage(QWidget* page);
    QWidget* hostRegistered(QWidget* page, const QString& name, int index);
    bool currentMember() const;
    QString currentId() const;
    void locate(const QString& id);
    void removeType(const QString& name);
};
