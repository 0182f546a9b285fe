#pragma once
// "调拨审核": the waiting transfers into the operator's warehouses. The operator picks one, may
// correct its lines (rights item 4.23), and approves it (posted through Save_KcDb naming it in
// old_id, with the approver's date, handler and the sheet's posting key) or rejects it with a
// reason. A rejection changes only a transfer still waiting; one approved meanwhile is reported
// and stays on the form.
#include "client_shell/documents/DocumentPackets.h"
#include "client_shell/DockForm.h"
#include "client_shell/documents/LineEditor.h"
#include "client_shell/documents/PostingRoad.h"

class DBGridEh;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
namespace tp {
class ClientDataSet;
}

class TF_Kc_ChangeSh : public TDockForm {
    Q_OBJECT
public:
    explicit TF_Kc_ChangeSh(QWidget* parent = nullptr);

    DBGridEh* DBGridEh1 = nullptr;    // the waiting list
    tp::ClientDataSet* CDS_TempSh = nullptr;
    QLabel* Label_Ck1 = nullptr;      // "发货仓库："
    QLabel* Label_Ck2 = nullptr;      // "收货仓库："
    QDateEdit* DateTimePicker_djrq = nullptr;
    QComboBox* AdvComboBox_jbr = nullptr;
    QComboBox* AdvComboBox1 = nullptr; // hidden: the operator's warehouses
    QLineEdit* AdvEdit_bz = nullptr;
    DBGridEh* DBGridEh2 = nullptr;    // the lines
    tp::ClientDataSet* CDS_DB = nullptr;
    tp::ClientDataSet* CDS_DB_DJ = nullptr;
    QPushButton* SpeedButton_edit = nullptr;  // "修改商品"
    QPushButton* SpeedButton_del = nullptr;   // "删除商品"
    QPushButton* SpeedButton_print = nullptr; // "打印单据"
    QPushButton* Button_save = nullptr;       // "保存(F5)"
    QPushButton* Button_exit = nullptr;       // "退出(Esc)"
    QCheckBox* CheckBox2 = nullptr;           // "保存后打印单据"

    QString Temp_ID;
    const QString& postingKey() const { return m_road.key(); }

public slots:
    void Open_TempSh();
    void chooseTransfer();
    bool Save();
    bool SaveDB();
    bool ShNot(const QString& reason);
    void EditLine();
    void DeleteLine();
    void PrintOpen();
    void NextSheet();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void SaveGridLayouts() override;

private:
    tp::doc::StockHeader header() const; // the header boxes as the packets take them
    tp::doc::LineEditor* m_editor = nullptr;
    void typed(const QString& field, const QString& text);
    tp::doc::PostingRoad m_road;
    bool m_opening = true;
};
