/*
 * Runs a stocktake form with a three-step sheet on one tab and a query of past stocktakes on the
 * other. The sheet lives in ClientDataSet1: NewSheet and OpenSheet fill it from a dialog, imports
 * and typed counts work on it, and ShowPage derives the uncounted list in ClientDataSet2 and the
 * gain and loss list in ClientDataSet3 from it. Text in AdvEdit1 filters ClientDataSet1 as it
 * changes, so steps that need the whole sheet clear that box first. SaveSheet and PostSheet both
 * pass sheetChecks before sending anything to the server. Label2, Label4 and Label6 are state, not
 * just display: they hold the open sheet's warehouse, date and number until ClearForm blanks them.
 */
#include "TF_KcPd.h"

#include "StocktakeSheet.h"
#include "Widgets.h"
#include "TF_KcPd_in.h"
#include "TF_OpenPD.h"
#include "TF_PdNew.h"

#include "client_shell/widgets/DBGridEh.h"
#include "client_shell/documents/DocumentPackets.h"
#include "client_shell/F_SeTtitle.h"
#include "client_shell/printing/GridExport.h"
#include "client_shell/U_Public_DateMenu.h"
#include "client_shell/U_Public_Lookups.h"
#include "client_shell/U_Public_Session.h"
#include "server_access/ClientDataSet.h"
#include "server_access/DataSetModel.h"
#include "server_access/MsgService.h"
#include "server_access/ServerCall.h"
#include "server_access/U_Public_Net.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

using U_Public::QuotedStr;

namespace {

using inv::named;

using inv::button;

// Rows drawn by a colour the row's values choose; the sheet grid's count cell goes to the typed
// count rule instead of the model.
class RowDelegate : public QStyledItemDelegate {
public:
    using Colour = std::function<QColor(int row)>;
    using Typed = std::function<void(int row, const QString& field, const QString& text)>;
    // The colour function must be set, because it is called for each painted cell without a test.
    // The typed function may be empty, and then edits take the normal route into the model.
    RowDelegate(Colour colour, Typed typed, QObject* parent) : QStyledItemDelegate(parent), m_colour(std::move(colour)), m_typed(std::move(typed)) {}

    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        // An invalid colour means "keep the default". The palette's Text role is what unselected
        // cells use, so a selected row still shows the selection's own text colour.
        const QColor c = m_colour(index.row());
        if (c.isValid()) option->palette.setColor(QPalette::Text, c);
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        auto* e = qobject_cast<QLineEdit*>(editor);
        auto* m = qobject_cast<const tp::DataSetModel*>(model);
        // Falls back to the standard write when there is no typed rule, the editor is not a line
        // edit or the model is not a data set model. Otherwise the model is not written here at
        // all, and the typed function alone decides what the text does to the data.
        if (!m_typed || !e || !m) {
            QStyledItemDelegate::setModelData(editor, model, index);
            return;
        }
        m_typed(index.row(), m->fieldAt(index.column()), e->text());
    }

private:
    Colour m_colour;
    Typed m_typed;
};

void addTextColumns(DBGridEh* g, const QList<std::pair<const char*, const char*>>& cols)
{
    for (const auto& [f, t] : cols) g->addColumn(QString::fromLatin1(f), QString::fromUtf8(t));
}

bool flagAt(const tp::ClientDataSet& ds, int row, const char* field)
{
    // A missing column or a row outside the data set reads as false, so painting never reaches a
    // cell that does not exist.
    const int c = ds.FieldIndex(QString::fromLatin1(field));
    return c >= 0 && row >= 0 && row < ds.RecordCount() && ds.cellAt(row, c).toBool();
}

double numberAt(const tp::ClientDataSet& ds, int row, const char* field)
{
    const int c = ds.FieldIndex(QString::fromLatin1(field));
    if (c < 0 || row < 0 || row >= ds.RecordCount()) return 0;
    const QVariant v = ds.cellAt(row, c);
    return v.metaType() == QMetaType::fromType<tp::Currency>() ? v.value<tp::Currency>().toDouble() : v.toDouble();
}

const QString kcPdSection = QStringLiteral("F_KcPd");

} // namespace

