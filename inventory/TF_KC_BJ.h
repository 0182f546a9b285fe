#pragma once
// "库存报警": goods whose total stock (every Stock row, all branches) lies above their upper or below
// their lower limit; the limits are changed through TF_KC_BJSL, and "生成单据" makes a temporary
// purchase receipt of the shortfalls and a temporary purchase return of the excesses (kinds 2 and
// 3, "报警生成单据"), which the receipt and return windows open from the register. A document
// without lines is not sent.
#include "client_shell/DockForm.h"

class DBGridEh;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
namespace tp {
class ClientDataSet;
}

class TF_KC_BJ : public TDockForm {
    Q_OBJECT
public:
    explicit TF_KC_BJ(QWidget* parent = nullptr);

    QPushButton* SpeedButton1 = nullptr; // "导出"
    QPushButton* SpeedButton2 = nullptr; // "打印"
    QPushButton* SpeedButton3 = nullptr; // "生成单据"
    QPushButton* SpeedButton4 = nullptr; // "修改数量"
    QPushButton* SpeedButton5 = nullptr; // "退出"
    QLineEdit* AdvEdit1 = nullptr;       // "商品编码或名称："
    QComboBox* AdvComboBox1 = nullptr;   // "报警类型："
    QPushButton* BitBtn1 = nullptr;      // "查询"
    DBGridEh* DBGridEh1 = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QLabel* StatusBar1 = nullptr;
    tp::ClientDataSet* CDS_BJ = nullptr;
    tp::ClientDataSet* CDS_Lines = nullptr;
    tp::ClientDataSet* CDS_Head = nullptr;

public slots:
    void Query();
    void changeLimit();
    bool generate();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void SaveGridLayouts() override;

private:
    // The document of one alarm kind ("超出下限": receipt kind 2, "超出上限": return kind 3); true
    // when it was saved or had no lines.
    bool saveDocument(int zt, const QString& kind);
};

// "修改库存上限" / "修改库存下限": a new whole-number limit of one goods.
class TF_KC_BJSL : public QDialog {
    Q_OBJECT
public:
    TF_KC_BJSL(const QString& pid, const QString& name, double stock, bool upper, int limit, QWidget* parent = nullptr);

    QLabel* Label_name = nullptr;
    QLabel* Label_sl = nullptr;
    QLabel* Label_limit = nullptr;
    QLineEdit* AdvEdit1 = nullptr; // the new limit
    QPushButton* Button1 = nullptr; // "确定"
    QPushButton* Button2 = nullptr; // "退出"

public slots:
    void confirm();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString m_pid;
    bool m_upper;
};

// "生成相应的单据": the confirmation before the documents are generated.
class TF_KC_BJDJ : public QDialog {
    Q_OBJECT
public:
    explicit TF_KC_BJDJ(QWidget* parent = nullptr);
    QPushButton* Button1 = nullptr; // "确定"
    QPushButton* Button2 = nullptr; // "退出"
};
