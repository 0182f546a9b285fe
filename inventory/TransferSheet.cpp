/*
 * Carries stock transfer lines from a picked or stored dataset into a form's line dataset, through
 * grid and dialog edits, and on to the server or the printer. Rows come in through appendLines,
 * the grid from buildLineGrid passes typing and clicks to the form's hooks, and post or printSheet
 * takes the finished lines out. The functions keep no state of their own: they share the datasets'
 * current record, so a row has to be made current before appendLine reads it or editLine changes
 * it.
 */
#include "TransferSheet.h"

#include "Widgets.h"

#include "client_shell/widgets/CheckListEdit.h"
#include "client_shell/widgets/DBGridEh.h"
#include "client_shell/widgets/DecimalEdit.h"
#include "client_shell/documents/DocumentPackets.h"
#include "client_shell/F_XG_SL.h"
#include "client_shell/U_Print.h"
#include "client_shell/U_Public_Helpers.h"
#include "client_shell/U_Public_Session.h"
#include "client_shell/U_Public_Setup.h"
#include "client_shell/documents/LineEditor.h"
#include "server_access/ServerCall.h"
#include "server_access/U_Public_Net.h"
#include "server_access/ClientDataSet.h"
#include "server_access/MsgService.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTime>

using tp::ClientDataSet;
using inv::named;