TF_KcPd::TF_KcPd(QWidget* parent) : TDockForm(parent)
{
    setObjectName(kcPdSection);
    setWindowTitle(QStringLiteral("库存盘点"));
    ClientDataSet1 = new tp::ClientDataSet(QStringLiteral("ClientDataSet1"), this);
    ClientDataSet2 = new tp::ClientDataSet(QStringLiteral("ClientDataSet2"), this);
    ClientDataSet3 = new tp::ClientDataSet(QStringLiteral("ClientDataSet3"), this);
    CDS_Pd_DJ_Temp = new tp::ClientDataSet(QStringLiteral("CDS_Pd_DJ_Temp"), this);
    CDS_Pd = new tp::ClientDataSet(QStringLiteral("CDS_Pd"), this);
    CDS_Pd_DJ = new tp::ClientDataSet(QStringLiteral("CDS_Pd_DJ"), this);
    CDS_Pdcx = new tp::ClientDataSet(QStringLiteral("CDS_Pdcx"), this);
    // The fields are declared before the grids attach to these sets and before ClearForm empties
    // them, so both work on sets whose columns already exist.
    tp::doc::declare(*ClientDataSet1, stocktake::sheetFields());
    tp::doc::declare(*ClientDataSet2, stocktake::pageFields());
    tp::doc::declare(*ClientDataSet3, stocktake::pageFields());

    PageControl1 = named(new QTabWidget, "PageControl1");
    auto* sheetPage = named(new QWidget, "TabSheet1");
    auto* historyPage = named(new QWidget, "TabSheet2");
    buildSheetTab(sheetPage);
    buildHistoryTab(historyPage);
    PageControl1->addTab(sheetPage, QStringLiteral("商品盘点"));
    PageControl1->addTab(historyPage, QStringLiteral("历史盘点单"));
    auto* v = new QVBoxLayout(this);
    v->addWidget(PageControl1);

    // Comes after the layout has made both tabs descendants of the form, and before the edit
    // triggers below, which are meant to have the last word on DBGridEh1.
    U_Public::SetDBGrid(this);
    // F2 belongs to the form's commands, not to the cell editor
    DBGridEh1->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked | QAbstractItemView::AnyKeyPressed);
    // PostSheet neither reports success nor clears the sheet itself; these two hooks on m_road
    // supply the message and the clearing.
    m_road.afterPosting = [](const QString&) { tp::Msg::Info(QStringLiteral("修正库存完成！")); };
    m_road.nextSheet = [this] { ClearForm(); };
    // Needs the widgets and data sets made above. It does not touch the handler box, which is
    // filled next.
    ClearForm();
    U_Public::Load_Ygxx(AdvComboBox2, 0);
    // findText gives -1 when the name is not in the list. That leaves nothing selected, and
    // sheetChecks then asks for a handler before saving or posting.
    AdvComboBox2->setCurrentIndex(AdvComboBox2->findText(U_Public::Ht_Myyg));
    PageControl1->setCurrentIndex(0);
    // Comes last, when all grids have their columns; SaveGridLayouts is the other half of the
    // pair.
    U_Public::RestoreGridLayouts(this);
}

