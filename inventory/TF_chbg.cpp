/*
 * Lists the recorded changes of serial numbers and lets the operator add or delete an entry.
 * TF_chbg is a query form: its base supplies the filters and the grid, runQuery fills the grid,
 * and addChange opens TF_chbg_add and queries again after OK. In that dialog loadOld looks up the
 * old number in StockChange, testNew checks that the new one has no rows there, and save records
 * the change, applies it and takes the record back if applying fails. The three share the m_
 * fields that loadOld fills.
 */
#include "TF_chbg.h"

#include "client_shell/widgets/DBGridEh.h"
#include "client_shell/widgets/PickerSupport.h"
#include "client_shell/U_Public_Session.h"
#include "server_access/ClientDataSet.h"
#include "server_access/MsgService.h"
#include "server_access/U_Public_Net.h"
#include "protocol/StatementsInventory.h"

#include <QDateTime>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using U_Public::QuotedStr;

namespace {

// A free function, because the base constructor needs the result before the members of TF_chbg
// exist. The criteria chosen here, a period and a text, are the ones runQuery evaluates.
TQueryForm::Setup chbgSetup()
{
    TQueryForm::Setup s;
    s.form = QStringLiteral("F_chbg");
    s.caption = QStringLiteral("串号变更");
    s.criteria = TQueryForm::Dates | TQueryForm::Text;
    s.textLabel = QStringLiteral("输入商品信息或串号查询：");
    return s;
}

} // namespace

TF_chbg::TF_chbg(QWidget* parent) : TQueryForm(chbgSetup(), parent)
{
    SpeedButton_add = toolButton("SpeedButton_add", QStringLiteral("添加"));
    SpeedButton_del = toolButton("SpeedButton_del", QStringLiteral("删除"));
    connect(SpeedButton_add, &QPushButton::clicked, this, &TF_chbg::addChange);
    connect(SpeedButton_del, &QPushButton::clicked, this, &TF_chbg::deleteChange);
    auto* note = new QLabel(QStringLiteral("串号变更可以把程序中出现过的串号更换成另外一个串号，") + u'\n' +
                                QStringLiteral("更换成功后，所有原始串号将会更换成新的串号。"),
                            this);
    note->setObjectName(QStringLiteral("Label_note"));
    addCriterion(note);

    const int t = addTab(QStringLiteral("串号变更"), QStringLiteral("DBGridEh1"), QStringLiteral("CDS_chbg"));
    // Must be set before Query at the end of the constructor, since runQuery writes its result
    // into this dataset.
    CDS_chbg = dataSet(t);
    DBGridEh* g = grid(t);
    const struct {
        const char* field;
        const char* title;
    } cols[] = {{"rq", "变更日期"},    {"ch1", "变更前串号"}, {"ch2", "变更后串号"}, {"P_ID", "商品编码"}, {"P_Name", "商品名称"},
                {"P_Unit", "单位"},    {"ys", "颜色"},        {"u_name", "操作员"},  {"dj_bz", "影响单据"}, {"bz", "备注"}};
    // The field names have to match the columns selected in runQuery.
    for (const auto& c : cols) g->addColumn(QString::fromLatin1(c.field), QString::fromUtf8(c.title));
    g->setFooter(QStringLiteral("rq"), FooterValueType::Count);
    finishSetup();
    Query();
}

// The tab number is ignored because the form has a single tab. The condition 1 = 1 lets each
// filter be appended with a leading "and", whether or not another one precedes it.
void TF_chbg::runQuery(int)
{
    QString sql = QStringLiteral("select a.id, a.rq, a.ch1, a.ch2, a.P_ID, b.P_Name, b.P_Unit, a.ys, a.u_name, a.dj_bz, a.bz "
                                 "from chbg a join PartBasic b on a.P_ID = b.P_ID where 1 = 1") +
                  periodFilter(QStringLiteral("a.rq"));
    // The text is looked for in the old and the new number alike, so an entry is found from either
    // side of the change, and also in the product's code and names.
    if (!textBlank())
        sql += QStringLiteral(" and ") + textMatches({QStringLiteral("a.ch1"), QStringLiteral("a.ch2"), QStringLiteral("a.P_ID"),
                                                      QStringLiteral("b.P_Name"), QStringLiteral("b.P_NameShort")});
    sql += QStringLiteral(" order by a.id");
    if (U_Public::Select_SQL(sql, *CDS_chbg) && !CDS_chbg->IsEmpty()) CDS_chbg->First();
}

void TF_chbg::addChange()
{
    TF_chbg_add dlg(this);
    // Reads the list again so that the new entry appears with its id and product data; after a
    // cancel the list stays as it is.
    if (dlg.exec() == QDialog::Accepted) Query();
}

