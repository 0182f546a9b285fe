#pragma once
// The list of repair items or repair points: a query window without dates over one table, with
// "添加", "修改", "删除" on the toolbar and in the grid menu; after a dialog it queries again and goes to
// the record (the last row after an add). A delete asks first (default No) and keeps the grid row
// when the statement fails.
#include "client_shell/queries/QueryForm.h"
#include "protocol/Statements.h"

class TRepairMasterDialog;

class TRepairMasterList : public TQueryForm {
    Q_OBJECT
public:
    struct Names {
        QString table, codeColumn;
        QString deleteQuestion;
        const tp::Statements::Statement* remove; // the delete, by the code
    };
    TRepairMasterList(const Setup& setup, const Names& names, QWidget* parent = nullptr);

    QPushButton* SpeedButton_Add = nullptr;
    QPushButton* SpeedButton_Edit = nullptr;
    QPushButton* SpeedButton_Delete = nullptr;
    tp::ClientDataSet* CDS_List = nullptr;
    DBGridEh* DBGridEh1 = nullptr;

    bool hasRow() const;
    QString code() const;

public slots:
    void Add();
    void Modify();
    void Remove();

protected:
    virtual TRepairMasterDialog* makeDialog() = 0;
    // Fills the change dialog from the current row.
    virtual void fillChange(TRepairMasterDialog* d) = 0;

private:
    Names m_names;
};