void TF_KcPd::buildSheetTab(QWidget* page)
{
    SpeedButton1 = button("SpeedButton1", QStringLiteral("新建"));
    SpeedButton2 = button("SpeedButton2", QStringLiteral("打开"));
    SpeedButton3 = button("SpeedButton3", QStringLiteral("导入商品"));
    SpeedButton4 = button("SpeedButton4", QStringLiteral("保存"));
    SpeedButton5 = button("SpeedButton5", QStringLiteral("修正库存"));
    SpeedButton6 = button("SpeedButton6", QStringLiteral("作废"));
    SpeedButton7 = button("SpeedButton7", QStringLiteral("打印"));
    SpeedButton8 = button("SpeedButton8", QStringLiteral("导出"));
    SpeedButton9 = button("SpeedButton9", QStringLiteral("退出"));
    auto* tools = new QHBoxLayout;
    for (QPushButton* b : {SpeedButton1, SpeedButton2, SpeedButton3, SpeedButton4, SpeedButton5, SpeedButton6, SpeedButton7,
                           SpeedButton8, SpeedButton9})
        tools->addWidget(b);
    tools->addStretch();
    connect(SpeedButton1, &QPushButton::clicked, this, &TF_KcPd::NewSheet);
    connect(SpeedButton2, &QPushButton::clicked, this, &TF_KcPd::OpenSheet);
    connect(SpeedButton3, &QPushButton::clicked, this, &TF_KcPd::ImportCounts);
    connect(SpeedButton4, &QPushButton::clicked, this, &TF_KcPd::SaveSheet);
    connect(SpeedButton5, &QPushButton::clicked, this, &TF_KcPd::PostSheet);
    connect(SpeedButton6, &QPushButton::clicked, this, &TF_KcPd::VoidSheet);
    connect(SpeedButton7, &QPushButton::clicked, this, &TF_KcPd::PrintPage);
    connect(SpeedButton8, &QPushButton::clicked, this, &TF_KcPd::ExportPage);
    connect(SpeedButton9, &QPushButton::clicked, this, &TF_KcPd::close);

    Label2 = named(new QLabel, "Label2");
    Label4 = named(new QLabel, "Label4");
    Label6 = named(new QLabel, "Label6");
    AdvComboBox2 = named(new QComboBox, "AdvComboBox2");
    auto* head = new QHBoxLayout;
    head->addWidget(new QLabel(QStringLiteral("盘点仓库：")));
    head->addWidget(Label2);
    head->addWidget(new QLabel(QStringLiteral("盘点日期：")));
    head->addWidget(Label4);
    head->addWidget(new QLabel(QStringLiteral("盘点单号：")));
    head->addWidget(Label6);
    head->addStretch();
    head->addWidget(new QLabel(QStringLiteral("经办人：")));
    head->addWidget(AdvComboBox2);

    PageControl2 = named(new QStackedWidget, "PageControl2");
    // page 1: counting
    auto* p1 = new QWidget;
    auto* v1 = new QVBoxLayout(p1);
    v1->addWidget(new QLabel(QStringLiteral("第一步：开始盘点（扫描或输入商品编号、名称、简码、条码，回车后输入盘点数量并确定；也可以直接在表格中输入盘点数量）")));
    AdvEdit1 = named(new QLineEdit, "AdvEdit1");
    AdvEdit1->setToolTip(QStringLiteral("可以输入编号、名称、简码、条码查询"));
    AdvEdit2 = named(new QLineEdit, "AdvEdit2");
    RadioButton1 = named(new QRadioButton(QStringLiteral("累加数量")), "RadioButton1");
    RadioButton2 = named(new QRadioButton(QStringLiteral("覆盖数量")), "RadioButton2");
    auto* g1 = new QButtonGroup(this);
    g1->addButton(RadioButton1);
    g1->addButton(RadioButton2);
    RadioButton1->setChecked(true);
    Button_count = button("Button_count", QStringLiteral("确定"));
    auto* count = new QHBoxLayout;
    count->addWidget(new QLabel(QStringLiteral("查询条件：")));
    count->addWidget(AdvEdit1, 2);
    count->addWidget(new QLabel(QStringLiteral("盘点数量：")));
    count->addWidget(AdvEdit2, 1);
    count->addWidget(RadioButton1);
    count->addWidget(RadioButton2);
    count->addWidget(Button_count);
    v1->addLayout(count);
    DBGridEh1 = named(new DBGridEh, "DBGridEh1");
    DBGridEh1->setTag(1);
    DBGridEh1->setDataSet(ClientDataSet1);
    addTextColumns(DBGridEh1, {{"spid", "商品编码"}, {"spmc", "商品名称"}, {"dw", "单位"},     {"lx", "类型"},     {"ch", "串号"},
                           {"kcsl", "库存数量"}, {"dj", "单价"},       {"pdsl", "盘点数量"}, {"yksl", "盈亏数量"}, {"ykje", "盈亏金额"},
                           {"ys", "颜色"},       {"pz", "配置"},       {"tm", "条码"}});
    DBGridEh1->setColumnKind({"dj", "ykje"}, ColumnKind::Money);
    // The columns must be added before this loop, since it walks the grid's own field list. It
    // leaves pdsl as the one editable column; the others come from the sheet or are worked out
    // from the count.
    for (const QString& f : DBGridEh1->columnFields())
        if (f != QLatin1String("pdsl")) DBGridEh1->dataModel()->setColumnReadOnly(f, true);
    DBGridEh1->setFooter(QStringLiteral("spid"), FooterValueType::StaticText, QStringLiteral("记录数："));
    DBGridEh1->setFooter(QStringLiteral("spmc"), FooterValueType::Count);
    for (const char* f : {"kcsl", "pdsl", "yksl", "ykje"}) DBGridEh1->setFooter(QString::fromLatin1(f), FooterValueType::Sum);
    // Rows whose zt is false are drawn in blue, the rest in the default colour. Item views do not
    // own their delegates, so the grid is passed as parent to have this one deleted with it.
    DBGridEh1->setItemDelegate(new RowDelegate(
        [this](int row) { return flagAt(*ClientDataSet1, row, "zt") ? QColor() : QColor(Qt::blue); },
        [this](int row, const QString& field, const QString& text) {
            // The delegate hands over edits of whatever column was open, so anything but pdsl is
            // dropped here, as is a row that has since gone.
            if (field != QLatin1String("pdsl") || row < 0 || row >= ClientDataSet1->RecordCount()) return;
            // Record numbers start at 1 and view rows at 0, so view row 0 is record 1. The move
            // has to come before typedCount, which is given no row and depends on the data set's
            // position.
            ClientDataSet1->setRecNo(row + 1);
            stocktake::typedCount(*ClientDataSet1, text);
        },
        DBGridEh1));
    v1->addWidget(DBGridEh1, 1);
    Button_next1 = button("Button_next1", QStringLiteral("下一步"));
    v1->addWidget(Button_next1, 0, Qt::AlignRight);
    // page 2: uncounted goods
    auto* p2 = new QWidget;
    auto* v2 = new QVBoxLayout(p2);
    v2->addWidget(new QLabel(QStringLiteral("第二步：显示未盘商品明细")));
    DBGridEh3 = named(new DBGridEh, "DBGridEh3");
    DBGridEh3->setDataSet(ClientDataSet2);
    addTextColumns(DBGridEh3, {{"spid", "商品编码"}, {"spmc", "商品名称"}, {"dw", "单位"}, {"lx", "类型"}, {"ch", "串号"},
                           {"dj", "单价"}, {"kcsl", "库存数量"}});
    DBGridEh3->setColumnKind(QStringLiteral("dj"), ColumnKind::Money);
    DBGridEh3->setFooter(QStringLiteral("spid"), FooterValueType::StaticText, QStringLiteral("记录数："));
    DBGridEh3->setFooter(QStringLiteral("spmc"), FooterValueType::Count);
    DBGridEh3->setFooter(QStringLiteral("kcsl"), FooterValueType::Sum);
    v2->addWidget(DBGridEh3, 1);
    Button_prev2 = button("Button_prev2", QStringLiteral("上一步"));
    Button_next2 = button("Button_next2", QStringLiteral("下一步"));
    auto* b2 = new QHBoxLayout;
    b2->addStretch();
    b2->addWidget(Button_prev2);
    b2->addWidget(Button_next2);
    v2->addLayout(b2);
    // page 3: gains and losses
    auto* p3 = new QWidget;
    auto* v3 = new QVBoxLayout(p3);
    v3->addWidget(new QLabel(QStringLiteral("第三步：显示盈亏明细并修正库存")));
    DBGridEh4 = named(new DBGridEh, "DBGridEh4");
    DBGridEh4->setDataSet(ClientDataSet3);
    addTextColumns(DBGridEh4, {{"spid", "商品编码"}, {"spmc", "商品名称"}, {"dw", "单位"}, {"lx", "类型"}, {"ch", "串号"},
                           {"kcsl", "库存数量"}, {"dj", "单价"}, {"pdsl", "盘点数量"}, {"yksl", "盈亏数量"}, {"ykje", "盈亏金额"}});
    DBGridEh4->setColumnKind({"dj", "ykje"}, ColumnKind::Money);
    for (const char* f : {"kcsl", "pdsl", "yksl", "ykje"}) DBGridEh4->setFooter(QString::fromLatin1(f), FooterValueType::Sum);
    // Losses are red and gains blue: a yksl of -2 paints the row red, 3 paints it blue, and 0
    // keeps the default colour. The empty second argument leaves editing to the standard delegate.
    DBGridEh4->setItemDelegate(new RowDelegate(
        [this](int row) {
            const double yk = numberAt(*ClientDataSet3, row, "yksl");
            return yk < 0 ? QColor(Qt::red) : yk > 0 ? QColor(Qt::blue) : QColor();
        },
        {}, DBGridEh4));
    v3->addWidget(DBGridEh4, 1);
    RadioButton3 = named(new QRadioButton(QStringLiteral("只修正盘点的商品")), "RadioButton3");
    RadioButton4 = named(new QRadioButton(QStringLiteral("未盘商品按0库存修正")), "RadioButton4");
    auto* g3 = new QButtonGroup(this);
    g3->addButton(RadioButton3);
    g3->addButton(RadioButton4);
    // Correcting the counted goods alone is the starting choice. PostSheet reads RadioButton4 to
    // decide, so the two buttons must stay exclusive.
    RadioButton3->setChecked(true);
    Button_prev3 = button("Button_prev3", QStringLiteral("上一步"));
    Button_post = button("Button_post", QStringLiteral("修正库存"));
    auto* b3 = new QHBoxLayout;
    b3->addWidget(RadioButton3);
    b3->addWidget(RadioButton4);
    b3->addStretch();
    b3->addWidget(Button_prev3);
    b3->addWidget(Button_post);
    v3->addLayout(b3);
    // The order of these three calls fixes the indexes 0, 1 and 2 that ShowPage, pageGrid and the
    // titles in PrintPage rely on. A page put in between would shift all of them.
    PageControl2->addWidget(p1);
    PageControl2->addWidget(p2);
    PageControl2->addWidget(p3);

    connect(Button_next1, &QPushButton::clicked, this, [this] { ShowPage(1); });
    connect(Button_prev2, &QPushButton::clicked, this, [this] { ShowPage(0); });
    connect(Button_next2, &QPushButton::clicked, this, [this] { ShowPage(2); });
    connect(Button_prev3, &QPushButton::clicked, this, [this] { ShowPage(1); });
    connect(Button_post, &QPushButton::clicked, this, &TF_KcPd::PostSheet);
    connect(Button_count, &QPushButton::clicked, this, &TF_KcPd::ConfirmCount);
    // Clearing the box from code also lands here, synchronously, so after AdvEdit1->clear() the
    // filter is already lifted by the next statement. Qt emits the signal just when the text
    // really changes, and not while it is blocked, as in ClearForm.
    connect(AdvEdit1, &QLineEdit::textChanged, this, [this](const QString& t) {
        tp::BusyCursor busy;
        stocktake::applyFilter(*ClientDataSet1, t);
    });
    // Both boxes hand their key presses to eventFilter, which makes a scan or search lead on to
    // the quantity and then back without the mouse.
    AdvEdit1->installEventFilter(this);
    AdvEdit2->installEventFilter(this);

    PopupMenu1 = new QMenu(this);
    QAction* withGoods = PopupMenu1->addAction(QStringLiteral("新建"));
    auto* sub = new QMenu(PopupMenu1);
    sub->addAction(QStringLiteral("带商品盘点单"), this, &TF_KcPd::NewSheet);
    withGoods->setMenu(sub);
    PopupMenu1->addAction(QStringLiteral("打开"), this, &TF_KcPd::OpenSheet);
    PopupMenu1->addAction(QStringLiteral("保存"), this, &TF_KcPd::SaveSheet);
    PopupMenu1->addAction(QStringLiteral("修正库存"), this, &TF_KcPd::PostSheet);
    PopupMenu1->addAction(QStringLiteral("作废"), this, &TF_KcPd::VoidSheet);
    PopupMenu1->addAction(QStringLiteral("删除商品"), this, &TF_KcPd::DeleteLine);
    PopupMenu1->addAction(QStringLiteral("打印"), this, &TF_KcPd::PrintPage);
    PopupMenu1->addAction(QStringLiteral("设置显示列"), this, [this] { U_Public::SeTtitle(DBGridEh1); });
    DBGridEh1->setContextMenuPolicy(Qt::CustomContextMenu);
    // For a scroll area Qt reports this position in viewport coordinates, so it is mapped through
    // the viewport; mapping through the grid itself would put the menu off by the header's size.
    connect(DBGridEh1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { PopupMenu1->popup(DBGridEh1->viewport()->mapToGlobal(p)); });

    StatusBar1 = named(new QLabel(QStringLiteral("  F2-新建 F3-打开 F4-导入商品  F6-保存 F8-作废 F9-打印 Esc-退出")), "StatusBar1");
    auto* v = new QVBoxLayout(page);
    v->addLayout(tools);
    v->addLayout(head);
    v->addWidget(PageControl2, 1);
    v->addWidget(StatusBar1);
}

