#pragma once
// The start-up splash: a picture and a caption; its one-shot timer runs the start-up steps.
#include <QDialog>

class QLabel;
class QTimer;

class TF_Welcome : public QDialog {
    Q_OBJECT
public:
    explicit TF_Welcome(QWidget* parent = nullptr);

    QLabel* Image1 = nullptr;
    QLabel* Image2 = nullptr;
    QLabel* Label1 = nullptr; // the progress caption
    QTimer* Timer1 = nullptr;

    // The steps, in order; ends by closing the splash.
    void Timer1Timer();

    // The delays of the start-up (tests shorten them): the splash timer and the wait after starting
    // the local server program.
    static int SplashDelayMs; // 1000
    static int ServerWaitMs;  // 1500
    static int ServerStartLimitMs; // 15000: how long a server started by the client may take to answer

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void setCaption(const QString& text, bool repaint);
};
