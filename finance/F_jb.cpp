/*
 * Shows and prints the figures of a shift: a time window, for all operators or one. figuresSql()
 * puts sums over stock movements, sales heads and member payments into one statement; Query() runs
 * it, turns the answer into the report's named variables, lays out the template and shows the
 * first page as a picture. Print() uses the same variables and runs Query() first if none has
 * succeeded yet. The template is read once in the constructor; m_data and m_prepared carry the
 * state from Query() to Print().
 */
#include "F_jb.h"

#include "client_shell/F_Login.h"
#include "client_shell/U_Public_Lookups.h"
#include "client_shell/U_Public_Session.h"
#include "client_shell/printing/ReportPreview.h"
#include "client_shell/widgets/WidgetHelpers.h"
#include "protocol/Currency.h"
#include "server_access/ClientDataSet.h"
#include "server_access/MsgService.h"
#include "server_access/U_Public_Net.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QStyle>
#include <QStyleOptionSpinBox>
#include <QFile>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// Sits at index 0 of the operator box; figuresSql() goes by that position, not by this text.
const QString kAllOperators = QStringLiteral("所有操作员");
// Shared by the boxes, the SQL bounds and the report, so the printed period is exactly the one
// queried.
const QString kStamp = QStringLiteral("yyyy-MM-dd HH:mm:ss");

// c("ys_je") gives coalesce(ys_je, 0). Without it one null in a difference such as ys_je - ss_je
// would make the whole term null, and sum() would skip that row.
QString c(const char* column) { return QStringLiteral("coalesce(%1, 0)").arg(QString::fromLatin1(column)); }

// Per report variable the summed figure of the statement (column name), in the variables' order.
// The aliases name no column of the schema: an answer's column takes the type of a column of its
// name (hyjf is a switch of SMS_SYS).
const std::pair<const char*, const char*> kDetail[] = {
    {"期初建帐", "qc"},       {"进货入库", "jhrk"},     {"采购退货", "cgth"},     {"调拔入库", "dbrk"},
    {"报溢入库", "byrk"},     {"销售出库", "xsck"},     {"销售退货", "xsth"},     {"调拔出库", "dbck"},
    {"报损出库", "bsck"},     {"商品销售成本", "xscb_s"}, {"商品退货成本", "xscb_t"}, {"现金收费", "fk_xj"},
    {"储值卡收费", "fk_czk"}, {"信用卡收费", "fk_xyk"}, {"代金券收费", "fk_djq"}, {"支付宝收费", "fk_zfb"},
    {"微信收费", "fk_wx"},    {"扫呗收费", "fk_qt1"},   {"其它收费", "fk_qt2"},   {"会员交费", "czje"},
};

} // namespace

