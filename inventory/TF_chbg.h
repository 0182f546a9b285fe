#pragma once
// "串号变更": the history of serial-number changes over a period, the dialog that makes one change
// ("增加串号变更", TF_chbg_add) and the deletion of a history row (which does not undo the change).
#include "client_shell/queries/QueryForm.h"

#include <QDialog>

class QLabel;
class QLineEdit;

class TF_chbg : public TQueryForm {
    Q_OBJECT
public:
    explicit TF_chbg(QWidget* parent = nullptr);

    QPushButton* SpeedButton_add = nullptr; // "添加"
    QPushButton* SpeedButton_del = nullptr; // "删除"
    tp::ClientDataSet* CDS_chbg = nullptr;

public slots:
    void addChange();    // "添加"
    void deleteChange(); // "删除"

protected:
    void runQuery(int tab) override;
};

// One change: the old serial number is loaded (Enter), the new one tested (Enter), then the history
// row is written and every movement row of the old number takes the new one. When the replacement
// fails, the history row is deleted again, so the history never names a change that did not happen.
class TF_chbg_add : public QDialog {
    Q_OBJECT
public:
    explicit TF_chbg_add(QWidget* parent = nullptr);

    QLabel* Label_ch = nullptr;   // "串    号："
    QLabel* Label_spbh = nullptr; // "商品编号："
    QLabel* Label_spmc = nullptr; // "商品名称："
    QLabel* Label_ys = nullptr;   // "颜    色："
    QLabel* Label_djbz = nullptr; // "影响单据："
    QLineEdit* AdvEdit_old = nullptr; // "要更换的串号："
    QLineEdit* AdvEdit_new = nullptr; // "更换后的串号："
    QLineEdit* AdvEdit_bz = nullptr;  // "更换备注信息："
    QPushButton* Button_save = nullptr; // "保存(F5)"
    QPushButton* Button_exit = nullptr; // "取消(Esc)"

    // Enter in the old-serial box: loads the number's goods and documents; false when not found.
    bool loadOld();
    // Enter in the new-serial box: true when no movement row carries the number.
    bool testNew();
    // "保存(F5)": the checks, the history row, the replacement; closes with OK on success.
    bool save();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QString m_loaded; // the serial number the captions describe
    QString m_pid, m_ys, m_djbz;
};
