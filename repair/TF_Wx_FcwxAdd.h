#pragma once
// "返厂(维修点)登记": sends one registered order of the repair point route to a repair point, or
// changes its sending; the move to 1 is checked, and the dialog closes only when it holds.
#include "RepairOrder.h"

#include <QDialog>
#include <functional>

class QPushButton;
class TOrderPanels;
class TSendBox;

class TF_Wx_FcwxAdd : public QDialog {
    Q_OBJECT
public:
    using Row = std::function<QString(const char* column)>;
    explicit TF_Wx_FcwxAdd(QWidget* parent = nullptr);

    void fill(const Row& row, const repair::Shown& order, bool change);

public slots:
    bool save();

public:
    TOrderPanels* Panels = nullptr;
    TSendBox* Send = nullptr;
    QPushButton* Button1 = nullptr; // 确定返厂
    QPushButton* Button2 = nullptr; // 退出(Esc)

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    repair::Shown m_order;
};