TF_jb::TF_jb(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_jb"));
    setWindowTitle(QStringLiteral("当班营业数据"));
    auto* top = new QHBoxLayout;
    const auto stamp = [this](const char* name) {
        auto* e = tp::ui::named(new QDateTimeEdit(QDateTime::currentDateTime(), this), name);
        e->setDisplayFormat(kStamp);
        e->setCalendarPopup(true);
        // wide enough for the whole stamp with the widest digits, beside the box's own button
        QStyleOptionSpinBox opt;
        // The style option is filled by hand because the box's own initStyleOption is protected.
        // The style then adds the frame and the buttons to the width of the text.
        opt.initFrom(e);
        opt.frame = true;
        opt.subControls = QStyle::SC_SpinBoxFrame | QStyle::SC_SpinBoxEditField | QStyle::SC_SpinBoxUp | QStyle::SC_SpinBoxDown;
        const QFontMetrics fm = e->fontMetrics();
        const QSize text(fm.horizontalAdvance(QStringLiteral("8888-88-88 88:88:88")) + fm.averageCharWidth() * 2, fm.height());
        e->setMinimumWidth(e->style()->sizeFromContents(QStyle::CT_SpinBox, &opt, text, e).width());
        return e;
    };
    AdvDateTimePicker1 = stamp("AdvDateTimePicker1");
    AdvDateTimePicker2 = stamp("AdvDateTimePicker2");
    AdvComboBox2 = tp::ui::named(new QComboBox(this), "AdvComboBox2");
    AdvComboBox2->setEditable(false);
    Button1 = tp::ui::button(this, "Button1", QStringLiteral("查询"));
    Button2 = tp::ui::button(this, "Button2", QStringLiteral("打印"));
    Button3 = tp::ui::button(this, "Button3", QStringLiteral("开始交班"));
    Button4 = tp::ui::button(this, "Button4", QStringLiteral("退出"));
    top->addWidget(new QLabel(QStringLiteral("当班时间："), this));
    top->addWidget(AdvDateTimePicker1);
    top->addWidget(new QLabel(QStringLiteral("至"), this));
    top->addWidget(AdvDateTimePicker2);
    top->addWidget(new QLabel(QStringLiteral("当班操作员："), this));
    top->addWidget(AdvComboBox2);
    top->addStretch(1);
    // the commands on a row of their own: beside the two stamps they would not fit the width
    auto* commands = new QHBoxLayout;
    for (QPushButton* b : {Button1, Button2, Button3, Button4}) commands->addWidget(b);
    commands->addStretch(1);
    connect(Button1, &QPushButton::clicked, this, &TF_jb::Query);
    connect(Button2, &QPushButton::clicked, this, &TF_jb::Print);
    connect(Button3, &QPushButton::clicked, this, &TF_jb::HandOver);
    connect(Button4, &QPushButton::clicked, this, &QDialog::reject);

    auto* scroll = new QScrollArea(this);
    RMPreview1 = tp::ui::named(new QLabel(scroll), "RMPreview1");
    RMPreview1->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    scroll->setWidget(RMPreview1);
    // The label fills the viewport, so a small page is centred; a page larger than the view keeps
    // its size and gets scroll bars.
    scroll->setWidgetResizable(true);
    auto* v = new QVBoxLayout(this);
    v->addLayout(top);
    v->addLayout(commands);
    v->addWidget(scroll, 1);
    setFixedSize(900, 680);

    // the statement is part of the program
    QFile file(QStringLiteral(":/finance/report/jb.tpr"));
    QString error;
    // fromJson is reached only if the resource opened, so error stays empty when opening fails.
    // Either failure gives a warning and the dialog still opens.
    if (!file.open(QIODevice::ReadOnly) || !tp::report::fromJson(file.readAll(), m_template, &error))
        tp::Msg::Warning(QStringLiteral("交班统计的报表模板无法读取：") + error);

    U_Public::Load_Czy(AdvComboBox2);
    // Inserted after the names are loaded, so that it comes first and takes index 0.
    AdvComboBox2->insertItem(0, kAllOperators);
    AdvComboBox2->setCurrentIndex(0);
    // an operator other than admin sees only the own shift
    if (U_Public::U_Name != QLatin1String("admin")) {
        AdvComboBox2->setCurrentIndex(AdvComboBox2->findText(U_Public::U_Name));
        AdvComboBox2->setEnabled(false);
    }
}

