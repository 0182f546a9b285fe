#pragma once
// The column chooser "设置显示列": a check list of a grid's column titles; "保存" applies it.
#include <QDialog>
#include <functional>

class DBGridEh;
class QListWidget;
class QPushButton;

class TF_SeTtitle : public QDialog {
    Q_OBJECT
public:
    explicit TF_SeTtitle(QWidget* parent = nullptr);

    QListWidget* CheckListBox1 = nullptr; // one checkable item per column, in column order
    QPushButton* BitBtn1 = nullptr;       // "保存"
    QPushButton* BitBtn2 = nullptr;       // "退出"
};

namespace U_Public {

// The column chooser for one grid, guarded by rights item 6.9 "设置表格显示列". rightsGranted makes
// the test (and shows the no-permission notice when it refuses); empty, the session's
// CheckRight(tp::Rights::GridColumns) decides. On "保存" column i is shown exactly when item i is ticked; the layout is
// stored when the form saves its grids.
void SeTtitle(DBGridEh* grid, const std::function<bool()>& rightsGranted = {});

} // namespace U_Public