void TF_KcPd::buildHistoryTab(QWidget* page)
{
    const QDate today = QDate::currentDate();
    // The range opens on the first of the current month and ends today: on the fifteenth it covers
    // the first to the fifteenth.
    DateTimePicker1 = named(new QDateEdit(QDate(today.year(), today.month(), 1)), "DateTimePicker1");
    DateTimePicker2 = named(new QDateEdit(today), "DateTimePicker2");
    for (QDateEdit* d : {DateTimePicker1, DateTimePicker2}) {
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        d->setCalendarPopup(true);
    }
    BitBtn1 = button("BitBtn1", QStringLiteral("查询"));
    SpeedButton_more = named(new QToolButton, "SpeedButton_more");
    SpeedButton_more->setText(QStringLiteral("更多查询"));
    // The menu is given both date boxes and the query button, so all three must exist by now.
    SpeedButton_more->setMenu(U_Public::QuickDateMenu(this, DateTimePicker1, DateTimePicker2, BitBtn1));
    SpeedButton_more->setPopupMode(QToolButton::InstantPopup);
    AdvComboBox3 = named(new QComboBox, "AdvComboBox3");
    // Index 0 stands for no restriction in both combo boxes, and QueryHistory adds a condition for
    // indexes above 0. The entry for all operators is inserted after the load so that it takes
    // that place.
    AdvComboBox3->addItem(QStringLiteral("所有仓库"));
    AdvComboBox3->addItems(U_Public::Ware_Name);
    AdvComboBox4 = named(new QComboBox, "AdvComboBox4");
    U_Public::Load_Czy(AdvComboBox4);
    AdvComboBox4->insertItem(0, QStringLiteral("所有操作员"));
    // Inserting an entry at the top can move the current index, so it is set back. This happens
    // before the signals are connected below, and therefore opening the form runs no query.
    AdvComboBox3->setCurrentIndex(0);
    AdvComboBox4->setCurrentIndex(0);
    SpeedButton10 = button("SpeedButton10", QStringLiteral("导出"));
    SpeedButton11 = button("SpeedButton11", QStringLiteral("打印"));
    SpeedButton12 = button("SpeedButton12", QStringLiteral("退出"));
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("盘点日期：")));
    row->addWidget(DateTimePicker1);
    row->addWidget(new QLabel(QStringLiteral("至")));
    row->addWidget(DateTimePicker2);
    row->addWidget(SpeedButton_more);
    row->addWidget(new QLabel(QStringLiteral("仓库名称：")));
    row->addWidget(AdvComboBox3);
    row->addWidget(new QLabel(QStringLiteral("操作员：")));
    row->addWidget(AdvComboBox4);
    for (QPushButton* b : {BitBtn1, SpeedButton10, SpeedButton11, SpeedButton12}) row->addWidget(b);
    row->addStretch();
    DBGridEh2 = named(new DBGridEh, "DBGridEh2");
    DBGridEh2->setDataSet(CDS_Pdcx);
    addTextColumns(DBGridEh2, {{"PD_ID", "盘点单号"}, {"Date_Time", "盘点日期"}, {"W_Name", "盘点仓库"}, {"P_ID", "商品编码"},
                           {"P_Name", "商品名称"}, {"T_P_Unit", "单位"},     {"P_Type", "型号"},     {"Part_SL", "库存数量"},
                           {"Part_CB", "单价"},   {"Part_ZJE", "库存总额"}, {"PD_SL", "盘点数量"}, {"YK_sl", "盈亏数量"},
                           {"YK_je", "盈亏金额"}, {"U_Name", "操作员"}});
    DBGridEh2->setColumnKind({"Part_CB", "Part_ZJE", "YK_je"}, ColumnKind::Money);
    QMenu* m = new QMenu(this);
    m->addAction(QStringLiteral("设置显示列"), this, [this] { U_Public::SeTtitle(DBGridEh2); });
    m->addAction(QStringLiteral("导    出"), this, [this] { U_Public::SaveExcel(DBGridEh2); });
    m->addAction(QStringLiteral("打    印"), this, [this] { U_Public::PrintGrid(DBGridEh2, QStringLiteral("历史盘点查询")); });
    DBGridEh2->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DBGridEh2, &QWidget::customContextMenuRequested, this, [this, m](const QPoint& p) { m->popup(DBGridEh2->viewport()->mapToGlobal(p)); });
    StatusBar2 = named(new QLabel(QStringLiteral("  F2-导出 F3-打印 Esc-退出")), "StatusBar2");
    connect(BitBtn1, &QPushButton::clicked, this, &TF_KcPd::QueryHistory);
    // Changing the warehouse or operator queries at once, while a changed date waits for the query
    // button.
    connect(AdvComboBox3, &QComboBox::currentIndexChanged, this, &TF_KcPd::QueryHistory);
    connect(AdvComboBox4, &QComboBox::currentIndexChanged, this, &TF_KcPd::QueryHistory);
    connect(SpeedButton10, &QPushButton::clicked, this, [this] { U_Public::SaveExcel(DBGridEh2); });
    connect(SpeedButton11, &QPushButton::clicked, this, [this] { U_Public::PrintGrid(DBGridEh2, QStringLiteral("历史盘点查询")); });
    connect(SpeedButton12, &QPushButton::clicked, this, &TF_KcPd::close);
    auto* v = new QVBoxLayout(page);
    v->addLayout(row);
    v->addWidget(DBGridEh2, 1);
    v->addWidget(StatusBar2);
}

