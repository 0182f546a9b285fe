#pragma once
// "本单位基本信息": the shop's own name, address, phone numbers, web address and logo (a JPEG picture).
#include <QByteArray>
#include <QDialog>
#include <QImage>

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;

class TF_Company : public QDialog {
    Q_OBJECT
public:
    explicit TF_Company(QWidget* parent = nullptr);

    QLineEdit* AdvEdit1 = nullptr; // "单位名称：" C_Name
    QLineEdit* AdvEdit2 = nullptr; // "单位地址：" C_Address
    QLineEdit* AdvEdit3 = nullptr; // "邮政编码：" C_PostalCode
    QLineEdit* AdvEdit4 = nullptr; // "联系电话：" C_Tel
    QLineEdit* AdvEdit5 = nullptr; // "传真号码：" C_Fax
    QLineEdit* AdvEdit6 = nullptr; // "网    址：" C_Net
    QLabel* Image1 = nullptr;      // the logo frame "企业标识(鼠标右键操作)"
    QMenu* PopupMenu1 = nullptr;
    QAction* N1 = nullptr; // "打开图片"
    QAction* N2 = nullptr; // "删除图片"
    QPushButton* BitBtn1 = nullptr; // "保存(F5)"
    QPushButton* BitBtn2 = nullptr; // "退出(Esc)"

    // The file as the new logo: a JPEG as it is, a bitmap converted to JPEG. False (the frame
    // keeps its picture) when it is neither.
    bool OpenPicture(const QString& fileName);
    void DeletePicture();
    // What the frame holds: a null image when empty.
    QImage picture() const { return m_picture; }
    // The logo bytes "保存" sends.
    QByteArray logoBytes() const;
    void Save();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void Load();
    void showPicture();
    void choosePicture();

    QImage m_picture;
    QByteArray m_jpeg;   // the frame's picture as JPEG bytes
    QByteArray m_stored; // the logo as stored on the server
    bool m_changed = false;
};
