#pragma once
// Held sales: holding the window's sale (on the server as a temporary document of kind 41, or in the
// local file under "T-" + the time) and the recall list "取单".
#include "server_access/ClientDataSet.h"
#include <QDateTime>
#include <QDialog>

class QComboBox;
class QDateTimeEdit;
class QLineEdit;
class DBGridEh;

namespace pos {

class TForm1;

// The held-sale header of Save_Temp_Dj.
tp::DataPacket heldSaleHeader(const TForm1& form);
bool holdSale(TForm1& form);

class TF_qd : public QDialog {
    Q_OBJECT
public:
    explicit TF_qd(TForm1& form, QWidget* parent = nullptr);
    ~TF_qd() override;
    void query();
    bool recall();
    bool deleteSelected(); // asks first
    void setPeriod(const QDateTime& from, const QDateTime& to);
    void showLines();

    QDateTimeEdit* From = nullptr;
    QDateTimeEdit* To = nullptr;
    QLineEdit* Edit_djh = nullptr;
    QComboBox* ComboBox_jbr = nullptr;
    tp::ClientDataSet CDS_Head{QStringLiteral("CDS_qd")};
    tp::ClientDataSet CDS_Lines{QStringLiteral("CDS_qdmx")};
    DBGridEh* Grid = nullptr;
    DBGridEh* GridLines = nullptr;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    TForm1& m_form;
};

} // namespace pos
