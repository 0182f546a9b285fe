/*
 * Rewrites the prices of all goods in the dataset handed to the constructor, using one formula per
 * price row: source, operator, value. Apply asks for confirmation, walks the dataset in batches of
 * kBatch codes and calls send for each row that has a source. Formulas based on another price go
 * out as one statement per batch, while those based on cost need averageCosts first and then one
 * statement per goods. The dataset is only pointed to, so it must outlive the dialog's use of it,
 * and its cursor moves while Apply runs.
 */
#include "F_SetPrice.h"

#include "client_shell/widgets/PickerSupport.h"
#include "protocol/Currency.h"
#include "protocol/Exception.h"
#include "protocol/StatementsMaster.h"
#include "server_access/ClientDataSet.h"
#include "server_access/MsgService.h"
#include "server_access/U_Public_Net.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>
#include <limits>

namespace {

// The order matters beyond the display: the position is passed to priceSet and priceFrom as the
// price to write, and in the source list as the price to read, so it must agree with their
// numbering.
const char* const kCaptions[TF_SetPrice::kRows] = {"计划进价1", "计划进价2", "计划进价3", "批发价格1", "批发价格2",
                                                   "批发价格3", "零售价格",  "最低售价",  "会员售价"};
// Index of the cost entry in the source list: 0 is the blank entry, 1 to 9 are the captions and 10
// follows them. Adding a price row shifts it.
constexpr int kCostSource = 10;

// The codes as the list of an IN condition.
QString inList(const QStringList& codes)
{
    // Needs at least one code, since an empty list gives "()", which is no valid IN list in
    // standard SQL. Apply's batches always hold one or more.
    QStringList quoted;
    quoted.reserve(codes.size());
    for (const QString& code : codes) quoted << U_Public::QuotedStr(code);
    return QLatin1Char('(') + quoted.join(QLatin1Char(',')) + QLatin1Char(')');
}

} // namespace

TF_SetPrice::TF_SetPrice(tp::ClientDataSet* goods, QWidget* parent) : QDialog(parent), m_goods(goods)
{
    setObjectName(QStringLiteral("F_SetPrice"));
    setWindowTitle(QStringLiteral("批量调价"));
    setModal(true);
    auto* group = new QGroupBox(QStringLiteral("本功能可以把查询出的商品按百分比调整"), this);
    auto* g = new QGridLayout(group);
    QStringList sources{QString()};
    for (const char* c : kCaptions) sources << QString::fromUtf8(c);
    sources << QStringLiteral("成本价");
    for (int i = 0; i < kRows; ++i) {
        g->addWidget(new QLabel(QString::fromUtf8(kCaptions[i]) + QStringLiteral("："), group), i, 0);
        g->addWidget(new QLabel(QStringLiteral("="), group), i, 1);
        Source[i] = new QComboBox(group);
        Source[i]->setObjectName(QStringLiteral("ComboBox_Src%1").arg(i + 1));
        Source[i]->addItems(sources);
        Operator[i] = new QComboBox(group);
        Operator[i]->setObjectName(QStringLiteral("ComboBox_Op%1").arg(i + 1));
        Operator[i]->addItems({QStringLiteral("*"), QStringLiteral("+"), QStringLiteral("-")});
        Value[i] = new QSpinBox(group);
        Value[i]->setObjectName(QStringLiteral("SpinEdit%1").arg(i + 1));
        // percentages and amounts are whole numbers; a sign comes only from the operator
        Value[i]->setRange(0, std::numeric_limits<int>::max());
        // Matches the initial operator "*", for which 100 percent leaves the source price
        // unchanged. The handler below is connected too late to set it.
        Value[i]->setValue(100);
        Percent[i] = new QLabel(QStringLiteral("%"), group);
        g->addWidget(Source[i], i, 2);
        g->addWidget(Operator[i], i, 3);
        g->addWidget(Value[i], i, 4);
        g->addWidget(Percent[i], i, 5);
        // Changing the operator replaces the typed value with the neutral one, 100 for "*" and 0
        // for "+" and "-", so a percentage is not taken over as an amount.
        connect(Operator[i], &QComboBox::currentIndexChanged, this, [this, i](int op) {
            Value[i]->setValue(op == 0 ? 100 : 0);
            Percent[i]->setVisible(op == 0);
        });
    }
    Button1 = Picker::button(this, "Button1", QStringLiteral("确定"));
    Button2 = Picker::button(this, "Button2", QStringLiteral("退出"));
    connect(Button1, &QPushButton::clicked, this, &TF_SetPrice::Apply);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    auto* v = new QVBoxLayout(this);
    v->addWidget(group);
    v->addLayout(buttons);
}