// The warehouse label doubles as the mark of an open sheet, which holds even when the sheet has no
// lines.
bool TF_KcPd::sheetOpen() const { return !Label2->text().isEmpty(); }

void TF_KcPd::showSerialColumn(bool serial)
{
    // The three sheet grids switch together so that the serial number column agrees across all
    // steps; the history grid has no such column.
    for (DBGridEh* g : {DBGridEh1, DBGridEh3, DBGridEh4}) g->setColumnVisible(QStringLiteral("ch"), serial);
}

void TF_KcPd::ClearForm()
{
    Label2->clear();
    Label4->clear();
    Label6->clear();
    {
        // Signals are blocked so the clear does not run the filter through textChanged. The
        // explicit applyFilter call below then lifts the filter in every case, even when the box
        // was already empty, and before the data set is emptied.
        const QSignalBlocker block(AdvEdit1);
        AdvEdit1->clear();
    }
    stocktake::applyFilter(*ClientDataSet1, QString());
    ClientDataSet1->EmptyDataSet();
    ClientDataSet2->EmptyDataSet();
    ClientDataSet3->EmptyDataSet();
    AdvEdit2->clear();
    // Sets the index directly instead of calling ShowPage, as there is nothing to build from an
    // empty sheet.
    PageControl2->setCurrentIndex(0);
    // Tells m_road that the old sheet is gone; PostSheet takes its client key from the same
    // object.
    m_road.newSheet();
}

