#pragma once
// The category picker of the record dialogs: the ">" button beside the category box toggles this
// panel, which holds the dialog's own copy of the category tree (RzTreeView1) and the buttons
// "确定", "取消" and "编辑" (the tree editing of CategoryTreeEditor: add, rename, delete with the
// in-use count, messages "信息提示").
//
// Opening the panel selects the first node, in tree order, whose caption equals the box's text, or
// expands the first node when the box is empty, and focuses the tree. "确定", a double click or
// Enter take the selected node unless it is the top node ("所有类型"): its caption goes into the box,
// picked() tells its code, and the panel closes.
#include "client_shell/CategoryTree.h"

#include <QFrame>
#include <QLineEdit>
#include <QPointer>

class QLineEdit;
class QPushButton;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

class TTypePanel : public QFrame {
    Q_OBJECT
public:
    TTypePanel(QLineEdit* box, CategoryTreeEditor::Kind kind, QWidget* parent);

    QTreeWidget* RzTreeView1 = nullptr;
    QToolButton* toggleButton() const { return m_toggle; } // ">"; placed by the dialog
    QPushButton* okButton() const { return m_ok; }
    QPushButton* cancelButton() const { return m_cancel; }
    QPushButton* editButton() const { return m_edit; }
    CategoryTreeEditor* editor() const { return m_editor; }
    CategoryTreeEditor::Kind kind() const { return m_kind; }

public slots:
    void toggle();
    void open();
    void take();

signals:
    void picked(const QString& code, const QString& caption);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QLineEdit> m_box;
    CategoryTreeEditor::Kind m_kind;
    QToolButton* m_toggle = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_edit = nullptr;
    CategoryTreeEditor* m_editor = nullptr;
};
