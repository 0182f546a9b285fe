#pragma once
// "查询临时保存单": the temporary documents of purchase receipts, purchase returns, sales and sales
// returns with their lines; deleting one, and taking one up again.
//
// zt chooses what is listed and how a document is taken up: 2, 3, 4 or 5 one kind, as the modal
// chooser of a document form ("过账" closes with OK and leaves the row current in CDS_Ddcx:
// Provide_id, Date_Time, W_Name, Personnel_Name, Settlement, dj_bz, id); 6 the purchase side, 7 the
// sales side, docked: "过账" opens the document in its form (by name through the form registry),
// fills it as the form's entry sequence asks and queries again when the form saved it.
#include "client_shell/queries/QueryForm.h"

class QCheckBox;

class TF_Temp_dj : public TQueryForm {
    Q_OBJECT
    Q_PROPERTY(int zt READ zt WRITE setZt)
public:
    explicit TF_Temp_dj(QWidget* parent = nullptr);

    int zt() const { return m_zt; }
    void setZt(int zt) { m_zt = zt; }

    QCheckBox* CheckBox1 = nullptr;           // "显示已过账单据"
    QPushButton* SpeedButton_Post = nullptr;   // "过账"
    QPushButton* SpeedButton_Delete = nullptr; // "删除"
    tp::ClientDataSet* CDS_Ddcx = nullptr;
    tp::ClientDataSet* CDS_Ddcx_mx = nullptr;

    // The document form of a kind (2 to 5), by its registered name; empty for any other kind.
    static QString formOfKind(int kind);

public slots:
    void showLines();
    void deleteDocument();
    void takeUp(); // "过账"

protected:
    void runQuery(int tab) override;

private:
    bool purchaseSide() const { return m_zt == 2 || m_zt == 3 || m_zt == 6; }
    // Opens the current document in its form; true when the form saved it.
    bool openInForm();

    int m_zt = 7;
};