DBGridEh* TF_KcPd::pageGrid() const
{
    // Printing and export both go through here, so they follow the step on show. The default
    // covers the counting page as well as an index outside the known pages.
    switch (PageControl2->currentIndex()) {
    case 1: return DBGridEh3;
    case 2: return DBGridEh4;
    default: return DBGridEh1;
    }
}

void TF_KcPd::ShowPage(int page)
{
    // A list is rebuilt just on the way forward, from 0 to 1 or from 1 to 2. Going back from 2 to
    // 1 shows the uncounted list as it was built, which still fits because counts are entered on
    // page 0 and leaving that page passes through the rebuild again.
    if (page == 1 && PageControl2->currentIndex() == 0) {
        AdvEdit1->clear(); // the pages and the posting read the whole sheet
        // Tested after the filter is lifted, so a search that matches nothing is not mistaken for
        // an empty sheet.
        if (ClientDataSet1->IsEmpty()) {
            tp::Msg::Info(QStringLiteral("没有盘点商品，不能下一步操作！"));
            return;
        }
        tp::BusyCursor busy;
        stocktake::buildUncounted(*ClientDataSet1, *ClientDataSet2);
    } else if (page == 2 && PageControl2->currentIndex() == 1) {
        tp::BusyCursor busy;
        stocktake::buildGainLoss(*ClientDataSet1, *ClientDataSet3);
    }
    PageControl2->setCurrentIndex(page);
}

