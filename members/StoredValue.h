#pragma once
// Stored value: the usable members with their stored value and the top-up of one of them
// (TStoredValueList), the top-up history with its receipt reprint (TTopUpQuery), and the docked
// form TF_member_hycz that shows the two as its pages. The member centre shows the history as
// its page "会员交费记录".
#include "client_shell/DockForm.h"
#include "client_shell/queries/QueryForm.h"

#include <functional>

class QAction;
class QComboBox;
class QTabWidget;

// Embedded query windows: "退出" and Esc run close (the host's close).
class TTopUpQuery : public TQueryForm {
    Q_OBJECT
public:
    TTopUpQuery(const QString& formName, const QString& title, QWidget* parent, std::function<void()> close);
    DBGridEh* DBGridEh2 = nullptr;
    QAction* N_Reprint = nullptr; // 补打小票
    // Reprints the receipt of the chosen top-up with the member's stored value now.
    void reprint();
    void saveLayouts() { SaveGridLayouts(); }

protected:
    void runQuery(int tab) override;
    QString printTitle(int) const override { return m_title; }

private:
    QString m_title;
};

class TStoredValueList : public TQueryForm {
    Q_OBJECT
public:
    TStoredValueList(QWidget* parent, std::function<void()> close);
    DBGridEh* DBGridEh1 = nullptr;
    QComboBox* AdvComboBox1 = nullptr; // 会员类型
    QPushButton* SpeedButton_cz = nullptr; // 会员储值
    void topUp();
    void saveLayouts() { SaveGridLayouts(); }

protected:
    void runQuery(int tab) override;
};

class TF_member_hycz : public TDockForm {
    Q_OBJECT
public:
    explicit TF_member_hycz(QWidget* parent = nullptr);
    QTabWidget* PageControl1 = nullptr;
    QWidget* TabSheet1 = nullptr;
    QWidget* TabSheet2 = nullptr;
    TStoredValueList* Members = nullptr;
    TTopUpQuery* TopUps = nullptr;

protected:
    void SaveGridLayouts() override;
};
