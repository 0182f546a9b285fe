#pragma once
// The festival greeting: which of the twelve festivals is today, and the greeting window.
#include <QDate>
#include <QPointer>
#include <QWidget>
#include <array>

class QLabel;

namespace U_Public {

// The greeting entry (1..12) of the date, 0 when no festival falls on it. Entries 1, 6, 9, 11 and 12
// are lunar dates, the others solar; when two match, the higher entry wins.
int FestivalEntry(const QDate& date);

} // namespace U_Public

class TF_Image_res : public QWidget {
    Q_OBJECT
public:
    explicit TF_Image_res(QWidget* parent = nullptr);

    // Makes picture n (1..12) the one shown.
    void showPicture(int n);
    int shownPicture() const; // 0 when none

    std::array<QLabel*, 12> I{}; // I1..I12
    QLabel* Label1 = nullptr;    // the hot spot near the top right corner

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;

private:
    // the window and control the operator was typing in when the greeting came up
    QPointer<QWidget> m_returnTo;
    QPointer<QWidget> m_returnFocus;
};