void TF_KcPd::NewSheet()
{
    if (!ClientDataSet1->IsEmpty() && !tp::Msg::Question(QStringLiteral("有商品正在盘点是否要生成新的盘点单吗？"))) return;
    ShowPage(0);
    AdvEdit1->clear();
    // The dialog fills a local set, not the sheet. Cancelling therefore keeps the current lines,
    // labels and number as they were.
    tp::ClientDataSet fresh;
    TF_PdNew dialog(fresh, this);
    if (dialog.exec() != QDialog::Accepted) return;
    // Must run before the copy and the labels below, because it empties ClientDataSet1 and blanks
    // all three labels.
    ClearForm();
    ClientDataSet1->CopyDataSet(fresh);
    if (!ClientDataSet1->IsEmpty()) ClientDataSet1->First();
    Label2->setText(dialog.warehouse());
    Label4->setText(QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
    Label6->setText(dialog.number());
    showSerialColumn(dialog.serial());
}

void TF_KcPd::OpenSheet()
{
    if (!ClientDataSet1->IsEmpty() && !tp::Msg::Question(QStringLiteral("有商品正在盘点是否要打开旧盘点单吗？"))) return;
    ShowPage(0);
    AdvEdit1->clear();
    tp::ClientDataSet fresh;
    TF_OpenPD dialog(fresh, this);
    if (dialog.exec() != QDialog::Accepted) return;
    ClearForm();
    ClientDataSet1->CopyDataSet(fresh);
    if (!ClientDataSet1->IsEmpty()) ClientDataSet1->First();
    Label2->setText(dialog.warehouse);
    Label4->setText(dialog.date);
    Label6->setText(dialog.number);
    // The saved sheet brings back its own handler. A name no longer in the list gives -1 and an
    // empty selection, which sheetChecks catches later.
    AdvComboBox2->setCurrentIndex(AdvComboBox2->findText(dialog.handler));
    showSerialColumn(dialog.serial);
}

void TF_KcPd::ImportCounts()
{
    if (!sheetOpen()) {
        tp::Msg::Info(QStringLiteral("请先新建盘点单，然后再导入！"));
        return;
    }
    ShowPage(0);
    AdvEdit1->clear(); // the first matching line of the whole sheet
    // Unlike the new and open dialogs, this one works directly on the live sheet, so its exec
    // result is not needed and there is nothing to copy afterwards.
    TF_KcPd_in dialog(*ClientDataSet1, Label6->text().isEmpty() ? QString() : Label2->text(), this);
    dialog.exec();
}

// Shared gate for saving and posting. It stops at the first failure, tells the user and returns
// false; a true result means that a warehouse, a number, a handler and at least one line are
// present and that the filter is off.
bool TF_KcPd::sheetChecks()
{
    AdvEdit1->clear(); // every line counts, not only those the filter box lets through
    if (Label2->text().isEmpty()) {
        tp::Msg::Info(QStringLiteral("盘点仓库不能为空，请先新建盘点单！"));
        return false;
    }
    if (Label6->text().isEmpty()) {
        tp::Msg::Info(QStringLiteral("请先新建盘点单！"));
        return false;
    }
    if (AdvComboBox2->currentText().isEmpty()) {
        ShowPage(0);
        tp::Msg::Info(QStringLiteral("请选择经办人！"));
        AdvComboBox2->setFocus();
        return false;
    }
    if (ClientDataSet1->IsEmpty()) {
        ShowPage(0);
        tp::Msg::Info(QStringLiteral("请选择要盘点的商品信息！"));
        return false;
    }
    return true;
}

bool TF_KcPd::SaveSheet()
{
    if (!sheetChecks()) return false;
    // The three header values go by position: warehouse, handler, sheet number. Swapping two would
    // still compile, since all are strings. The header set has to be built before its Data() is
    // read in the call below.
    stocktake::buildSavedHeader({Label2->text(), AdvComboBox2->currentText(), Label6->text()}, *CDS_Pd_DJ_Temp);
    const bool ok = U_Public::ServerCall(U_Public::Prefix{U_Public::PostingPrefix}, &TServerMethods1Client::Update_Kcpd_Temp,
                                         ClientDataSet1->Data(), CDS_Pd_DJ_Temp->Data());
    // The form is cleared on success alone, so a failed save leaves the counts in place for
    // another try.
    if (ok) ClearForm();
    return ok;
}

bool TF_KcPd::PostSheet()
{
    // The right is tested first, so a user without it gets neither the sheet checks nor the
    // confirmation question.
    if (!U_Public::CheckRight(tp::Rights::StocktakeCorrect)) return false;
    if (!sheetChecks()) return false;
    if (!tp::Msg::Question(QStringLiteral("是否确认要修正库存?\n建议修正库存前先备份数据库！\n修正库存后系统会自动产生报损报溢单，可以到报损报溢查询中查看。")))
        return false;
    const auto choice = RadioButton4->isChecked() ? stocktake::PostChoice::UncountedAsZero : stocktake::PostChoice::CountedOnly;
    tp::doc::StockHeader h;
    h.rq = Label4->text();
    h.warehouse = Label2->text();
    h.handler = AdvComboBox2->currentText();
    h.remark = QStringLiteral("库存盘点");
    h.oldId = Label6->text(); // the sheet is posted once: the server retires its saved copy
    // The key comes from m_road rather than from the sheet's number, and ClearForm is what
    // announces a new sheet to that object.
    h.clientKey = m_road.key();
    // The lambda holds h and choice by reference, so it must not be kept beyond this call. Lines
    // and header are built inside it, before their Data() is read, and the document number comes
    // back through djid.
    return m_road.post(
        [&](TServerMethods1Client& s, QString& djid) {
            stocktake::buildPostingLines(*ClientDataSet1, choice, *CDS_Pd);
            tp::doc::buildStockHeader(h, *CDS_Pd_DJ);
            return U_Public::Send(s, &TServerMethods1Client::Save_KcPd, djid, CDS_Pd->Data(), CDS_Pd_DJ->Data());
        },
        false);
}

void TF_KcPd::VoidSheet()
{
    // Declining leaves everything as it is; agreeing drops the lines, the labels and the derived
    // lists through ClearForm.
    if (!tp::Msg::Question(QStringLiteral("是否在作废本盘点单？"))) return;
    ClearForm();
}

void TF_KcPd::PrintPage()
{
    static const QStringList titles{QStringLiteral("库存盘点"), QStringLiteral("未盘商品明细"), QStringLiteral("盈亏明细表")};
    // The titles stand in page order. value() gives an empty title for an index outside the list,
    // where operator[] would not be allowed.
    U_Public::PrintGrid(pageGrid(), titles.value(PageControl2->currentIndex()));
}

void TF_KcPd::ExportPage() { U_Public::SaveExcel(pageGrid()); }

void TF_KcPd::ConfirmCount()
{
    // Focus returns to the search box first, so a scanner can go straight on to the next article.
    // The two error paths below move it to the quantity instead.
    AdvEdit1->selectAll();
    AdvEdit1->setFocus();
    if (ClientDataSet1->IsEmpty()) return;
    // The limit counts characters, decimal point included, not the size of the number: 999.000 has
    // seven and passes, 12345678 has eight and is refused.
    if (AdvEdit2->text().size() >= 8) {
        tp::Msg::Info(QStringLiteral("盘点数量太大，请重新输入！"));
        AdvEdit2->setFocus();
        return;
    }
    tp::BusyCursor busy;
    // RadioButton1 picks between adding to the count and replacing it: with 3 already counted,
    // entering 2 is meant to give 5 in the first mode and 2 in the second.
    if (stocktake::confirmCount(*ClientDataSet1, AdvEdit2->text(), RadioButton1->isChecked()) == stocktake::CountResult::NotANumber) {
        // The normal cursor is put back before the message opens, since busy would otherwise stay
        // in force until the method returns.
        busy.restore();
        tp::Msg::Info(QStringLiteral("盘点数量不正确，请重新输入！"));
        AdvEdit2->setFocus();
        return;
    }
    // Clearing the box after a good count also lifts the filter, so the next search starts from
    // the whole sheet. After a bad count the text stays, and the filtered lines with it.
    AdvEdit1->clear();
}

void TF_KcPd::DeleteLine()
{
    if (ClientDataSet1->IsEmpty()) return;
    if (!tp::Msg::Question(QStringLiteral("是否要删除该商品信息?"))) return;
    // Removes the line the data set stands on, without telling the server; the change travels with
    // the next save or post.
    ClientDataSet1->Delete();
}

void TF_KcPd::QueryHistory()
{
    tp::BusyCursor busy;
    // Differences are worked out by the server: with Part_SL 10, PD_SL 8 and Part_CB 5, YK_sl is
    // -2, YK_je is -10 and Part_ZJE is 50. The inner join drops records whose article is not in
    // PartBasic. The date test compares the first ten characters as text, which sorts like dates
    // in yyyy-MM-dd form, and includes both end days whatever the time part.
    QString sql = QStringLiteral(
        "select a.id,a.W_Name,a.P_ID,b.P_Name,a.Part_SL,a.Part_CB,a.PD_SL,a.PDZT,b.P_Unit,b.P_Type,a.Date_Time,a.U_Name,a.PD_ID,"
        "a.Personnel_Name,a.PD_SL-a.Part_SL as YK_sl,(a.PD_SL-a.Part_SL)*a.Part_CB as YK_je,a.Part_SL*a.Part_CB as Part_ZJE,"
        "b.P_Unit as T_P_Unit,b.P_Tm as T_P_Tm from StockPD a join PartBasic b on a.P_ID=b.P_ID where a.PDZT<>0"
        " and substr(a.Date_Time,1,10)>=%1 and substr(a.Date_Time,1,10)<=%2")
                      .arg(QuotedStr(DateTimePicker1->date().toString(QStringLiteral("yyyy-MM-dd"))),
                           QuotedStr(DateTimePicker2->date().toString(QStringLiteral("yyyy-MM-dd"))));
    // The chosen texts go through QuotedStr because they become part of the SQL; a quote in a name
    // would otherwise end the literal early.
    if (AdvComboBox3->currentIndex() > 0) sql += QStringLiteral(" and a.W_Name=") + QuotedStr(AdvComboBox3->currentText());
    if (AdvComboBox4->currentIndex() > 0) sql += QStringLiteral(" and a.U_Name=") + QuotedStr(AdvComboBox4->currentText());
    // The order is added last, after any optional conditions, as SQL requires. Newest records come
    // first, with the sheet number and id settling ties.
    U_Public::Select_SQL(sql + QStringLiteral(" order by a.Date_Time desc,a.PD_ID,a.id"), *CDS_Pdcx);
}

bool TF_KcPd::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
        if (watched == AdvEdit1) {
            // Enter accepts the current line and offers its stock quantity as the count, to three
            // decimals, so 12.5 appears as 12.500. It is selected so that typing replaces it.
            // Enter is swallowed even when no line matches, which keeps it from reaching the form.
            if (enter) {
                if (!ClientDataSet1->IsEmpty() && ClientDataSet1->RecNo() > 0) {
                    AdvEdit2->setText(QString::number(ClientDataSet1->FieldByName(QStringLiteral("kcsl")).AsFloat(), 'f', 3));
                    AdvEdit2->selectAll();
                    AdvEdit2->setFocus();
                }
                return true;
            }
            // The arrows move through the matching lines while the focus stays in the search box,
            // so a line can be picked without leaving the text.
            if (k->key() == Qt::Key_Up || k->key() == Qt::Key_Down) {
                if (k->key() == Qt::Key_Up) ClientDataSet1->Prior();
                else ClientDataSet1->Next();
                return true;
            }
        } else if (watched == AdvEdit2 && enter) {
            ConfirmCount();
            return true;
        }
    }
    return TDockForm::eventFilter(watched, event);
}

