#pragma once
// The base of the customer and supplier pickers: the read-only type tree, the grid of active
// parties, the search box and the keys F2 to F6 and Esc, and adding or changing a party through its
// record dialog, opened by name through the form registry (the buttons are disabled while that
// dialog is not registered).
//
// Opening protocol: create; Query(); exec(); on OK read the current row of the dataset; free.
#include <QDialog>

class DBGridEh;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
namespace tp {
class ClientDataSet;
}

class TPartyPicker : public QDialog {
    Q_OBJECT
public:
    QString SQL_Str;  // the base query
    QString SelectID; // the type filter: empty, or quoted codes joined by commas

    QTreeWidget* RzTreeView1 = nullptr;
    DBGridEh* DBGridEh1 = nullptr;
    QLineEdit* Edit1 = nullptr;          // the search box
    QPushButton* SpeedButton1 = nullptr; // "查询"
    QPushButton* SpeedButton2 = nullptr; // "选中"
    QPushButton* SpeedButton3 = nullptr; // "新增"
    QPushButton* SpeedButton4 = nullptr; // "修改"
    QPushButton* SpeedButton5 = nullptr; // "退出"
    QLabel* StatusBar1 = nullptr;

    tp::ClientDataSet* dataSet() const { return m_ds; }

public slots:
    void Query();
    void Choose(); // ends with OK when the list has rows
    void Add();
    void Change();

protected:
    struct Names {
        QString form;        // objectName, e.g. "F_SelectKh"
        QString caption;     // "选择客户"
        QString dataSet;     // "CDS_Kh"
        QString dialog;      // the record dialog's registered name
        QString codeField;   // "C_ID"
        QString searchLabel; // "客户编号或名称："
        QString searchHint;
        QString status;
        // the tool bar's buttons by caption, left to right; empty: 查询 选中 新增 修改 退出
        QStringList buttonOrder = {};
    };
    TPartyPicker(const Names& names, QTreeWidget* sourceTree, QWidget* parent);

    // The filters after the base query (text, type, and any of the picker's own).
    virtual QString filters() const = 0;
    // Fills the record dialog from the current row for a change.
    virtual void fillDialog(QWidget* dlg) = 0;

    // Sets a control of the dialog by name: texts of edits and labels, check boxes, combo boxes
    // (by text; -1 when the text is not among the items).
    static void setText(QWidget* dlg, const char* name, const QString& text);
    static void setChecked(QWidget* dlg, const char* name, bool on);
    static void selectText(QWidget* dlg, const char* name, const QString& text);
    static void selectIndex(QWidget* dlg, const char* name, int index);
    static void setEnabled(QWidget* dlg, const char* name, bool on);
    static void hide(QWidget* dlg, const char* name);
    // Like filter on the given columns (a LIKE for each, joined by or), or "" for a blank text.
    QString textFilter(const QStringList& columns) const;
    QString typeFilter(const QString& column) const;

    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool runDialog(bool change, QString& code);
    void relocate(const QString& code);
    void searchEnter();

    Names m_names;
    tp::ClientDataSet* m_ds = nullptr;
};
