#include "TransferSheet.h"

#include "Widgets.h"

#include "client_shell/CheckListEdit.h"
#include "client_shell/DBGridEh.h"
#include "client_shell/DecimalEdit.h"
#include "client_shell/DocumentPackets.h"
#include "client_shell/F_XG_SL.h"
#include "client_shell/U_Print.h"
#include "client_shell/U_Public_Helpers.h"
#include "client_shell/U_Public_Session.h"
#include "client_shell/U_Public_Setup.h"
#include "server_access/ServerCall.h"
#include "server_access/U_Public_Net.h"
#include "server_access/ClientDataSet.h"
#include "server_access/DataSetModel.h"
#include "server_access/MsgService.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTime>
#include <QTimer>

using tp::ClientDataSet;
using inv::named;

namespace transfer {

namespace {

tp::Field f(const ClientDataSet& ds, const char* n) { return ds.FieldByName(QString::fromLatin1(n)); }

// A typed cell goes to the form's rule instead of the model.
class TypedDelegate : public QStyledItemDelegate {
public:
    TypedDelegate(ClientDataSet* lines, std::function<void(const QString&, const QString&)> typed, QObject* parent)
        : QStyledItemDelegate(parent), m_lines(lines), m_typed(std::move(typed))
    {
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        auto* e = qobject_cast<QLineEdit*>(editor);
        auto* m = qobject_cast<const tp::DataSetModel*>(model);
        if (!e || !m || !m_typed || index.row() >= m_lines->RecordCount()) return;
        m_lines->setRecNo(index.row() + 1);
        m_typed(m->fieldAt(index.column()), e->text());
    }

private:
    ClientDataSet* m_lines;
    std::function<void(const QString&, const QString&)> m_typed;
};

// The 修改 and 删除 columns: a caption drawn in the cell, a click runs the command on that line.
class ButtonDelegate : public QStyledItemDelegate {
public:
    ButtonDelegate(QString caption, ClientDataSet* lines, std::function<void()> click, QObject* parent)
        : QStyledItemDelegate(parent), m_caption(std::move(caption)), m_lines(lines), m_click(std::move(click))
    {
    }
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::paint(p, option, index);
        p->drawText(option.rect, Qt::AlignCenter, m_caption);
    }
    bool editorEvent(QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem&, const QModelIndex& index) override
    {
        if (event->type() != QEvent::MouseButtonRelease) return false;
        const int row = index.row();
        QTimer::singleShot(0, this, [this, row] {
            if (row >= m_lines->RecordCount() || !m_click) return;
            m_lines->setRecNo(row + 1);
            m_click();
        });
        return true;
    }

private:
    QString m_caption;
    ClientDataSet* m_lines;
    std::function<void()> m_click;
};

} // namespace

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
    f(lines, "zje").setAsFloat(0);
    f(lines, "dzl").setAsFloat(1);
    lines.Post();
}

void appendLines(ClientDataSet& lines, ClientDataSet& rows)
{
    lines.DisableControls();
    for (rows.First(); !rows.Eof(); rows.Next())
        if (!rows.FieldByName(QStringLiteral("P_ID")).AsString().isEmpty()) appendLine(lines, rows);
    lines.EnableControls();
}

void buildLineGrid(DBGridEh* grid, ClientDataSet* lines, bool withConfiguration, const GridHooks& hooks)
{
    grid->setTag(1);
    grid->setDataSet(lines);
    const QList<std::pair<const char*, const char*>> cols{{"P_ID", "商品编码"}, {"P_Name", "商品名称"}, {"T_P_Unit", "单位"},
                                                          {"ch", "串号"},      {"ys", "颜色"},       {"sl", "数量"},
                                                          {"pz", "配置"},      {"bz", "备注"},       {"xg", "修改"},
                                                          {"sc", "删除"}};
    for (const auto& [fld, t] : cols) {
        if (!withConfiguration && QLatin1String(fld) == QLatin1String("pz")) continue;
        grid->addColumn(QString::fromLatin1(fld), QString::fromUtf8(t));
    }
    tp::DataSetModel* m = grid->dataModel();
    grid->setColumnKind(QStringLiteral("ch"), ColumnKind::Serial);
    for (const char* c : {"P_ID", "P_Name", "T_P_Unit", "ch", "ys", "pz"}) m->setColumnReadOnly(QString::fromLatin1(c), true);
    grid->setFooter(QStringLiteral("sl"), FooterValueType::Sum);
    auto* typed = new TypedDelegate(lines, hooks.typed, grid);
    for (const char* c : {"sl", "bz"}) grid->setItemDelegateForColumn(m->columnOf(QString::fromLatin1(c)), typed);
    grid->setItemDelegateForColumn(m->columnOf(QStringLiteral("xg")), new ButtonDelegate(QStringLiteral("修改"), lines, hooks.edit, grid));
    grid->setItemDelegateForColumn(m->columnOf(QStringLiteral("sc")), new ButtonDelegate(QStringLiteral("删除"), lines, hooks.remove, grid));
}

bool editLine(QWidget* parent, ClientDataSet& lines)
{
    TF_XG_SL dlg(parent);
    dlg.fillFrom(lines);
    dlg.AdvEdit2->setValue(0); // the price is never shown on a transfer
    for (QWidget* w : std::initializer_list<QWidget*>{dlg.AdvEdit6, dlg.AdvComboBox1, dlg.CheckListEdit1,
                                                      dlg.AdvEdit2, dlg.AdvEdit1})
        w->setEnabled(false);
    if (dlg.exec() != QDialog::Accepted) return false;
    tp::BusyCursor busy;
    const double sl = dlg.AdvEdit3->value();
    lines.Edit();
    f(lines, "sl").setAsFloat(sl);
    f(lines, "bz").setAsString(dlg.AdvEdit5->text());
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
    h.clientKey = road.key();
    return road.post(
        [&](TServerMethods1Client& s, QString& djid) {
            tp::doc::buildStockHeader(h, header, QStringLiteral("ckmc1"));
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
    r.ckmc1 = h.warehouse;
    r.ckmc2 = h.tail;
    r.ygmc = h.handler;
    r.u_name = U_Public::U_Name;
    r.rq = U_Public::DateToStr(date);
    U_Print::Print_Kcdb(r, lines, true);
}

QString quantityTotal(ClientDataSet& lines)
{
    double total = 0;
    const int c = lines.FieldIndex(QStringLiteral("sl"));
    for (int r = 0; r < lines.RecordCount(); ++r) total += lines.cellAt(r, c).toDouble();
    return QString::number(total, 'g', 15);
}

TPromptInfo::TPromptInfo(QWidget* parent) : QDialog(parent)
{
    Label_ck1 = named(new QLabel, "Label_ck1");
    Label_ck2 = named(new QLabel, "Label_ck2");
    Label_rq = named(new QLabel, "Label_rq");
    Label_jbr = named(new QLabel, "Label_jbr");
    Label_sps = named(new QLabel, "Label_sps");
    Label_sl = named(new QLabel, "Label_sl");
}

QWidget* TPromptInfo::infoBox()
{
    auto* box = new QGroupBox(QStringLiteral("单据信息"));
    auto* g = new QGridLayout(box);
    const QList<std::pair<const char*, QLabel*>> rows{{"发货仓库：", Label_ck1}, {"收货仓库：", Label_ck2}, {"单据日期：", Label_rq},
                                                      {"经办人：", Label_jbr},   {"商品个数：", Label_sps}, {"数量合计：", Label_sl}};
    int r = 0;
    for (const auto& [caption, value] : rows) {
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