void TF_SetPrice::send(int row, const QStringList& codes, const QHash<QString, double>& costs) const
{
    namespace m = tp::Statements::master;
    const int src = Source[row]->currentIndex();
    // A blank source (0) or no selection (-1) leaves this price untouched.
    if (src <= 0 || codes.isEmpty()) return;
    // The index is cast to PriceOp further down, so the order of the operator entries must follow
    // that enum.
    const int op = Operator[row]->currentIndex();
    const double value = Value[row]->value();
    if (src == kCostSource) {
        // every goods its own price, worked out here from its cost
        for (const QString& code : codes) {
            const double cost = costs.value(code);
            // With cost 8 and value 125, "*" gives 125 * 8 / 100 = 10 and "+" gives 133. A code
            // missing from costs counts as cost 0.
            U_Public::Exec_SQL(m::priceSet(row), {tp::Currency::fromDouble(op == 0 ? value * cost / 100 : op == 1 ? cost + value : cost - value).toDouble(), code});
        }
        return;
    }
    QVariantList list;
    for (const QString& code : codes) list << code;
    // One statement covers the whole batch, with the code list as its second parameter. A
    // percentage becomes a factor, 110 to 1.1, and src - 1 skips the blank entry.
    U_Public::Exec_SQL(m::priceFrom(row, src - 1, m::PriceOp(op)), {op == 0 ? value / 100 : value, list});
}

QHash<QString, double> TF_SetPrice::averageCosts(const QStringList& codes) const
{
    tp::ClientDataSet ds;
    // Average weighted by quantity over all stock rows of a goods: 10 pieces at 2 and 30 at 4 give
    // 140 / 40 = 3.5. The case avoids dividing by zero when quantities sum to 0. Goods without
    // stock rows are absent from the result.
    U_Public::Select_SQL(QStringLiteral("select p_id, case sum(part_sl) when 0 then 0 else sum(Part_SL*Part_CB)/sum(Part_SL) end as cb "
                                        "from Stock  where p_id in ") +
                             inList(codes) + QStringLiteral(" group by p_id"),
                         ds);
    // a failed query leaves no cb column: that stops the walk
    const tp::Field cb = ds.FieldByName(QStringLiteral("cb"));
    const tp::Field code = ds.FieldByName(QStringLiteral("p_id"));
    QHash<QString, double> out;
    for (ds.First(); !ds.Eof(); ds.Next()) out.insert(code.AsString(), tp::Currency::fromDouble(cb.AsFloat()).toDouble());
    return out;
}

void TF_SetPrice::Apply()
{
    if (!tp::Msg::Question(QStringLiteral("您确定要对当前选中的%1个商品进行调价吗？").arg(m_goods->Active() ? m_goods->RecordCount() : 0)))
        return;
    tp::BusyCursor busy;
    // Keeps bound controls from following the cursor through the batches; both the normal and the
    // exception path must enable them again.
    m_goods->DisableControls();
    const int keep = m_goods->RecNo();
    try {
        if (m_goods->Active()) {
            const int codeCol = m_goods->FieldIndex(QStringLiteral("P_ID"));
            const int count = m_goods->RecordCount();
            for (int first = 0; first < count; first += kBatch) {
                m_goods->setRecNo(first + 1);
                QStringList codes;
                // std::min shortens the last batch: with a batch size of 100, 250 goods would go
                // as 100, 100 and 50. Rows count from 0 here, record numbers from 1.
                for (int r = first; r < std::min(count, first + kBatch); ++r) codes << m_goods->cellAt(r, codeCol).toString();
                // the costs come from the stock, which no formula changes: read once per batch
                QHash<QString, double> costs;
                // Reset for each batch, because costs holds only the codes of the current one;
                // several cost rows then share a single query.
                bool costsRead = false;
                for (int i = 0; i < kRows; ++i) {
                    if (Source[i]->currentIndex() <= 0) continue;
                    if (Source[i]->currentIndex() == kCostSource && !costsRead) {
                        costs = averageCosts(codes);
                        costsRead = true;
                    }
                    send(i, codes, costs);
                }
            }
        }
    } catch (const std::exception& e) {
        // Controls and cursor are restored before the message box opens, and the dialog stays open
        // with its formulas.
        m_goods->EnableControls();
        busy.restore();
        tp::Msg::Info(QString::fromUtf8(e.what()), QStringLiteral("调价失败"));
        return;
    }
    m_goods->EnableControls();
    if (keep > 0) m_goods->setRecNo(keep);
    busy.restore();
    accept();
}