QString TF_jb::figuresSql() const
{
    // Both bounds belong to the window and are exact to the second.
    const QString from = U_Public::QuotedStr(AdvDateTimePicker1->dateTime().toString(kStamp));
    const QString to = U_Public::QuotedStr(AdvDateTimePicker2->dateTime().toString(kStamp));
    // Index 0 adds no condition. The same condition goes to all three tables, so each of them
    // needs a U_Name column.
    const QString op = AdvComboBox2->currentIndex() > 0 ? QStringLiteral(" and U_Name=") + U_Public::QuotedStr(AdvComboBox2->currentText())
                                                        : QString();
    const auto window = [&](const char* column) {
        // All three values go in with one arg() call, so a percent sign in one of them is not
        // taken for a placeholder; the operator condition is appended afterwards for the same
        // reason.
        return QStringLiteral(" where %1>=%2 and %1<=%3").arg(QString::fromLatin1(column), from, to) + op;
    };
    const auto kindSum = [](const char* kinds, const char* value, const char* name) {
        // kindSum("9", "dj * sl", "bs_je") gives "sum(case when zt in (9) then dj * sl else 0 end)
        // as bs_je". Rows of other kinds add 0, so one pass over the table yields all the figures
        // side by side.
        return QStringLiteral("sum(case when zt in (%1) then %2 else 0 end) as %3")
            .arg(QString::fromLatin1(kinds), QString::fromLatin1(value), QString::fromLatin1(name));
    };
    // A kind may feed several figures: kind 1 counts in both rk_je and qc. In ck_je the kinds 4, 7
    // and 9 count by size whatever their sign: dj 10, dzl 1 and sl -3 add 30. Kind 5 keeps its
    // sign.
    const QStringList stock{
        kindSum("1, 2, 3, 8, 10", "dj * sl", "rk_je"),
        QStringLiteral("sum(case when zt in (4, 7, 9) then dj * dzl * abs(sl) when zt=5 then dj * sl * dzl else 0 end) as ck_je"),
        kindSum("9", "dj * sl", "bs_je"),        kindSum("10", "dj * sl", "by_je"),
        kindSum("1", "dj * sl", "qc"),           kindSum("2", "dj * sl", "jhrk"),
        kindSum("3", "dj * sl", "cgth"),         kindSum("8", "dj * sl", "dbrk"),
        kindSum("10", "dj * sl", "byrk"),        kindSum("4", "dj * sl * dzl", "xsck"),
        kindSum("5", "dj * sl * dzl", "xsth"),   kindSum("6", "dj * sl * dzl", "k6"),
        kindSum("7", "dj * sl * dzl", "dbck"),   kindSum("9", "dj * sl * dzl", "bsck")};
    // qk_je is worked out row by row: 100 in ys_je less 60, 10 and 5 leaves 25. xs_cb sums all
    // rows of the window, while xscb_s takes those with Dj_zt 1 or 4 and xscb_t those with 2.
    QStringList heads{QStringLiteral("sum(%1) as ys_je").arg(c("ys_je")),
                      QStringLiteral("sum(%1) as xs_cb").arg(c("xs_cb")),
                      QStringLiteral("sum(%1) as yh_je").arg(c("yh_je")),
                      QStringLiteral("sum(%1 - %2 - %3 - %4) as qk_je").arg(c("ys_je"), c("ss_je"), c("yh_je"), c("yfk_je")),
                      QStringLiteral("sum(case when Dj_zt in (1, 4) then %1 else 0 end) as xscb_s").arg(c("xs_cb")),
                      QStringLiteral("sum(case when Dj_zt=2 then %1 else 0 end) as xscb_t").arg(c("xs_cb"))};
    // The alias is the column name in lower case, FK_Xj as fk_xj; kDetail and the turnover loop in
    // Query() look the figures up under these names.
    for (const char* t : {"FK_Xj", "FK_Czk", "FK_Xyk", "FK_Djq", "FK_Zfb", "FK_Wx", "FK_Qt1", "FK_Qt2"})
        heads << QStringLiteral("sum(%1) as %2").arg(c(t), QString::fromLatin1(t).toLower());
    // Each inner select is an aggregate without grouping and gives exactly one row even if nothing
    // matches, so joining the three by commas gives one row too. Aliases must stay distinct across
    // all three, because the outer select takes every column.
    return QStringLiteral("select * from (select ") + stock.join(QStringLiteral(", ")) + QStringLiteral(" from StockChange") +
           window("Date_Time") + QStringLiteral(") s, (select ") + heads.join(QStringLiteral(", ")) + QStringLiteral(" from pj_ck") +
           window("Date_Time") + QStringLiteral(") h, (select sum(") + c("M_M_Money") + QStringLiteral(") as czje from M_Money") +
           window("M_DataTime") + QStringLiteral(") m");
}

