/*
 * Imports goods lines from a spreadsheet into the document lines in CDS. OpenFile reads the header
 * row and offers its names in six boxes that map columns to fields; RzBitBtn1Click then walks the
 * data rows, and importRow looks each code up in PartBasic, works out price and quantity and posts
 * one line. A row that fails is logged and counted, and the next one still runs. The sheet stays
 * open between the steps because cells are read during the import. CDS and Tag have to be set
 * before the import starts.
 */
#include "F_Excel_IN.h"

#include "server_access/MsgService.h"
#include "server_access/U_Public_Net.h"
#include "protocol/Currency.h"
#include "protocol/Exception.h"
#include "server_access/ClientDataSet.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

// First entry of each optional box; the column arithmetic in OpenFile and importRow relies on it
// being at index 0.
const QString kNone = QStringLiteral("无");
// Bounds the absolute value and is itself allowed: 999999999 and -999999999 pass, 1000000000 is
// refused.
constexpr double kLargest = 999999999.0;

// A static inside the function is built on first use, so it does not depend on the order in which
// globals are initialised. The reference lets setFileChooser replace it.
TF_Excel_IN::FileChooser& chooserHook()
{
    static TF_Excel_IN::FileChooser c;
    return c;
}

// A cell taken as a number, as a price or quantity; the reason in the exception otherwise.
double toNumber(const QString& text)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v)) throw tp::Exception(QStringLiteral("“%1”不是有效的数字").arg(text));
    if (std::fabs(v) > kLargest) throw tp::Exception(QStringLiteral("“%1”超出允许的范围（不大于999999999）").arg(text));
    return v;
}

} // namespace

// Returns the chooser that was set, so a caller can put it back later; an empty one brings back
// Qt's own file dialog.
TF_Excel_IN::FileChooser TF_Excel_IN::setFileChooser(FileChooser chooser)
{
    FileChooser previous = chooserHook();
    chooserHook() = std::move(chooser);
    return previous;
}

TF_Excel_IN::TF_Excel_IN(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Excel_IN"));
    setWindowTitle(QStringLiteral("导入Excel文件"));
    setModal(true);

    PageControl1 = new QStackedWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));

    // page 1: set-up
    auto* page1 = new QWidget(PageControl1);
    page1->setObjectName(QStringLiteral("TabSheet1"));
    auto* v1 = new QVBoxLayout(page1);
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(new QLabel(QStringLiteral("选择导入文件："), page1));
    Edit1 = new QLineEdit(page1);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setReadOnly(true);
    SpeedButton1 = new QToolButton(page1);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setText(QStringLiteral("..."));
    fileRow->addWidget(Edit1, 1);
    fileRow->addWidget(SpeedButton1);
    v1->addLayout(fileRow);
    for (const QString& line : {QStringLiteral("选择商品编码、单价、数量、串号、颜色、配置"),
                                QStringLiteral("在Excel文件中对应的字段。商品编码必选；有串号"),
                                QStringLiteral("商品串号必选；无串号商品数量必选。")})
        v1->addWidget(new QLabel(line, page1));
    auto* form = new QFormLayout;
    const QStringList captions{QStringLiteral("商品编码对应字段："), QStringLiteral("商品单价对应字段："),
                               QStringLiteral("商品数量对应字段："), QStringLiteral("商品串号对应字段："),
                               QStringLiteral("商品颜色对应字段："), QStringLiteral("商品配置对应字段：")};
    // Addresses of the members, so the loop can create each box and store it. The order has to
    // match the captions, and the object names follow it too.
    QComboBox** boxes[] = {&ComboBox1, &ComboBox2, &ComboBox3, &ComboBox4, &ComboBox5, &ComboBox6};
    for (int i = 0; i < 6; ++i) {
        auto* c = new QComboBox(page1);
        c->setObjectName(QStringLiteral("ComboBox%1").arg(i + 1));
        // Enabled by OpenFile once there are headers to choose from.
        c->setEnabled(false);
        *boxes[i] = c;
        form->addRow(captions[i], c);
    }
    v1->addLayout(form);
    auto* b1 = new QHBoxLayout;
    RzBitBtn1 = new QPushButton(QStringLiteral("开始导入"), page1);
    RzBitBtn1->setObjectName(QStringLiteral("RzBitBtn1"));
    RzBitBtn2 = new QPushButton(QStringLiteral("退出(Esc)"), page1);
    RzBitBtn2->setObjectName(QStringLiteral("RzBitBtn2"));
    b1->addStretch();
    b1->addWidget(RzBitBtn1);
    b1->addWidget(RzBitBtn2);
    v1->addLayout(b1);

    // page 2: log
    auto* page2 = new QWidget(PageControl1);
    page2->setObjectName(QStringLiteral("TabSheet2"));
    auto* v2 = new QVBoxLayout(page2);
    Memo1 = new QPlainTextEdit(page2);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    RzBitBtn3 = new QPushButton(QStringLiteral("退出(Esc)"), page2);
    RzBitBtn3->setObjectName(QStringLiteral("RzBitBtn3"));
    auto* b2 = new QHBoxLayout;
    b2->addStretch();
    b2->addWidget(RzBitBtn3);
    v2->addWidget(Memo1, 1);
    v2->addLayout(b2);

    PageControl1->addWidget(page1);
    PageControl1->addWidget(page2);
    // The import switches to the log page and nothing here switches back, so one dialog serves one
    // import.
    PageControl1->setCurrentIndex(0);
    auto* main = new QVBoxLayout(this);
    main->addWidget(PageControl1);
    resize(460, 400);

    for (QPushButton* b : {RzBitBtn1, RzBitBtn2, RzBitBtn3}) b->setAutoDefault(false);
    connect(SpeedButton1, &QToolButton::clicked, this, &TF_Excel_IN::SpeedButton1Click);
    connect(RzBitBtn1, &QPushButton::clicked, this, &TF_Excel_IN::RzBitBtn1Click);
    // Both exit buttons reject, and accept() is not called here, so the result of exec() does not
    // tell whether lines were imported.
    connect(RzBitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    connect(RzBitBtn3, &QPushButton::clicked, this, &QDialog::reject);
}