namespace transfer {

namespace {

tp::Field f(const ClientDataSet& ds, const char* n) { return ds.FieldByName(QString::fromLatin1(n)); }

} // namespace

// dj and sl are read without a presence check, so the source has to have both. The other columns
// may be missing: text then becomes empty and Kc_SP becomes 0.
void appendLine(ClientDataSet& lines, const ClientDataSet& source)
{
    auto text = [&source](const char* n) {
        const tp::Field x = source.FindField(QString::fromLatin1(n));
        return x ? x.AsString() : QString();
    };
    lines.Append();
    f(lines, "P_ID").setAsString(text("p_id"));
    f(lines, "P_Name").setAsString(text("p_name"));
    f(lines, "T_P_Unit").setAsString(text("T_P_Unit"));
    f(lines, "dj").setAsFloat(source.FieldByName(QStringLiteral("dj")).AsFloat());
    f(lines, "sl").setAsFloat(source.FieldByName(QStringLiteral("sl")).AsFloat());
    f(lines, "ys").setAsString(text("ys"));
    f(lines, "ch").setAsString(text("ch"));
    f(lines, "pz").setAsString(text("pz"));
    f(lines, "p_gn").setAsString(text("p_gn"));
    f(lines, "Kc_SP").setAsInteger(source.FindField(QStringLiteral("Kc_SP")) ? source.FieldByName(QStringLiteral("Kc_SP")).AsInteger() : 0);
    f(lines, "bz").setAsString(text("bz").trimmed());
    // The amount starts at 0 whatever the source holds; editLine computes it. A row with dj 10 and
    // sl 3 has zje 0 here and 30 once the dialog is confirmed with quantity 3.
    f(lines, "zje").setAsFloat(0);
    f(lines, "dzl").setAsFloat(1);
    lines.Post();
}

void appendLines(ClientDataSet& lines, ClientDataSet& rows)
{
    lines.DisableControls();
    // The loop moves the cursor of rows and does not put it back, so a caller that needs its
    // current row must restore it.
    for (rows.First(); !rows.Eof(); rows.Next())
        if (!rows.FieldByName(QStringLiteral("P_ID")).AsString().isEmpty()) appendLine(lines, rows);
    lines.EnableControls();
}

// The hooks are copied into the grid's callbacks, so the GridHooks argument may be a temporary.
// The dataset is held by pointer and must live as long as the callbacks can run.
tp::doc::LineEditor* buildLineGrid(DBGridEh* grid, ClientDataSet* lines, bool withConfiguration, const GridHooks& hooks)
{
    grid->setTag(1);
    tp::doc::LineLayout layout;
    const QList<std::pair<const char*, const char*>> cols{{"P_ID", "商品编码"}, {"P_Name", "商品名称"}, {"T_P_Unit", "单位"},
                                                          {"ch", "串号"},      {"ys", "颜色"},       {"sl", "数量"},
                                                          {"pz", "配置"},      {"bz", "备注"},       {"xg", "修改"},
                                                          {"sc", "删除"}};
    for (const auto& [fld, t] : cols) {
        if (!withConfiguration && QLatin1String(fld) == QLatin1String("pz")) continue;
        const QString field = QString::fromLatin1(fld);
        // Only sl and bz get the flag true. xg and sc are listed here like data columns, and
        // addClickColumn below refers to them by the same names.
        layout.columns.push_back({field, QString::fromUtf8(t), field == QLatin1String("sl") || field == QLatin1String("bz")});
    }
    layout.sumColumns = {QStringLiteral("sl")};
    layout.moneyColumns = {};
    auto* editor = new tp::doc::LineEditor(grid, lines, layout);
    // the hooks act on the current line: the typed or clicked row becomes it first
    auto onRow = [lines](int row) {
        // Grid rows count from 0 and records from 1: row 0 selects record 1, and with three
        // records row 3 is refused, so a click below the last line reaches no hook.
        if (row >= lines->RecordCount()) return false;
        lines->setRecNo(row + 1);
        return true;
    };
    // An empty std::function tests false, so a form may leave a hook unset; the current record
    // then does not move either.
    editor->cellTyped = [onRow, typed = hooks.typed](int row, const QString& field, const QVariant& value) {
        if (typed && onRow(row)) typed(field, value.toString());
    };
    editor->addClickColumn(QStringLiteral("xg"), QStringLiteral("修改"), [onRow, edit = hooks.edit](int row) {
        if (edit && onRow(row)) edit();
    });
    editor->addClickColumn(QStringLiteral("sc"), QStringLiteral("删除"), [onRow, remove = hooks.remove](int row) {
        if (remove && onRow(row)) remove();
    });
    return editor;
}

bool editLine(QWidget* parent, ClientDataSet& lines)
{
    TF_XG_SL dlg(parent);
    dlg.fillFrom(lines);
    dlg.AdvEdit2->setValue(0); // the price is never shown on a transfer
    // AdvEdit3 and AdvEdit5 stay out of this list because the new quantity and remark are read
    // from them below.
    for (QWidget* w : std::initializer_list<QWidget*>{dlg.AdvEdit6, dlg.AdvComboBox1, dlg.CheckListEdit1,
                                                      dlg.AdvEdit2, dlg.AdvEdit1})
        w->setEnabled(false);
    if (dlg.exec() != QDialog::Accepted) return false;
    // Created only after the dialog has closed, so the busy state covers the write and not the
    // user's typing.
    tp::BusyCursor busy;
    const double sl = dlg.AdvEdit3->value();
    lines.Edit();
    f(lines, "sl").setAsFloat(sl);
    f(lines, "bz").setAsString(dlg.AdvEdit5->text());
    // The price comes from the line, not from the dialog, where it was set to 0: dj 12.5 with
    // quantity 4 gives 50.
    f(lines, "zje").setAsFloat(f(lines, "dj").AsFloat() * sl);
    lines.Post();
    return true;
}

QString dateTime(const QDate& date)
{
    return date.toString(QStringLiteral("yyyy-MM-dd")) + u' ' + QTime::currentTime().toString(QStringLiteral("HH:mm"));
}

bool post(tp::doc::PostingRoad& road, tp::doc::StockHeader h, ClientDataSet& lines, ClientDataSet& header, bool printAfterSave)
{
    // h is a by-value copy, so the caller's header keeps its own key. The key must be set before
    // the callback builds the header packet from h.
    h.clientKey = road.key();
    return road.post(
        [&](TServerMethods1Client& s, QString& djid) {
            tp::doc::buildStockHeader(h, header, QStringLiteral("ckmc1"));
            // Has to run before lines.Data(), so that the packet holds the lines as this call
            // leaves them.
            U_Public::yzCDS_Ch(lines);
            return U_Public::Send(s, &TServerMethods1Client::Save_KcDb, djid, lines.Data(), header.Data());
        },
        printAfterSave, {&lines});
}

void printSheet(ClientDataSet& lines, const tp::doc::StockHeader& h, const QDate& date)
{
    if (lines.IsEmpty()) return;
    U_Record::TPrint_Kcdb r;
    r.bz = h.remark;
    // The numbering differs from the posted header: post uses ckmc1 for the tail, while the print
    // record takes the warehouse as ckmc1 and the tail as ckmc2.
    r.ckmc1 = h.warehouse;
    r.ckmc2 = h.tail;
    r.ygmc = h.handler;
    r.u_name = U_Public::U_Name;
    r.rq = U_Public::DateToStr(date);
    U_Print::Print_Kcdb(r, lines, true);
}

// Reads cells by index instead of walking the cursor, so the current line stays selected. Fifteen
// digits hide binary rounding: 0.1 + 0.2 gives "0.3". No lines give "0".
QString quantityTotal(ClientDataSet& lines)
{
    double total = 0;
    const int c = lines.FieldIndex(QStringLiteral("sl"));
    for (int r = 0; r < lines.RecordCount(); ++r) total += lines.cellAt(r, c).toDouble();
    return QString::number(total, 'g', 15);
}

// The labels have no parent yet; they get their owner when infoBox lays them out in its group.
TPromptInfo::TPromptInfo(QWidget* parent) : QDialog(parent)
{
    Label_ck1 = named(new QLabel, "Label_ck1");
    Label_ck2 = named(new QLabel, "Label_ck2");
    Label_rq = named(new QLabel, "Label_rq");
    Label_jbr = named(new QLabel, "Label_jbr");
    Label_sps = named(new QLabel, "Label_sps");
    Label_sl = named(new QLabel, "Label_sl");
}

// The box is returned without a parent, so the derived dialog has to place it. Call it once per
// dialog, since a second call would move the same labels into another box.
QWidget* TPromptInfo::infoBox()
{
    auto* box = new QGroupBox(QStringLiteral("单据信息"));
    auto* g = new QGridLayout(box);
    const QList<std::pair<const char*, QLabel*>> rows{{"发货仓库：", Label_ck1}, {"收货仓库：", Label_ck2}, {"单据日期：", Label_rq},
                                                      {"经办人：", Label_jbr},   {"商品个数：", Label_sps}, {"数量合计：", Label_sl}};
    int r = 0;
    for (const auto& [caption, value] : rows) {
        // Two caption and value pairs share a grid row: r = 3 lands in row 1, with the caption in
        // column 2 and the value in column 3.
        g->addWidget(new QLabel(QString::fromUtf8(caption)), r / 2, (r % 2) * 2);
        g->addWidget(value, r / 2, (r % 2) * 2 + 1);
        ++r;
    }
    return box;
}

void TPromptInfo::setInfo(const QString& from, const QString& to, const QString& date, const QString& handler, int lines,
                          const QString& total)
{
    Label_ck1->setText(from);
    Label_ck2->setText(to);
    Label_rq->setText(date);
    Label_jbr->setText(handler);
    Label_sps->setText(QString::number(lines));
    Label_sl->setText(total);
}

} // namespace transfer