bool TF_jb::Query()
{
    tp::BusyCursor busy;
    tp::ClientDataSet f;
    // On failure it leaves before the variables are cleared, so the last good figures and the page
    // on screen remain.
    if (!U_Public::Select_SQL(figuresSql(), f) || f.IsEmpty()) return false;
    // Adds nothing up: it reads a figure the statement has already summed.
    const auto sum = [&f](const char* name) { return f.FieldByName(QString::fromLatin1(name)).AsCurrency(); };
    const auto text = [](tp::Currency v) { return v.toString(2); };
    // A reference into m_data, so what is set here is also what Print() sends out.
    QMap<QString, QString>& v = m_data.variables;
    v.clear();
    v[QStringLiteral("rq1")] = AdvDateTimePicker1->dateTime().toString(kStamp);
    v[QStringLiteral("rq2")] = AdvDateTimePicker2->dateTime().toString(kStamp);
    v[QStringLiteral("操作员")] = AdvComboBox2->currentText();
    const tp::Currency bs = sum("bs_je"), by = sum("by_je"), ys = sum("ys_je"), yh = sum("yh_je"), cb = sum("xs_cb");
    const tp::Currency jf = sum("czje");
    // Starts from the members' payments and adds seven tenders. With 200 paid in by a member and
    // 50 spent from the card, the turnover is 200; adding fk_czk would make it 250.
    tp::Currency turnover = jf; // every tender but the stored-value card
    for (const char* t : {"fk_xj", "fk_xyk", "fk_djq", "fk_zfb", "fk_wx", "fk_qt1", "fk_qt2"}) turnover += sum(t);
    v[QStringLiteral("入库总额")] = text(sum("rk_je"));
    v[QStringLiteral("出库总额")] = text(sum("ck_je"));
    v[QStringLiteral("营业总额")] = text(ys - yh);
    v[QStringLiteral("销售成本")] = text(cb);
    v[QStringLiteral("优惠金额")] = text(yh);
    v[QStringLiteral("欠款金额")] = text(sum("qk_je"));
    // Shown without its sign, while the gross profit below uses bs as it comes.
    v[QStringLiteral("当日报损")] = text(bs < tp::Currency() ? -bs : bs);
    v[QStringLiteral("当日报溢")] = text(by);
    // With ys 1000, yh 50, cb 600, bs -20 and by 10 the result is 340.
    v[QStringLiteral("当日毛利")] = text(ys - yh - cb + bs + by);
    v[QStringLiteral("当日营业额")] = text(turnover);
    // The names in kDetail are Chinese char literals, hence fromUtf8; the column names are plain
    // ASCII.
    for (const auto& [name, column] : kDetail) v[QString::fromUtf8(name)] = text(sum(column));
    // Has to follow the loop, which sets 销售退货; before it the copy would be empty.
    v[QStringLiteral("商品退货金额")] = v.value(QStringLiteral("销售退货"));
    // Kind 6 has no line of its own in kDetail; it appears in the report through this sum.
    v[QStringLiteral("商品销售金额")] = text(sum("xsck") + sum("k6"));
    v[QStringLiteral("_RM_DateTime")] = QDateTime::currentDateTime().toString(kStamp);

    m_doc = tp::report::layout(m_template, m_data);
    // Only the first page is shown. A layout without pages clears the picture, so no earlier
    // report stays on screen.
    RMPreview1->setPixmap(m_doc.pages.isEmpty() ? QPixmap() : QPixmap::fromImage(tp::report::renderImage(m_doc, 0, 96)));
    // Set at the very end, once variables and page are both ready. It is not reset when the boxes
    // change, so Print() gives the period and operator of the last query.
    m_prepared = true;
    return true;
}

void TF_jb::Print()
{
    // never the empty figures of a statement not yet prepared
    if (!m_prepared && !Query()) return;
    // Replaces the time of the query with the time of printing; the figures stay as they were.
    m_data.variables[QStringLiteral("_RM_DateTime")] = QDateTime::currentDateTime().toString(kStamp);
    tp::report::printNow(m_template, m_data);
}

// Neither queries nor prints; the report comes from the other two buttons alone.
void TF_jb::HandOver() { U_Public::U_Login(1); }

void TF_jb::keyPressEvent(QKeyEvent* event)
{
    // Esc leaves the same way as 退出; all other keys keep the handling QDialog gives them.
    if (event->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    QDialog::keyPressEvent(event);
}