TF_Excel_IN::~TF_Excel_IN() { m_sheet.close(); }

QString TF_Excel_IN::ChooseFile(QWidget* parent)
{
    // An empty name means the user cancelled, and SpeedButton1Click then keeps the present file.
    return chooserHook() ? chooserHook()(parent)
                         : QFileDialog::getOpenFileName(parent, QString(), QString(), QStringLiteral("Excel文件 (*.xls *.xlsx *.csv)"));
}

void TF_Excel_IN::SpeedButton1Click()
{
    const QString name = ChooseFile(this);
    if (!name.isEmpty()) OpenFile(name);
}

bool TF_Excel_IN::OpenFile(const QString& fileName)
{
    Edit1->setText(fileName);
    QString error;
    bool ok;
    {
        // The inner block ends the wait cursor before an error box can appear.
        tp::BusyCursor busy;
        ok = m_sheet.open(fileName, &error);
    }
    if (!ok) {
        tp::Msg::Box(QStringLiteral("打开EXCEL文件失败,错误信息:") + error, tp::Msg::CaptionQuestion, QMessageBox::Ok,
                     QMessageBox::Critical);
        m_sheet.close();
        return false;
    }
    QStringList headers;
    // Stops at the first blank header, so list positions and sheet columns stay in step. With
    // 商品编码, 单价, a blank and 数量 in columns 1 to 4, only the first two are offered.
    for (int c = 1; c <= MaxHeaders; ++c) {
        const QString h = m_sheet.cell(1, c);
        if (h.trimmed().isEmpty()) break;
        headers << h;
    }
    ComboBox1->clear();
    ComboBox1->addItems(headers);
    // The name has to match exactly. When it is not found, indexOf gives -1, the box stays without
    // a choice and RzBitBtn1Click refuses to start.
    ComboBox1->setCurrentIndex(int(headers.indexOf(QStringLiteral("商品编码"))));
    const QStringList wanted{QStringLiteral("单价"), QStringLiteral("数量"), QStringLiteral("串号"), QStringLiteral("颜色"),
                             QStringLiteral("配置")};
    QComboBox* optional[] = {ComboBox2, ComboBox3, ComboBox4, ComboBox5, ComboBox6};
    // With 无 in front, the box index equals the 1-based sheet column: for headers 商品编码, 单价, 数量 the
    // name 数量 is at position 2 of the list, and the box is set to 3, which is column 3.
    for (int i = 0; i < 5; ++i) {
        optional[i]->clear();
        optional[i]->addItem(kNone);
        optional[i]->addItems(headers);
        optional[i]->setCurrentIndex(int(headers.indexOf(wanted[i])) + 1); // not found: 无
    }
    for (QComboBox* c : {ComboBox1, ComboBox2, ComboBox3, ComboBox4, ComboBox5, ComboBox6}) c->setEnabled(true);
    return true;
}

void TF_Excel_IN::log(const QString& line) { Memo1->appendPlainText(line); }

void TF_Excel_IN::RzBitBtn1Click()
{
    if (ComboBox1->currentIndex() < 0) {
        tp::Msg::Info(QStringLiteral("请选商品编码对应字段！"));
        ComboBox1->setFocus();
        return;
    }
    tp::BusyCursor busy;
    PageControl1->setCurrentIndex(1);
    int ok = 0, failed = 0;
    // This box has no 无 entry, so its index is one less than the sheet column.
    const int codeColumn = ComboBox1->currentIndex() + 1;
    // Row 1 holds the headers.
    for (int row = 2; row <= LastRow; ++row) {
        // The first blank code ends the import, so rows below a gap are not read.
        if (m_sheet.cell(row, codeColumn).trimmed().isEmpty()) break;
        // Both counters are passed by reference; a row that has been handled raises exactly one of
        // them.
        importRow(row, ok, failed);
    }
    log(QStringLiteral("导入商品完成；导入成功%1个，导入失败%2个.").arg(ok).arg(failed));
}

