#pragma once
// The base of the master-data record dialogs (goods, customers, suppliers, warehouses, ...): one
// modal dialog that adds or changes one record through its update method.
//
// What the base does:
//   - the mode: the dialog changes a record exactly when its code box is disabled (the opener
//     disables it when it fills the dialog from a row); otherwise it adds;
//   - the proposed code, fetched on creation (finishSetup) and after every keep-adding save, when
//     the dialog gave a proposal call;
//   - "保存后继续添加" (CheckBox3), read from SysSetup.ini under the dialog's objectName (default
//     ticked) and written whenever it is clicked; an opener that wants one record back hides it;
//   - keys: Enter moves along the chain the dialog set, F5 saves, Esc cancels;
//   - the checks: check() shows its message (caption "系统信息") and focuses the box concerned;
//   - saving: checkInputs(), then store() under a busy cursor; on success a change or an add without
//     keep-adding ends with OK, an add with keep-adding calls resetForNext(), fetches a new code
//     and focuses the code box;
//   - the type panel (addTypePanel): the category box with its ">" button; the chosen node's code
//     is LbID; on closing, the dialog's tree replaces the main window's cached tree of its kind.
//
// How a dialog uses it:
//   TF_X::TF_X(QWidget* parent) : TRecordDialog(QStringLiteral("F_X"), parent)
//   {
//       AdvEdit1 = ...;                                   // build the controls
//       setCodeBox(AdvEdit1);
//       addTypePanel(AdvEditBtn1, CategoryTreeEditor::Kind::Customer);
//       setEnterChain({AdvEdit1, AdvEdit2, ..., saveButton});
//       setCodeProposal([](TServerMethods1Client& s, QString& code) {
//           return U_Public::Send(s, &TServerMethods1Client::Get_AutoKhid, code); });
//       finishSetup();                                     // keep-adding box, proposed code
//   }
//   bool TF_X::checkInputs() { return check(!AdvEdit1->text().trimmed().isEmpty(), AdvEdit1, "…") && ...; }
//   bool TF_X::store(int zt) { build the packet; return U_Public::ServerCall("服务器返回提示！", ...); }
//   void TF_X::resetForNext() { empty what the next record does not share }
//
// Openers (pickers and lists) reach the dialog by object names and properties: the code box
// AdvEdit1, the category box AdvEditBtn1, CheckBox3, the first QTreeWidget (the type tree), and
// the properties Tag and LbID (dialogs add their own, such as Kh_name).
#include "client_shell/CategoryTree.h"

#include <QDialog>
#include <QLineEdit>
#include <QHash>
#include <QSet>
#include <QPointer>
#include <functional>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QToolButton;
class QTreeWidget;
class TServerMethods1Client;
class TTypePanel;

class TRecordDialog : public QDialog {
    Q_OBJECT
    Q_PROPERTY(int Tag READ tag WRITE setTag)
    Q_PROPERTY(QString LbID READ lbID WRITE setLbID)
public:
    using CodeProposal = std::function<int(TServerMethods1Client& server, QString& code)>;

    // name: the form's objectName, also its section in SysSetup.ini.
    explicit TRecordDialog(const QString& name, QWidget* parent = nullptr);

    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }
    QString lbID() const { return m_lbID; }
    void setLbID(const QString& code) { m_lbID = code; }

    // True while the code box is disabled: the dialog changes the record it was filled with.
    bool isEditMode() const;
    // "保存后继续添加"; placed by the dialog in its layout.
    QCheckBox* CheckBox3 = nullptr;
    // The code of the last record this showing stored (empty: none); a keep-adding showing ends
    // with Cancel although it stored records.
    QString lastStoredCode() const { return m_lastStored; }
    TTypePanel* typePanel() const { return m_typePanel; }
    // The type tree (RzTreeView1 of the type panel); null without a panel.
    QTreeWidget* typeTree() const;

public slots:
    // "保存(F5)".
    void Save();
    // Asks the server for a proposed code into the code box; a failure leaves the box empty.
    void fetchProposedCode();

protected:
    void setCodeBox(QLineEdit* box) { m_code = box; }
    QLineEdit* codeBox() const { return m_code; }
    void setCodeProposal(CodeProposal proposal) { m_proposal = std::move(proposal); }
    // Enter in each widget moves the focus to the next one; Enter on a push button clicks it.
    void setEnterChain(const QList<QWidget*>& chain);
    void setEnterNext(QWidget* from, QWidget* to);
    // Enter in that box saves, like F5.
    void setEnterSaves(QWidget* from);
    // The category box and its ">" button (made here, right of the box, in the box's layout slot
    // when the dialog puts the returned button there); the panel is placed by the dialog.
    TTypePanel* addTypePanel(QLineEdit* box, CategoryTreeEditor::Kind kind);
    // Reads CheckBox3 from the settings and fetches the proposed code; the last step of creation.
    void finishSetup();

    // Passes when ok; otherwise shows message (caption "系统信息"), focuses the box and fails.
    bool check(bool ok, QWidget* focus, const QString& message);

    // The checks in their order; false stops the save with nothing sent.
    virtual bool checkInputs() = 0;
    // Sends the record (zt 0 adds, 1 changes); true when the server answered 0.
    virtual bool store(int zt) = 0;
    // Clears the dialog for the next record after a keep-adding save.
    virtual void resetForNext() {}

    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void done(int result) override;

private:
    void enterFrom(QObject* watched);

    QPointer<QLineEdit> m_code;
    CodeProposal m_proposal;
    QHash<QObject*, QPointer<QWidget>> m_next;
    QSet<QObject*> m_saveOnEnter;
    TTypePanel* m_typePanel = nullptr;
    int m_tag = 0;
    QString m_lbID;
    QString m_lastStored;
};
