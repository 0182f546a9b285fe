#pragma once
// The order's estimated lines as the later stages show them: the tabs "维修项目" and "更换配件"
// (read-only, whole-row selection) with the totals "维修项目合计：", "维修配件合计：", "合计金额：";
// optionally above them the dispatch (date, technician, remark) shown disabled.
// With the issue fields, Cds_Pj is the parts issue line packet of the dispatch.
#include "client_shell/widgets/DBGridEh.h"
#include "protocol/Currency.h"
#include "protocol/DataPacket.h"

#include <QWidget>

#include <functional>

class DBGridEh;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QTabWidget;
namespace tp {
class ClientDataSet;
}

namespace repair {
// The order's lines as every stage dialog shows them: the repair items (CDS_Gj) and the parts
// (Cds_Pj) on the tabs "维修项目" and "更换配件", and the totals.
struct LineViews {
    QTabWidget* PageControl1 = nullptr;
    DBGridEh* DBGridEh_Gj = nullptr;
    DBGridEh* DBGridEh_Pj = nullptr;
    tp::ClientDataSet* CDS_Gj = nullptr;
    tp::ClientDataSet* Cds_Pj = nullptr;
    QLabel* Label_Xmhj = nullptr; // 维修项目合计
    QLabel* Label_Pjhj = nullptr; // 维修配件合计
    QLabel* Label_Hj = nullptr;   // 合计金额
};
// Makes the two datasets (the parts with `partsAfter` fields more) and the tabs with their grids,
// each showing kDialogLines lines; the parts grid shows the size column when `partSize`. The
// totals are the caller's.
void makeLineTabs(QWidget* parent, LineViews& v, bool partSize, const QList<tp::FieldDef>& partsAfter = {});
} // namespace repair

class TOrderLines : public QWidget, public repair::LineViews {
    Q_OBJECT
public:
    enum class Parts { Shown, IssuePacket };
    TOrderLines(Parts parts, bool showDispatch, QWidget* parent = nullptr);

    // Reads the order's lines; stockFields fills Kc_SP, ckmc and ch of the issue packet.
    void load(const QString& order, bool stockFields = false);
    // The dispatch of the list's row (only with showDispatch).
    void fillDispatch(const std::function<QString(const char* column)>& row);
    tp::Currency itemCost() const;
    tp::Currency itemAmount() const;
    tp::Currency partAmount() const;

    QDateEdit* DateTimePicker_Pgrq = nullptr;
    QComboBox* AdvComboBox_Pgyg = nullptr;
    QLineEdit* AdvEdit_Pgbz = nullptr;

private:
    Parts m_parts;
};
