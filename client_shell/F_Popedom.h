#pragma once
// The no-permission notice, shown modally when a guarded command is refused.
#include <QDialog>

class QLabel;
class QPushButton;

class TF_Popedom : public QDialog {
    Q_OBJECT
public:
    explicit TF_Popedom(QWidget* parent = nullptr);

    QLabel* Image1 = nullptr;
    QLabel* Label1 = nullptr;
    QPushButton* Button1 = nullptr;
};
