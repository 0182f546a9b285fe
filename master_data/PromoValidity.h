#pragma once
// When a special price holds: always, in a date range, or on chosen weekdays. The three options
// with their pages, shared by the single and the batch promotional-price dialogs; the owner of the
// kind codes (packets send the stored kind plus one) and of the weekday mask (Sunday first).
#include <QWidget>
#include <functional>

class QCheckBox;
class QDateEdit;
class QRadioButton;
class QStackedWidget;
class TServerMethods1Client;

class TPromoValidity : public QWidget {
    Q_OBJECT
public:
    explicit TPromoValidity(QWidget* parent = nullptr);

    QRadioButton* RadioButton1 = nullptr; // 无特价期限
    QRadioButton* RadioButton2 = nullptr; // 该商品按日期限特价
    QRadioButton* RadioButton3 = nullptr; // 该商品按指定星期特价
    QStackedWidget* Notebook1 = nullptr;  // pages "1", "2", "3"
    QDateEdit* DateTimePicker1 = nullptr; // from
    QDateEdit* DateTimePicker2 = nullptr; // to
    QCheckBox* CBox[7] = {};              // CBox1 (星期日) .. CBox7 (星期六)

    // The kind as a packet carries it: 1 always, 2 date range, 3 weekdays.
    int packetKind() const;
    // Shows the kind of a stored row: 0 always, 1 date range, 2 weekdays (anything else: always).
    void showStoredKind(int stored);
    // Seven '0'/'1', position 1 = Sunday.
    QString mask() const;
    // Ticks the boxes of a mask; an empty mask leaves them as they are.
    void setMask(const QString& mask);
    QString firstDay() const; // "yyyy-MM-dd"
    QString lastDay() const;
    // Empty when the chosen option can be saved; else the refusal, with the focus put where it belongs.
    QString refusal(bool checkMask);
};

// A save of promotional prices: the standard call, its failures shown in a box captioned "保存失败".
bool SavePromotion(const std::function<int(TServerMethods1Client&)>& call);
