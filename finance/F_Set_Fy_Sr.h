#pragma once
// The expense or income names of one kind ("费用" / "收入", Fy_Sr.zt) and the dialog of one name.
// The record dialogs open the list by name and set its property "zt", which lists the names of the
// kind; for income they also set the caption "收入设置". A name that a money record carries is not
// deleted: the count looks at the name alone, whatever the record's kind.
#include "client_shell/widgets/ListDialog.h"

#include <QDialog>

class QLineEdit;
class QPushButton;

// One name: 保存 posts it through Update_Money_FyZc_Mc; OK once stored.
class TF_Fy_Sr : public QDialog {
    Q_OBJECT
public:
    // kind: the name kind text; oldName and id: the row changed (empty and 0 for a new name)
    TF_Fy_Sr(const QString& kind, const QString& oldName, int id, QWidget* parent = nullptr);

    QLineEdit* AdvEdit2 = nullptr; // name
    QLineEdit* AdvEdit1 = nullptr; // remark
    QPushButton* Button1 = nullptr; // 保存
    QPushButton* Button2 = nullptr; // 退出

    bool save();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString m_kind, m_oldName;
    int m_id = 0;
};

class TF_Set_Fy_Sr : public TListDialog {
    Q_OBJECT
    Q_PROPERTY(QString zt READ zt WRITE setZt)
public:
    explicit TF_Set_Fy_Sr(QWidget* parent = nullptr);

    QString zt() const { return m_zt; }
    // The kind; its names are read at once and the name column takes its title.
    void setZt(const QString& kind);

    void Add();
    void Change();
    void Delete();

    QPushButton* SpeedButton5 = nullptr;  // 添加
    QPushButton* SpeedButton7 = nullptr;  // 修改
    QPushButton* SpeedButton8 = nullptr;  // 删除
    QPushButton* SpeedButton13 = nullptr; // 退出

private:
    bool reload();
    QString m_zt;
};