// Asks first and then deletes by the entry's id. The row leaves the grid only if the server
// accepted the deletion, so a failure keeps it visible.
void TF_chbg::deleteChange()
{
    if (!CDS_chbg->Active() || CDS_chbg->IsEmpty()) return;
    if (!tp::Msg::Question(QStringLiteral("是否要删除该信息?"))) return;
    const qint64 id = CDS_chbg->FieldByName(QStringLiteral("id")).AsLargeInt();
    bool ok = false;
    {
        tp::BusyCursor busy;
        ok = U_Public::Exec_SQL(tp::Statements::inventory::serialChangeDelete, {id});
    }
    if (ok) CDS_chbg->Delete();
}

// ---------------------------------------------------------------------------------------------

TF_chbg_add::TF_chbg_add(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_chbg_add"));
    setWindowTitle(QStringLiteral("增加串号变更"));
    setModal(true);
    auto label = [this](const char* name) {
        auto* l = new QLabel(this);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    Label_ch = label("Label_ch");
    Label_spbh = label("Label_spbh");
    Label_spmc = label("Label_spmc");
    Label_ys = label("Label_ys");
    Label_djbz = label("Label_djbz");
    Label_djbz->setWordWrap(true);
    auto edit = [this](const char* name) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        return e;
    };
    AdvEdit_old = edit("AdvEdit_old");
    AdvEdit_new = edit("AdvEdit_new");
    AdvEdit_bz = edit("AdvEdit_bz");
    Button_save = Picker::button(this, "Button_save", QStringLiteral("保存(F5)"));
    Button_exit = Picker::button(this, "Button_exit", QStringLiteral("取消(Esc)"));

    auto* info = new QGroupBox(QStringLiteral("更换串号的商品信息"), this);
    auto* f1 = new QFormLayout(info);
    f1->addRow(QStringLiteral("串    号："), Label_ch);
    f1->addRow(QStringLiteral("商品编号："), Label_spbh);
    f1->addRow(QStringLiteral("商品名称："), Label_spmc);
    f1->addRow(QStringLiteral("颜    色："), Label_ys);
    f1->addRow(QStringLiteral("影响单据："), Label_djbz);
    auto* input = new QGroupBox(QStringLiteral("输入更换串号并点击回车键"), this);
    auto* f2 = new QFormLayout(input);
    f2->addRow(QStringLiteral("要更换的串号："), AdvEdit_old);
    f2->addRow(QStringLiteral("更换后的串号："), AdvEdit_new);
    f2->addRow(QStringLiteral("更换备注信息："), AdvEdit_bz);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button_save);
    buttons->addWidget(Button_exit);
    auto* v = new QVBoxLayout(this);
    v->addWidget(info);
    v->addWidget(input);
    v->addLayout(buttons);

    // Enter leads through the boxes: a found old number moves the focus to the new one, a free new
    // number moves it to the remark, and Enter there presses the save button.
    connect(AdvEdit_old, &QLineEdit::returnPressed, this, [this] { loadOld(); });
    connect(AdvEdit_new, &QLineEdit::returnPressed, this, [this] {
        if (testNew()) AdvEdit_bz->setFocus();
    });
    connect(AdvEdit_bz, &QLineEdit::returnPressed, Button_save, &QPushButton::click);
    connect(Button_save, &QPushButton::clicked, this, [this] { save(); });
    connect(Button_exit, &QPushButton::clicked, this, &QDialog::reject);
}