void TF_Excel_IN::importRow(int row, int& ok, int& failed)
{
    // column of an optional box: 0 for 无
    auto column = [](const QComboBox* c) { return std::max(0, c->currentIndex()); };
    // An optional field set to 无 reads as an empty string, just like a blank cell.
    auto cellOf = [&](const QComboBox* c) { return column(c) > 0 ? m_sheet.cell(row, column(c)) : QString(); };
    const QString code = m_sheet.cell(row, ComboBox1->currentIndex() + 1).trimmed();
    try {
        QString quantityText = cellOf(ComboBox3);
        // A missing quantity column and a blank cell both count as one piece; text that is not a
        // number still fails the row in toNumber.
        if (quantityText.trimmed().isEmpty()) quantityText = QStringLiteral("1");

        tp::ClientDataSet goods;
        if (!U_Public::Select_SQL(QStringLiteral("select Lately_PurchasePrice,P_Unit,P_Tm,P_RetailPrice,P_ID,P_Name,P_Type,"
                                                 "P_Brand,P_Tm,P_Address,Kc_SP from PartBasic where P_id=") +
                                      U_Public::QuotedStr(code),
                                  goods))
            throw tp::Exception(U_Public::Result_Str.isEmpty() ? QStringLiteral("连接服务器失败！") : U_Public::Result_Str);
        // An unknown code is an ordinary outcome, so it is logged and counted here instead of
        // being thrown.
        if (goods.IsEmpty()) {
            log(QStringLiteral("导入商品：") + code + QStringLiteral("失败；商品编号不存在！"));
            ++failed;
            return;
        }
        goods.First();
        tp::Currency price;
        // Without a price column the price comes from the goods record: the retail price for Tag 3
        // or 4, the latest purchase price otherwise. With a column chosen, a blank cell gives a
        // default tp::Currency and does not fall back to the stored price.
        if (column(ComboBox2) == 0) {
            const QString field = Tag == 3 || Tag == 4 ? QStringLiteral("P_RetailPrice") : QStringLiteral("Lately_PurchasePrice");
            price = goods.FieldByName(field).AsCurrency();
        } else {
            const QString text = cellOf(ComboBox2);
            price = text.trimmed().isEmpty() ? tp::Currency() : tp::Currency::fromDouble(toNumber(text));
        }
        // The numbers and CDS are checked before Append, so a bad cell fails the row while no line
        // has been started.
        const double quantity = toNumber(quantityText);
        if (!CDS) throw tp::Exception(QStringLiteral("没有可导入的单据明细"));

        CDS->Append();
        // The inner try exists to undo the started line; the exception then goes on to the outer
        // handler, which logs and counts it.
        try {
            // Takes the code as PartBasic holds it, not as the sheet spells it.
            CDS->FieldByName(QStringLiteral("p_id")).setAsString(goods.FieldByName(QStringLiteral("P_ID")).AsString());
            CDS->FieldByName(QStringLiteral("p_name")).setAsString(goods.FieldByName(QStringLiteral("P_Name")).AsString());
            CDS->FieldByName(QStringLiteral("T_P_Unit")).setAsString(goods.FieldByName(QStringLiteral("P_Unit")).AsString());
            CDS->FieldByName(QStringLiteral("dj")).setAsCurrency(price);
            CDS->FieldByName(QStringLiteral("sl")).setAsFloat(quantity);
            // The line amount is computed here: price 12.5 and quantity 4 give 50.
            CDS->FieldByName(QStringLiteral("zje")).setAsCurrency(price * quantity);
            CDS->FieldByName(QStringLiteral("bz")).setAsString(QString());
            // Colour, serial number and configuration go in as the cells hold them, neither
            // trimmed nor checked.
            CDS->FieldByName(QStringLiteral("ys")).setAsString(cellOf(ComboBox5));
            CDS->FieldByName(QStringLiteral("ch")).setAsString(cellOf(ComboBox4));
            CDS->FieldByName(QStringLiteral("pz")).setAsString(cellOf(ComboBox6));
            CDS->FieldByName(QStringLiteral("p_gn")).setAsString(QString());
            CDS->FieldByName(QStringLiteral("Kc_SP")).setAsInteger(goods.FieldByName(QStringLiteral("Kc_SP")).AsInteger());
            CDS->FieldByName(QStringLiteral("dzl")).setAsFloat(1);
            CDS->Post();
        } catch (...) {
            CDS->Cancel(); // no half line stays behind
            throw;
        }
        // Reached only after Post, so the success count covers posted lines only.
        log(QStringLiteral("导入商品：") + code + QStringLiteral("成功"));
        ++ok;
    } catch (const std::exception& e) {
        // tp::Exception carries its text as a QString; for other exceptions what() is read as
        // UTF-8.
        const tp::Exception* te = dynamic_cast<const tp::Exception*>(&e);
        log(QStringLiteral("导入商品：") + code + QStringLiteral("失败，失败原因：") +
            (te ? te->message() : QString::fromUtf8(e.what())));
        ++failed;
    }
}
