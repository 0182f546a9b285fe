#pragma once
// The record dialog of a repair item or a repair point: the code box (proposed on opening and after
// each keep-adding save, locked for a change), the name box, "保存后继续添加" (CheckBox3, remembered in
// SysSetup.ini under the form name, default ticked, hidden for a change), "保存(F5)" and
// "退出(Esc)", Enter moving through the boxes and saving from the last one. A dialog gives its
// table, its messages and its store step.
#include <QDialog>

class QCheckBox;
class QGridLayout;
class QLineEdit;
class QPushButton;

class TRepairMasterDialog : public QDialog {
    Q_OBJECT
public:
    struct Setup {
        QString form, caption, changeCaption;
        QString table, codeColumn;
        QString noCode, noName;
    };
    TRepairMasterDialog(const Setup& setup, QWidget* parent = nullptr);

    // A change of the record with this code: caption, locked code, no keep-adding.
    void setChange(const QString& code);
    bool isChange() const;
    // 保存(F5): true when stored.
    bool save();

    QLineEdit* AdvEdit1 = nullptr; // code
    QLineEdit* AdvEdit2 = nullptr; // name
    QCheckBox* CheckBox3 = nullptr;
    QPushButton* Button1 = nullptr; // 保存(F5)
    QPushButton* Button2 = nullptr; // 退出(Esc)

protected:
    // The rows of the form's own boxes go here (row 0 code, row 1 name are taken).
    QGridLayout* grid() const { return m_grid; }
    // Enter moves along the boxes in this order; Enter in the last one saves.
    void setEnterChain(const QList<QWidget*>& chain);
    virtual bool store() = 0;
    // Empties the boxes after a keep-adding save (the code is proposed anew).
    virtual void resetForNext() = 0;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    Setup m_setup;
    QGridLayout* m_grid = nullptr;
    QList<QWidget*> m_chain;
};