// Looks up the old number and keeps what save will record: product, colour and the documents
// concerned. Returns true only when rows were found; otherwise it shows a message and puts the
// focus back on the old number.
bool TF_chbg_add::loadOld()
{
    const QString ch = AdvEdit_old->text().trimmed();
    if (ch.isEmpty()) {
        tp::Msg::Info(QStringLiteral("请输入要更换的串号！"));
        AdvEdit_old->setFocus();
        return false;
    }
    tp::ClientDataSet rows;
    bool found = false;
    {
        tp::BusyCursor busy;
        // Ordered by Auto_ID, so the row with the lowest one supplies the product and colour
        // below.
        found = U_Public::Select_SQL(QStringLiteral("select a.id, a.P_ID, b.P_Name, a.ys, a.ch from StockChange a join PartBasic b on "
                                                    "a.P_ID = b.P_ID where a.ch = %1 order by a.Auto_ID")
                                         .arg(QuotedStr(ch)),
                                     rows) &&
                !rows.IsEmpty();
    }
    if (!found) {
        for (QLabel* l : {Label_ch, Label_spbh, Label_spmc, Label_ys, Label_djbz}) l->clear();
        // Clearing m_loaded along with the rest makes save look the number up again, so details of
        // an earlier number cannot end up in a record.
        m_loaded.clear();
        m_pid.clear();
        m_ys.clear();
        m_djbz.clear();
        tp::Msg::Info(QStringLiteral("要更换的串号不存在，请重新输入！"));
        AdvEdit_old->setFocus();
        return false;
    }
    rows.First();
    m_loaded = rows.FieldByName(QStringLiteral("ch")).AsString();
    m_pid = rows.FieldByName(QStringLiteral("P_ID")).AsString();
    m_ys = rows.FieldByName(QStringLiteral("ys")).AsString();
    Label_ch->setText(m_loaded);
    Label_spbh->setText(m_pid);
    Label_spmc->setText(rows.FieldByName(QStringLiteral("P_Name")).AsString());
    Label_ys->setText(m_ys);
    m_djbz.clear();
    // Continues from the first row and adds the document id of each row with a semicolon, so rows
    // of documents 12 and 15 give "12;15;".
    for (; !rows.Eof(); rows.Next()) m_djbz += rows.FieldByName(QStringLiteral("id")).AsString() + u';';
    Label_djbz->setText(m_djbz);
    AdvEdit_new->setFocus();
    return true;
}

// Returns true only if the read worked and StockChange has no row with the new number. Called on
// Enter in the new box and once more by save.
bool TF_chbg_add::testNew()
{
    tp::ClientDataSet rows;
    {
        tp::BusyCursor busy;
        // a failed read counts as taken: nothing is replaced on a guess
        if (!U_Public::Select_SQL(QStringLiteral("select 1 as x from StockChange where ch = %1").arg(QuotedStr(AdvEdit_new->text().trimmed())),
                                  rows))
            return false;
    }
    // The query returns a constant per match, since only the existence of a row matters.
    if (rows.IsEmpty()) return true;
    tp::Msg::Info(QStringLiteral("更换后的串号已经存在，请重新输入！"));
    AdvEdit_new->setFocus();
    return false;
}

// Returns false with the dialog still open whenever a check or a statement fails. The history
// record is written before the replacement, so a change is not applied without one.
bool TF_chbg_add::save()
{
    const QString oldCh = AdvEdit_old->text().trimmed(), newCh = AdvEdit_new->text().trimmed();
    if (oldCh.isEmpty()) {
        tp::Msg::Info(QStringLiteral("要换后的串号不能为空，请重新输入！"));
        AdvEdit_old->setFocus();
        return false;
    }
    if (newCh.isEmpty()) {
        tp::Msg::Info(QStringLiteral("更换后的串号不能为空，请重新输入！"));
        AdvEdit_new->setFocus();
        return false;
    }
    // The old number may have been edited after the last lookup, or Enter was never pressed. With
    // A1 loaded and B2 in the box, the lookup runs again, so that m_pid, m_ys and m_djbz belong to
    // B2.
    if (oldCh != m_loaded && !loadOld()) return false;
    // Repeated here because the new box may have changed since Enter. It also refuses an old
    // number replaced by itself, as that number is found in StockChange.
    if (!testNew()) return false;
    tp::BusyCursor busy;
    // Taken once and kept, because the undo below passes the same time, numbers and operator to
    // name the record just written.
    const QString rq = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    const QString bz = AdvEdit_bz->text().trimmed();
    namespace st = tp::Statements::inventory;
    // If the record is refused, the method ends before the replacement is tried.
    if (!U_Public::Exec_SQL(st::serialChangeRecord, {rq, m_pid, oldCh, newCh, m_ys, U_Public::U_Name, bz, m_djbz})) return false;
    // The new number comes first here, the reverse of the order in the record and undo statements;
    // swapping them would turn the replacement around.
    if (!U_Public::Exec_SQL(st::serialChangeApply, {newCh, oldCh})) {
        // the replacement was refused (reported there): the history names no change that never happened
        U_Public::Exec_SQL(st::serialChangeUndo, {rq, oldCh, newCh, U_Public::U_Name});
        return false;
    }
    // Makes exec in addChange return Accepted, which refreshes the list.
    accept();
    return true;
}

void TF_chbg_add::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F5) {
        // Goes through the button, so F5 does nothing while the button is disabled.
        Button_save->click();
        return;
    }
    // A line edit passes Enter on to the dialog after emitting returnPressed. Without this return
    // QDialog could press a default button in addition to the step the box has just taken.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) return; // the boxes handle Enter
    QDialog::keyPressEvent(event);
}
