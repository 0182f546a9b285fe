#pragma once
// What the transfer form and the approval form share: the line grid (read-only but for the
// quantity and the remark, with the 修改 and 删除 buttons), a line from a picked or stored row, the
// line editor that changes only quantity and remark, and the "单据信息" part of their save prompts.
#include "client_shell/documents/DocumentPackets.h"
#include "client_shell/documents/PostingRoad.h"

#include <QDate>
#include <QDialog>
#include <functional>

class DBGridEh;
class QLabel;
namespace tp {
class ClientDataSet;
}
namespace tp::doc {
class LineEditor;
}

namespace transfer {

// Appends a line from the current row of `source` (p_id, p_name, T_P_Unit, dj, sl, ys, ch, pz,
// p_gn, Kc_SP, bz by name): amount 0, discount rate 1, remark trimmed.
void appendLine(tp::ClientDataSet& lines, const tp::ClientDataSet& source);
// Appends every row of `rows` (the picker's chosen lines or a stored transfer's) with a goods code.
void appendLines(tp::ClientDataSet& lines, tp::ClientDataSet& rows);

struct GridHooks {
    std::function<void()> edit, remove;                              // the 修改 and 删除 buttons
    std::function<void(const QString& field, const QString& text)> typed; // sl or bz of the current line
};
// Sets up the line grid over `lines`: 商品编码, 商品名称, 单位, 串号, 颜色, 数量, [配置,] 备注, 修改, 删除.
// The line editor made for it lives with the grid.
tp::doc::LineEditor* buildLineGrid(DBGridEh* grid, tp::ClientDataSet* lines, bool withConfiguration, const GridHooks& hooks);

// The line editor on the current line: only quantity and remark change; zje := dj × the quantity.
// False when cancelled.
bool editLine(QWidget* parent, tp::ClientDataSet& lines);

// The header's rq: the chosen date and the clock time, "yyyy-mm-dd hh:mm".
QString dateTime(const QDate& date);
// The posting of a transfer (Save_KcDb) on the window's posting road: the header under the road's
// key with the tail ckmc1, serial lines back to quantity 1. True when posted.
bool post(tp::doc::PostingRoad& road, tp::doc::StockHeader h, tp::ClientDataSet& lines, tp::ClientDataSet& header,
          bool printAfterSave);
// "打印单据": the unsaved sheet in print preview.
void printSheet(tp::ClientDataSet& lines, const tp::doc::StockHeader& h, const QDate& date);

// Σ sl of the lines as a plain number.
QString quantityTotal(tp::ClientDataSet& lines);

// The "单据信息" part of the save prompts: sending and receiving warehouse, date, handler, number of
// lines and total quantity.
class TPromptInfo : public QDialog {
    Q_OBJECT
public:
    QLabel* Label_ck1 = nullptr;
    QLabel* Label_ck2 = nullptr;
    QLabel* Label_rq = nullptr;
    QLabel* Label_jbr = nullptr;
    QLabel* Label_sps = nullptr; // "商品个数："
    QLabel* Label_sl = nullptr;  // "数量合计："
    void setInfo(const QString& from, const QString& to, const QString& date, const QString& handler, int lines,
                 const QString& total);

protected:
    explicit TPromptInfo(QWidget* parent);
    QWidget* infoBox(); // the group "单据信息"
};

} // namespace transfer
