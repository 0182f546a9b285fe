#pragma once
// "库存调拔": moves goods from one of the operator's warehouses to any warehouse. Posted through
// Save_KcDb (with the sheet's posting key; the lines become movement kinds 7 and 8); with approval
// switched on (Setup_Kcdb) the save prompt may keep it as a waiting transfer of kind 78 instead
// (Save_Temp_Dj), which "打开" reopens (the chooser TF_Kc_SelectDb) to change and save again.
#include "client_shell/documents/DocumentPackets.h"
#include "client_shell/DockForm.h"
#include "client_shell/documents/LineEditor.h"
#include "client_shell/documents/PostingRoad.h"

class DBGridEh;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QMenu;
class QPushButton;
namespace tp {
class ClientDataSet;
}

class TF_KC_Change : public TDockForm {
    Q_OBJECT
public:
    explicit TF_KC_Change(QWidget* parent = nullptr);

    QComboBox* AdvComboBox_ck1 = nullptr; // "发货仓库："
    QComboBox* AdvComboBox_ck2 = nullptr; // "收货仓库："
    QDateEdit* DateTimePicker_djrq = nullptr;
    QComboBox* AdvComboBox_jbr = nullptr;
    QLineEdit* AdvEdit_bz = nullptr;
    QLineEdit* AdvEdit_ch = nullptr;     // "串号(F2)："
    QCheckBox* CheckBox2 = nullptr;      // "保存后打印单据"
    QPushButton* SpeedButton_add = nullptr;   // "添加商品"
    QPushButton* SpeedButton_edit = nullptr;  // "修改商品"
    QPushButton* SpeedButton_del = nullptr;   // "删除商品"
    QPushButton* SpeedButton_print = nullptr; // "打印单据"
    QPushButton* Button_save = nullptr;       // "保存(F5)"
    QPushButton* Button_exit = nullptr;       // "退出(Esc)"
    QPushButton* Button_open = nullptr;       // "打开"
    DBGridEh* DBGridEh1 = nullptr;
    QMenu* PopupMenu1 = nullptr;
    tp::ClientDataSet* CDS_DB = nullptr;
    tp::ClientDataSet* CDS_DB_DJ = nullptr;
    tp::ClientDataSet* CDS_DB_DD = nullptr;

    QString Temp_ID; // the waiting transfer the sheet was opened from
    const QString& postingKey() const { return m_road.key(); }

public slots:
    bool Save();
    bool SaveDB();     // posting
    bool SaveTempDb(); // temporary save
    void NextSheet();
    void AddGoods();
    void EditLine();
    void DeleteLine();
    void ScanSerial();
    void OpenTemporary();
    void PrintOpen();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void SaveGridLayouts() override;

private:
    tp::doc::StockHeader header() const; // the header boxes as the packets take them
    tp::doc::LineEditor* m_editor = nullptr;
    void typed(const QString& field, const QString& text);
    void linesChanged();

    tp::doc::PostingRoad m_road;
    bool m_closeConfirmed = false;
    bool m_opening = true;
};
