#pragma once
// "设计小票样式": the text receipt's style in SysSetup.ini [PrintStyle]. Every control of the main
// group with a Tag above 0 is kept under its object name (check boxes as flags, memos with CR LF as
// the character 01, integer boxes as integers, lists as their index, texts as text); the printer
// and the width are kept apart. Preview lays out a sample receipt; the test page prints it.
#include <QDialog>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace pos {

class TF_PrintStyle : public QDialog {
    Q_OBJECT
public:
    explicit TF_PrintStyle(QWidget* parent = nullptr);

    void LoadPosXp();
    void SaveXpSet();
    // Every position 1..k among the k ticked columns; false after the message naming the first gap.
    bool CheckOrder();
    void preview();     // "预览"
    void printTest();   // "打印测试页"
    void save();        // "保存"
    // The picture choice for a picture box (1 header, 2 footer) with the chosen file.
    void choosePicture(int which, const QString& file);

    // A tagged control of the main group by its key.
    QWidget* control(const QString& key) const;

    QComboBox* AdvComboBox_Print = nullptr;
    QComboBox* Pos_PrintWidth = nullptr;
    QGroupBox* GroupBox_main = nullptr;
    QPlainTextEdit* Memo_Preview = nullptr;
    QLineEdit *AdvEdit_kttp = nullptr, *AdvEdit_ewm = nullptr;
    QPushButton *Button_kttp = nullptr, *Button_ewm = nullptr;
    QCheckBox *CheckBox_Pos_kttb = nullptr, *CheckBox_Pos_ewm = nullptr;
    QPushButton *Button_preview = nullptr, *Button_test = nullptr, *Button_save = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void pictureSwitches();
};

} // namespace pos