void TF_KcPd::keyPressEvent(QKeyEvent* event)
{
    // The keypad modifier is let through, but combinations with Shift, Ctrl or Alt are not, so
    // they keep whatever meaning the base form gives them.
    if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
        // The same key means different things on the two tabs: F2 starts a new sheet here but
        // exports on the history tab. Keys without a case, Esc among them, go on to TDockForm.
        if (PageControl1->currentIndex() == 0) {
            switch (event->key()) {
            case Qt::Key_F2: NewSheet(); return;
            case Qt::Key_F3: OpenSheet(); return;
            case Qt::Key_F4: ImportCounts(); return;
            case Qt::Key_F6: SaveSheet(); return;
            case Qt::Key_F7: PostSheet(); return;
            case Qt::Key_F8: VoidSheet(); return;
            case Qt::Key_F9: PrintPage(); return;
            default: break;
            }
        } else {
            switch (event->key()) {
            case Qt::Key_F2: U_Public::SaveExcel(DBGridEh2); return;
            case Qt::Key_F3: U_Public::PrintGrid(DBGridEh2, QStringLiteral("历史盘点查询")); return;
            default: break;
            }
        }
    }
    TDockForm::keyPressEvent(event);
}

void TF_KcPd::closeEvent(QCloseEvent* event)
{
    // Once the user has agreed, the flag keeps a further close event from asking again while the
    // lines are still there. A refusal ignores the event, which is how Qt is told to keep the
    // widget open.
    if (!m_closeConfirmed && !ClientDataSet1->IsEmpty()) {
        if (!tp::Msg::Question(QStringLiteral("有商品正在盘点是否确认要退出?"))) {
            event->ignore();
            return;
        }
        m_closeConfirmed = true;
    }
    TDockForm::closeEvent(event);
}

void TF_KcPd::SaveGridLayouts() { U_Public::SaveGridLayouts(this); }
