#pragma once
// The sale window TForm1: the scan box, the line dataset CDS_Ls, the member panel, the header boxes,
// the totals and the status bar; every command key reaches the scan box's command handler.
#include "protocol/Currency.h"
#include "server_access/ClientDataSet.h"
#include <QMainWindow>
#include <functional>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class DBGridEh;
class QKeyEvent;

namespace pos {

class TF_dl_zt;

// A wallet or scan-to-pay payment already taken for the sale in the window. It stays with the sale
// until a posting takes it, so a checkout after a failed posting (or a cancelled checkout window)
// does not charge the customer again.
struct KeptPayment {
    int kind = 0; // 0 none, 1 Alipay, 2 WeChat Pay, 3 scan-to-pay
    tp::Currency amount;
    QString order;
};

class TForm1 : public QMainWindow {
    Q_OBJECT
public:
    enum Pane { PaneClock, PaneOperator, PaneAccount, PaneNetwork, PaneBranch, PaneHint, PaneCount };

    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    // Runs the start-up wizard; false when it was cancelled (the program then ends).
    bool FormCreate();
    // How the wizard is shown: exec() unless a test drives it.
    static std::function<int(TF_dl_zt&)> runWizard;

    // --- the sale ---
    tp::ClientDataSet CDS_Ls{QStringLiteral("CDS_Ls")};
    tp::ClientDataSet CDS_Temp{QStringLiteral("CDS_Temp")}; // goods found by the scan
    static void defineLineFields(tp::ClientDataSet& ds);

    // Enter in the scan box.
    void scan(const QString& text);
    // Adds the goods of CDS_Temp's current row; false when refused or unpriced.
    bool SelectSP(const QString& ch, const QString& ys, const QString& pz);
    // The serial unit choice for CDS_Temp's current row (Select_Ch).
    void Select_Ch();
    void cxfa(const QString& pid);
    void memberLookup(const QString& text);
    void OpenMember(const QString& mid);
    void ClearMember();
    void NextSheet();
    void updateTotals();
    // Sum of the lines' amounts.
    tp::Currency saleTotal();
    // The command handler of the scan box; true when the key was a command.
    bool command(int key, Qt::KeyboardModifiers mods, bool keypad);

    // member state
    QString memberId() const { return m_mid; }
    QString hylx, lxdh, Temp_id;
    QString saleKey; // the posting key of this sale, kept while its posting is retried
    KeptPayment paid; // a payment taken for this sale and not yet posted with it
    double hyzk = 1;
    tp::Currency knje, jfje;
    int hyjf = 0;
    bool zdsj = false;
    QString memberQuery; // base text of every member lookup (Load_Sys)

    // previous sale
    void setPreviousSale(tp::Currency due, tp::Currency change);

    // controls
    QLineEdit* Edit_sm = nullptr;    // scan box
    QLineEdit* Edit_hy = nullptr;    // member box
    QLineEdit* Edit_hymc = nullptr;  // customer name
    QLineEdit* Edit_lxdh = nullptr;  // customer phone
    QComboBox* AdvComboBox_ck = nullptr;
    QComboBox* ComboBox_jbr = nullptr;
    QLabel* Label_SMS = nullptr;
    QLabel* Label_zsl = nullptr;
    QLabel* Label_zje = nullptr;
    QLabel* Label_sdxf = nullptr;
    QLabel* Label_sdzl = nullptr;
    QLabel* Label_hybh = nullptr;
    QLabel* Label_hyzk = nullptr;
    QLabel* Label_dqjf = nullptr;
    QLabel* Label_knye = nullptr;
    QLabel* Label_ljxf = nullptr;
    DBGridEh* DBGridEh_ls = nullptr;
    DBGridEh* DBGridEh_sp = nullptr;
    QGroupBox* GroupBox_hy = nullptr;

    void setStatusPane(Pane pane, const QString& text);
    QString statusPane(Pane pane) const;
    void setMemberTitle(const QString& title);

    // The line commands (also used by the dialogs' tests).
    void setLinePrice(tp::Currency price);
    void setLineQuantity(double qty);
    enum DiscountMode { SingleRate, AllRate, SingleOnRate, AllOnRate };
    void applyDiscount(double rate, DiscountMode mode);
    void setLineKind(const QString& kind);

    // The operator's password for the lock screen and log-ins.
    void lockScreen();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildUi();
    void repriceLines();
    void fillMember(tp::ClientDataSet& member);
    void syncWarehouseBox();
    void showGoodsList(bool on);
    bool lineCommandReady() const { return !CDS_Ls.IsEmpty(); }

    QString m_mid;
    QList<QLabel*> m_panes;
    int m_lastWarehouse = -1;
};

TForm1* mainForm();

} // namespace pos
