#pragma once
// "其它设置": plain buttons that reach the remaining settings windows, mostly by pressing the main
// menu's items or the settings page's buttons (which test their rights).
#include <QDialog>

class QPushButton;

class TF_Set_Other : public QDialog {
    Q_OBJECT
public:
    explicit TF_Set_Other(QWidget* parent = nullptr);
    // Button1 .. Button17 by their names.
    QPushButton* button(int n) const;

private:
    QList<QPushButton*> m_buttons;
};
