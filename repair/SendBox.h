#pragma once
// The group "返厂(维修点)登记" of the single and the batch sending: the repair point (its contact
// details shown as read from Wxd when chosen, or as typed for a point added with the small
// button), the date, the handler and the remark; the checks and the seven send columns.
#include "RepairOrder.h"

#include <QGroupBox>

#include <functional>

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;

class TSendBox : public QGroupBox {
    Q_OBJECT
public:
    explicit TSendBox(QWidget* parent = nullptr);

    // The stored sending of the list's row (a change).
    void showStored(const std::function<QString(const char* column)>& row);
    // False, with the message and the focus on the box, when no repair point or no handler is chosen.
    bool check();
    QList<repair::Column> columns() const;
    // The sending's columns cleared, as the cancel writes them.
    static QList<repair::Column> clearedColumns();

    QComboBox* AdvComboBox_wxd = nullptr;
    QPushButton* SpeedButton_AddWxd = nullptr; // 添加维修点
    QLineEdit* AdvEdit_lxr = nullptr;
    QLineEdit* AdvEdit_lxdh = nullptr;
    QLineEdit* AdvEdit_lxdz = nullptr;
    QDateEdit* DateTimePicker_fcrq = nullptr;
    QComboBox* AdvComboBox_fcjbr = nullptr;
    QLineEdit* AdvEdit_fcbz = nullptr;

public slots:
    void AddPoint();

private:
    void pointChosen();
};
