#pragma once
// The base of the small modal lists (warehouses, settlement methods, branches, expense names): a
// bar of command buttons, one grid over one dataset and a status line, with function keys bound
// to the commands.
//
//   TF_X::TF_X(QWidget* parent) : TListDialog("F_X", "X设置", "CDS_X", parent)
//   {   DBGridEh1->addColumn(...);
//       BitBtn1 = addCommand("BitBtn1", "添加", Qt::Key_F2, [this] { Add(); });
//       BitBtn4 = addCommand("BitBtn4", "退出", 0, [this] { reject(); });
//       setStatus("  F2-添加 Esc-退出"); }
#include <QDialog>
#include <QHash>
#include <functional>

class DBGridEh;
class QHBoxLayout;
class QLabel;
class QPushButton;
namespace tp {
class ClientDataSet;
}

class TListDialog : public QDialog {
    Q_OBJECT
public:
    TListDialog(const QString& form, const QString& caption, const QString& dataSetName, QWidget* parent = nullptr);

    DBGridEh* DBGridEh1 = nullptr;
    QLabel* StatusBar1 = nullptr;
    tp::ClientDataSet* dataSet() const { return m_ds; }

protected:
    // A button on the bar (never taking the focus from the grid); key, unless 0, runs the same.
    QPushButton* addCommand(const char* name, const QString& text, int key, const std::function<void()>& action);
    // Another control on the bar, after the buttons so far.
    void addToBar(QWidget* w);
    void setStatus(const QString& text);
    void keyPressEvent(QKeyEvent* event) override;

private:
    tp::ClientDataSet* m_ds = nullptr;
    QHBoxLayout* m_bar = nullptr;
    QHash<int, std::function<void()>> m_keys;
};
