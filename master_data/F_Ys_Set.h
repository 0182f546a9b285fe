#pragma once
// The pick-list editor: one of the five word lists of Sys_Setup (colours, configurations,
// functions, fault descriptions, repair measures) in a memo, one entry per line. The opener sets
// Tag (1 to 5), the caption and the texts of Label5 and Label6 before showing it.
#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QPushButton;

class TF_Ys_Set : public QDialog {
    Q_OBJECT
    Q_PROPERTY(int Tag READ tag WRITE setTag)
public:
    explicit TF_Ys_Set(QWidget* parent = nullptr);

    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }
    // The Sys_Setup column of a Tag; empty for any other value.
    static QString columnOf(int tag);

    QLabel* Label5 = nullptr; // heading
    QLabel* Label6 = nullptr; // hint
    QPlainTextEdit* Memo1 = nullptr;
    QPushButton* BitBtn1 = nullptr; // "保存"
    QPushButton* BitBtn2 = nullptr; // "退出"

    void Load();
    void Save();

protected:
    void showEvent(QShowEvent* event) override;

private:
    int m_tag = 0;
    bool m_loaded = false;
};
