/*
 * Chooses the label sheet and what is printed as its code. The sheet's name is kept in the setup
 * ini, while the print mode lives in the global Tm_lx and is also sent to the server. Each change
 * of sheet runs choose, which loads the template and draws a sample of it; design opens the
 * template editor and then runs choose again. Nothing chosen here is stored until save.
 */
#include "client_shell/F_TM_SetReport.h"

#include "client_shell/F_Report.h"
#include "client_shell/printing/ReportRenderer.h"
#include "client_shell/U_Public_Session.h"
#include "client_shell/U_Public_Setup.h"
#include "server_access/MsgService.h"
#include "server_access/U_Public_Net.h"
#include "protocol/StatementsShell.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace {
// Section and Key locate the chosen sheet's name in the setup ini, and Folder is the template
// folder used for listing, loading and designing. Changing the first two would lose the stored
// choice.
const QString Section = QStringLiteral("TM_Report");
const QString Key = QStringLiteral("AdvComboBox1");
const QString Folder = QStringLiteral("BarCode");
} // namespace

TF_TM_SetReport::TF_TM_SetReport(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_TM_SetReport"));
    setWindowTitle(QStringLiteral("条码设置"));
    setModal(true);

    AdvComboBox1 = new QComboBox(this);
    AdvComboBox1->setObjectName(QStringLiteral("AdvComboBox1"));
    AdvComboBox1->setEditable(false);
    Label_Sm = new QLabel(this);
    Label_Sm->setObjectName(QStringLiteral("Label_Sm"));
    Label_Sm->setWordWrap(true);
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setFixedSize(500, 268);
    Image1->setAlignment(Qt::AlignCenter);
    Image1->setFrameShape(QFrame::StyledPanel);
    auto* note = new QLabel(QStringLiteral("如果用户使用的条码没有在上面列表中，请与软件销售商联系。"), this);
    // The link target is only a marker: a label does not open links by itself unless told to, so
    // the click arrives as linkActivated.
    Label_Design = new QLabel(QStringLiteral("<a href=\"design\">设计条码报表</a>"), this);
    Label_Design->setObjectName(QStringLiteral("Label_Design"));
    connect(Label_Design, &QLabel::linkActivated, this, [this] { design(); });
    RadioButton1 = new QRadioButton(QStringLiteral("打印时只打印条码"), this);
    RadioButton1->setObjectName(QStringLiteral("RadioButton1"));
    RadioButton2 = new QRadioButton(QStringLiteral("打印时只打印商品编号"), this);
    RadioButton2->setObjectName(QStringLiteral("RadioButton2"));
    RadioButton3 = new QRadioButton(QStringLiteral("条码为空是打商品编号"), this);
    RadioButton3->setObjectName(QStringLiteral("RadioButton3"));
    BitBtn1 = new QPushButton(QStringLiteral("保存(F5)"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn2 = new QPushButton(QStringLiteral("退出(Esc)"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn1->setAutoDefault(false);
    BitBtn2->setAutoDefault(false);
    connect(BitBtn1, &QPushButton::clicked, this, &TF_TM_SetReport::save);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    new QShortcut(QKeySequence(Qt::Key_F5), this, [this] { save(); });

    auto* v = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("选择使用的条码类型："), this));
    top->addWidget(AdvComboBox1, 1);
    v->addLayout(top);
    auto* sm = new QHBoxLayout;
    sm->addWidget(new QLabel(QStringLiteral("条码说明："), this), 0, Qt::AlignTop);
    sm->addWidget(Label_Sm, 1);
    v->addLayout(sm);
    v->addWidget(Image1, 0, Qt::AlignHCenter);
    v->addWidget(note);
    v->addWidget(Label_Design);
    auto* modes = new QGroupBox(this);
    auto* mv = new QVBoxLayout(modes);
    mv->addWidget(RadioButton1);
    mv->addWidget(RadioButton2);
    mv->addWidget(RadioButton3);
    v->addWidget(modes);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    v->addLayout(buttons);

    // sorted by name; the description is each sheet's own, so the order cannot mislabel one
    AdvComboBox1->addItems(tp::report::list(Folder));
    // Connected after the list is filled, since adding the first item already makes it current and
    // would trigger a preview.
    connect(AdvComboBox1, &QComboBox::currentIndexChanged, this, &TF_TM_SetReport::choose);
    const QString current = U_Public::SysSetupIni().ReadString(Section, Key);
    // A stored sheet that is no longer in the list gives -1 from findText, so the box shows no
    // selection.
    AdvComboBox1->setCurrentIndex(current.isEmpty() ? -1 : AdvComboBox1->findText(tp::report::fileName(current)));
    // Called directly because no signal comes when the index does not change, for instance when
    // the stored sheet is the first one, already current after filling.
    choose(AdvComboBox1->currentIndex());
    QRadioButton* modeButtons[] = {RadioButton1, RadioButton2, RadioButton3};
    // Tm_lx doubles as the index of its radio button, 0 to 2. With any other value no button is
    // checked, and save then leaves Tm_lx alone unless the user picks one.
    if (U_Public::Tm_lx >= 0 && U_Public::Tm_lx <= 2) modeButtons[U_Public::Tm_lx]->setChecked(true);
}

// Clears the old picture first, so that none of the early returns leaves the previous sheet's
// preview standing beside a new selection.
void TF_TM_SetReport::choose(int index)
{
    Image1->clear();
    if (index < 0) {
        Label_Sm->clear();
        return;
    }
    tp::report::Template t;
    if (!tp::report::loadFile(tp::report::findPath(Folder, AdvComboBox1->itemText(index)), t, nullptr)) {
        Label_Sm->clear();
        return;
    }
    Label_Sm->setText(t.description);
    // the sheet itself, with one sample goods on every label of its first row
    tp::report::RowTable rows;
    rows.names = tp::report::catalogueFor(Folder, QString()).lineFields;
    // The values pair with lineFields by position, so their order must follow the catalogue's.
    const QStringList sample{"SP0001", "样机", "6901234567892", "1999.00", "1899.00", "台", "A1", "X10", "深圳", "手机", "8G+128G"};
    // One row fills one label: a sheet with 3 columns gets 3 rows. At least one is added even if
    // the template gives no column count.
    for (int i = 0; i < qMax(1, t.labels.columns); ++i) rows.rows.append(sample);
    tp::report::ReportData data;
    data.sources.insert(QStringLiteral("labels"), rows);
    const tp::report::Document doc = tp::report::layout(t, data);
    if (doc.pages.isEmpty()) return;
    // Finds the resolution at which the page, in millimetres, fits 480 by 250 pixels, inside the
    // 500 by 268 frame. A 100 by 50 page gives min(4.8, 5) * 25.4 = 121.92 dpi, that is 480 by 240
    // pixels.
    const double dpi = qMin(480.0 / doc.pageSize.width(), 250.0 / doc.pageSize.height()) * 25.4;
    Image1->setPixmap(QPixmap::fromImage(tp::report::renderImage(doc, 0, dpi)));
}

void TF_TM_SetReport::design()
{
    if (AdvComboBox1->currentIndex() < 0) return;
    TReportDesigner::editTemplate(Folder, AdvComboBox1->currentText(), this);
    // The index has not changed, so no signal would refresh the preview after the template was
    // edited.
    choose(AdvComboBox1->currentIndex());
}

void TF_TM_SetReport::save()
{
    // With no sheet selected the ini entry stays as it is, so a stored name that is missing from
    // the list is not overwritten.
    if (AdvComboBox1->currentIndex() >= 0) U_Public::SysSetupIni().WriteString(Section, Key, AdvComboBox1->currentText());
    // The numbers must match the order of modeButtons in the constructor: 0 barcode only, 1 goods
    // number only, 2 goods number when the barcode is empty.
    if (RadioButton1->isChecked()) U_Public::Tm_lx = 0;
    else if (RadioButton2->isChecked()) U_Public::Tm_lx = 1;
    else if (RadioButton3->isChecked()) U_Public::Tm_lx = 2;
    U_Public::Exec_SQL(tp::Statements::shell::barcodeKindSet, {U_Public::Tm_lx});
    tp::Msg::Info(QStringLiteral("保存完成！"), QStringLiteral("系统信息"));
    accept();
}
