#pragma once
// "添加维修登记" / "修改维修登记": the intake of a device. The customer is typed or chosen (customers,
// members); Enter in the serial box looks the unit up among the sold units (device data, owner by
// the document's prefix, warranty by the goods' months); the warranty presets the route. Saving
// sends the intake packet to Update_Wxjldj, which answers the order number; the intake receipt
// prints after a save when asked, or is previewed from the boxes.
#include "RepairReceipt.h"

#include "protocol/DataPacket.h"

#include <QDateTime>
#include <QDialog>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QToolButton;
namespace tp {
class ClientDataSet;
}

class TF_Wxdj_Add : public QDialog {
    Q_OBJECT
public:
    explicit TF_Wxdj_Add(QWidget* parent = nullptr);

    // In warranty while today (at 00:00) is before the sale plus bxq calendar months (a day past
    // the end of the target month becomes its last day).
    static bool inWarranty(const QDateTime& sold, int bxq, const QDate& today);

    // Modify mode: the caption, the order number and every box from the order's values.
    void setOrder(const repair::IntakeValues& v);
    QString orderId() const { return m_id; }

    // 保存: true when stored (the dialog then ends with OK).
    bool save();
    void preview();
    // Enter in the serial box, or the first unit of a chosen customer or member.
    void lookUpSerial();
    void chooseCustomer();
    void chooseMember();
    void editFaults();
    // Ticks the warranty button (0 在保, 1 过保, 2 其它) and presets the routes.
    void setWarranty(int bxzt);

    repair::IntakeValues values() const;

    QLineEdit* AdvEdit_Khmc = nullptr;
    QLineEdit* AdvEdit_Lxr = nullptr;
    QLineEdit* AdvEdit_Lxdh = nullptr;
    QLineEdit* AdvEdit_Lxdz = nullptr;
    QToolButton* SpeedButton_Kh = nullptr; // 查找客户或会员
    QMenu* PopupMenu_Kh = nullptr;
    QComboBox* AdvComboBox_ch = nullptr;
    QComboBox* AdvComboBox_ys = nullptr;
    QDateEdit* DateTimePicker_Xsrq = nullptr;
    QRadioButton* RadioButton_Bx[3] = {}; // 在保, 过保, 其它
    QLineEdit* AdvEdit_Spmc = nullptr;
    QLineEdit* AdvEdit_Pz = nullptr;
    QLineEdit* AdvEdit_Spbz = nullptr;
    QDateEdit* DateTimePicker_Djrq = nullptr;
    QRadioButton* RadioButton_Wx[3] = {}; // the three routes
    QComboBox* AdvComboBox_jbr = nullptr;
    QComboBox* AdvComboBox_gzsm = nullptr;
    QToolButton* SpeedButton_gzsm = nullptr; // 编辑故障说明
    QLineEdit* AdvEdit_Wxbz = nullptr;
    QPushButton* Button1 = nullptr; // 保存
    QPushButton* Button2 = nullptr; // 退出(Esc)
    QPushButton* Button3 = nullptr; // 打印预览
    QCheckBox* CheckBox2 = nullptr; // 保存后打印维修登记单据

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    void loadLists();
    void clearParty();
    void offerUnits(const QString& prefix, const QString& partyId);
    void fillFromUnit(tp::ClientDataSet& unit);
    tp::OleVariant packet() const;

    QString m_id;
};
