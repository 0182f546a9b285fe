/*
 * Edits the receipt layout, shows a sample receipt made from it and prints that sample as a test
 * page. The controls in GroupBox_main describe themselves: object name and Tag property decide
 * what is stored and under which key, so loading, saving and lookups by control() need no list of
 * fields. The printer and the paper width sit outside that group and are handled by hand.
 * preview() checks the column order, saves, and composes the sample; printTest() sends the text
 * then standing in the preview box, so a preview has to come first.
 */
#include "F_PrintStyle.h"
#include "U_PrintSet.h"
#include "client_shell/printing/RawPrint.h"
#include "client_shell/U_Public_Setup.h"
#include "client_shell/widgets/MoneyEntry.h"
#include "protocol/IniFile.h"
#include "server_access/ClientDataSet.h"
#include "server_access/MsgService.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QScreen>
#include <QGuiApplication>
#include <algorithm>

namespace pos {

namespace {

// Section of the settings file that holds every value of this dialog.
const QString kStyle = QStringLiteral("PrintStyle");

// Makes a control part of the stored settings: the name is its key in the file, and a Tag above 0
// tells the loops in LoadPosXp() and SaveXpSet() to take it. Changing a name orphans the value
// already stored under the old one.
template <class W>
W* tagged(W* w, const QString& name)
{
    w->setObjectName(name);
    w->setProperty("Tag", 1);
    return w;
}

QCheckBox* check(const QString& name, const QString& caption, QWidget* parent)
{
    return tagged(new QCheckBox(caption, parent), name);
}

// The range starts at 1 for both uses, a column's width in characters and its position on the
// line. A stored value outside 1 to 99 is brought to the nearest end by the spin box.
QSpinBox* intEdit(const QString& name, QWidget* parent)
{
    auto* s = tagged(new QSpinBox(parent), name);
    s->setRange(1, 99);
    return s;
}

QPlainTextEdit* memo(const QString& name, QWidget* parent)
{
    auto* m = tagged(new QPlainTextEdit(parent), name);
    m->setMaximumHeight(48);
    return m;
}

} // namespace

// Creates the controls row by row, with the running counter row raised by the last widget of each
// line. LoadPosXp() comes at the end because it walks the finished controls and relies on their
// items and default texts being there.
TF_PrintStyle::TF_PrintStyle(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_PrintStyle"));
    setWindowTitle(QStringLiteral("设计小票样式"));
    auto* top = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    top->addLayout(left, 3);

    auto* printer = new QHBoxLayout;
    AdvComboBox_Print = new QComboBox(this);
    AdvComboBox_Print->setObjectName(QStringLiteral("AdvComboBox_Print"));
    AdvComboBox_Print->addItems(tp::rawprint::printers());
    Pos_PrintWidth = new QComboBox(this);
    Pos_PrintWidth->setObjectName(QStringLiteral("Pos_PrintWidth"));
    // The index of the entry is what gets stored and what GetPrintWidth() receives, so the order
    // must not change without that function and existing settings being considered.
    Pos_PrintWidth->addItems({QStringLiteral("58 mm小票(最多32个字符)"), QStringLiteral("76 mm小票(最多40个字符)"),
                              QStringLiteral("80 mm小票(最多46个字符)"), QStringLiteral("100mm小票(最多50个字符)"),
                              QStringLiteral("120mm小票(最多58个字符)")});
    printer->addWidget(new QLabel(QStringLiteral("选择打印机："), this));
    printer->addWidget(AdvComboBox_Print, 1);
    printer->addWidget(new QLabel(QStringLiteral("打印宽度"), this));
    printer->addWidget(Pos_PrintWidth);
    left->addLayout(printer);

    GroupBox_main = new QGroupBox(this);
    GroupBox_main->setObjectName(QStringLiteral("GroupBox_main"));
    auto* g = new QGridLayout(GroupBox_main);
    QWidget* p = GroupBox_main;
    int row = 0;

    // titles
    g->addWidget(check(QStringLiteral("CheckBox_POS_Bt1"), QStringLiteral("小票标题1"), p), row, 0);
    g->addWidget(memo(QStringLiteral("TRMemo_Pos_Bt1"), p), row, 1, 1, 3);
    auto* font = tagged(new QComboBox(p), QStringLiteral("TRComboBox_Pos_Font"));
    font->addItems({QStringLiteral("普通"), QStringLiteral("倍高"), QStringLiteral("倍宽"), QStringLiteral("倍高宽")});
    g->addWidget(new QLabel(QStringLiteral("标题字体"), p), row, 4);
    g->addWidget(font, row++, 5);
    g->addWidget(check(QStringLiteral("CheckBox_POS_Bt2"), QStringLiteral("小票标题2"), p), row, 0);
    g->addWidget(memo(QStringLiteral("TRMemo_Pos_Bt2"), p), row++, 1, 1, 3);

    // header items
    const char* heads[][2] = {{"Dh", "单号"}, {"xsrq", "销售日期"}, {"ckmc", "仓库名称"}, {"jbr", "经办人"}, {"syy", "收银员"}, {"dysj", "打印时间"}};
    // Three check boxes to a row: item 4 lands in row + 1, column 1. Six items fill two rows,
    // which is why row then grows by 2; a seventh would need 3.
    for (int i = 0; i < 6; ++i)
        g->addWidget(check(QStringLiteral("CheckBox_Pos_") + QString::fromLatin1(heads[i][0]), QString::fromUtf8(heads[i][1]), p), row + i / 3, i % 3);
    row += 2;

    // line columns
    for (const QString& code : U_PrintSet::columnCodes()) {
        // Each column code yields three controls whose names differ only in prefix: the check box,
        // the width in characters, and with "ws_" the position. CheckOrder() builds the same names
        // again to find them.
        g->addWidget(check(QStringLiteral("CheckBox_Pos_") + code, U_PrintSet::columnTitle(code), p), row, 0);
        g->addWidget(intEdit(QStringLiteral("TRIntEdit_Pos_") + code, p), row, 1);
        g->addWidget(new QLabel(QStringLiteral("个字符 第"), p), row, 2);
        g->addWidget(intEdit(QStringLiteral("TRIntEdit_Pos_ws_") + code, p), row, 3);
        g->addWidget(new QLabel(QStringLiteral("位"), p), row++, 4);
    }
    g->addWidget(new QLabel(QStringLiteral("每行的字符数如果超过总字符数，系统会自动换行。"), p), row++, 0, 1, 6);

    // totals and member items
    const char* totals[][2] = {{"pzhj", "品种合计"}, {"slhj", "数量合计"}, {"jehj", "金额合计"}, {"ssje", "实收金额"}, {"zkyh", "折扣优惠"}};
    for (int i = 0; i < 5; ++i)
        g->addWidget(check(QStringLiteral("CheckBox_Pos_") + QString::fromLatin1(totals[i][0]), QString::fromUtf8(totals[i][1]), p), row + i / 3, i % 3);
    row += 2;
    const char* members[][2] = {{"hykh", "会员卡号"}, {"hymc", "会员姓名"}, {"hylx", "会员类型"}, {"ljxf", "累计消费"},
                                {"knje", "卡内余额"}, {"bcjf", "本次积分"}, {"dqjf", "当前积分"}, {"lxdh", "联系电话"}};
    for (int i = 0; i < 8; ++i)
        g->addWidget(check(QStringLiteral("CheckBox_Pos_") + QString::fromLatin1(members[i][0]), QString::fromUtf8(members[i][1]), p), row + i / 3, i % 3);
    // Eight items at three to a row reach into a third row, the last at row + 2, column 1.
    row += 3;

    g->addWidget(check(QStringLiteral("CheckBox_Pos_Jz"), QStringLiteral("小票脚注"), p), row, 0);
    g->addWidget(memo(QStringLiteral("TRMemo_Pos_Jz"), p), row++, 1, 1, 5);
    g->addWidget(check(QStringLiteral("CheckBox_Pos_khqj"), QStringLiteral("客户签字"), p), row++, 0);

    CheckBox_Pos_kttb = check(QStringLiteral("CheckBox_Pos_kttb"), QStringLiteral("开头打印公司图标"), p);
    // Read-only, so a path can only come from choosePicture(), which has checked the picture, or
    // from the stored settings.
    AdvEdit_kttp = tagged(new QLineEdit(p), QStringLiteral("AdvEdit_kttp"));
    AdvEdit_kttp->setReadOnly(true);
    Button_kttp = new QPushButton(QStringLiteral("..."), p);
    Button_kttp->setObjectName(QStringLiteral("Button_kttp"));
    g->addWidget(CheckBox_Pos_kttb, row, 0);
    g->addWidget(new QLabel(QStringLiteral("选择图片："), p), row, 1);
    g->addWidget(AdvEdit_kttp, row, 2, 1, 3);
    g->addWidget(Button_kttp, row++, 5);
    CheckBox_Pos_ewm = check(QStringLiteral("CheckBox_Pos_ewm"), QStringLiteral("结尾打印公司二维码"), p);
    AdvEdit_ewm = tagged(new QLineEdit(p), QStringLiteral("AdvEdit_ewm"));
    AdvEdit_ewm->setReadOnly(true);
    Button_ewm = new QPushButton(QStringLiteral("..."), p);
    Button_ewm->setObjectName(QStringLiteral("Button_ewm"));
    g->addWidget(CheckBox_Pos_ewm, row, 0);
    g->addWidget(new QLabel(QStringLiteral("选择图片："), p), row, 1);
    g->addWidget(AdvEdit_ewm, row, 2, 1, 3);
    g->addWidget(Button_ewm, row++, 5);

    g->addWidget(check(QStringLiteral("CheckBox_Pos_qx"), QStringLiteral("打印小票时打开钱箱"), p), row, 0, 1, 2);
    g->addWidget(check(QStringLiteral("CheckBox_Pos_qz"), QStringLiteral("打印小票时使用切刀"), p), row++, 2, 1, 2);
    // The texts "10" and "1" are the defaults for blank lines and copies. They survive a first
    // start because LoadPosXp() sets a line edit only if its key exists.
    auto* kh = tagged(new QLineEdit(QStringLiteral("10"), p), QStringLiteral("AdvEdit_Kh"));
    auto* fs = tagged(new QLineEdit(QStringLiteral("1"), p), QStringLiteral("AdvEdit_fs"));
    for (QLineEdit* e : {kh, fs}) {
        // Limits typing to whole numbers from 0 to 99; the box can still be left empty.
        e->setValidator(new QIntValidator(0, 99, e));
        tp::selectOnEntry(e);
    }
    g->addWidget(new QLabel(QStringLiteral("小票结尾空"), p), row, 0);
    g->addWidget(kh, row, 1);
    g->addWidget(new QLabel(QStringLiteral("行"), p), row, 2);
    g->addWidget(new QLabel(QStringLiteral("小票打印"), p), row, 3);
    g->addWidget(fs, row, 4);
    g->addWidget(new QLabel(QStringLiteral("份"), p), row++, 5);
    auto* type = tagged(new QComboBox(p), QStringLiteral("TRComboBox_Pos_Dyjlx"));
    // Stored by index like the title font, so new entries belong at the end; inserting one would
    // shift the meaning of saved choices.
    type->addItems({QStringLiteral("通用打印机"), QStringLiteral("爱普生TM210\\220"), QStringLiteral("佳博GP-76XX"), QStringLiteral("佳博GP-80XXX"),
                    QStringLiteral("思普瑞特sp-pos"), QStringLiteral("北洋"), QStringLiteral("芯烨"), QStringLiteral("公达"), QStringLiteral("研科")});
    g->addWidget(new QLabel(QStringLiteral("选择打印机品牌"), p), row, 0);
    g->addWidget(type, row++, 1, 1, 3);
    // the settings scroll, so the window and its buttons fit a small screen
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(GroupBox_main);
    // Wide enough for the settings plus the vertical scroll bar, so that normally no sideways
    // scrolling is needed, but never demanding more than 640 pixels.
    scroll->setMinimumWidth(std::min(GroupBox_main->sizeHint().width() + scroll->verticalScrollBar()->sizeHint().width(), 640));
    left->addWidget(scroll, 1);

    auto* right = new QVBoxLayout;
    // Left editable and without a Tag: changes made here go onto the test page but are not stored.
    Memo_Preview = new QPlainTextEdit(this);
    Memo_Preview->setObjectName(QStringLiteral("Memo_Preview"));
    // No wrapping and a fixed-width font, so that columns padded with blanks line up as on paper.
    Memo_Preview->setLineWrapMode(QPlainTextEdit::NoWrap);
    QFont mono(QStringLiteral("monospace"));
    mono.setStyleHint(QFont::TypeWriter);
    Memo_Preview->setFont(mono);
    right->addWidget(Memo_Preview, 1);
    auto* buttons = new QHBoxLayout;
    Button_preview = new QPushButton(QStringLiteral("预览"), this);
    Button_preview->setObjectName(QStringLiteral("Button_preview"));
    Button_test = new QPushButton(QStringLiteral("打印测试页"), this);
    Button_test->setObjectName(QStringLiteral("Button_test"));
    Button_save = new QPushButton(QStringLiteral("保存"), this);
    Button_save->setObjectName(QStringLiteral("Button_save"));
    auto* quit = new QPushButton(QStringLiteral("退出"), this);
    for (QPushButton* b : {Button_preview, Button_test, Button_save, quit}) {
        // Keeps Enter in an input box from pressing one of these four buttons.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    right->addLayout(buttons);
    top->addLayout(right, 2);
    // The size hint is raised to at least 1000 by 700 and then cut to the screen. With 1366 by 768
    // available and a smaller hint, the result is 1000 by 688.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect room = screen->availableGeometry();
        // within the room less the title bar and frame, and a task bar the screen may not report
        resize(std::min(std::max(sizeHint().width(), 1000), room.width() - 8), std::min(std::max(sizeHint().height(), 700), room.height() - 80));
    }

    connect(Button_preview, &QPushButton::clicked, this, &TF_PrintStyle::preview);
    connect(Button_test, &QPushButton::clicked, this, &TF_PrintStyle::printTest);
    connect(Button_save, &QPushButton::clicked, this, &TF_PrintStyle::save);
    connect(quit, &QPushButton::clicked, this, &QDialog::reject);
    connect(CheckBox_Pos_kttb, &QCheckBox::toggled, this, &TF_PrintStyle::pictureSwitches);
    connect(CheckBox_Pos_ewm, &QCheckBox::toggled, this, &TF_PrintStyle::pictureSwitches);
    const QString filter = QStringLiteral("Bitmaps (*.bmp);;JPEG Image File (*.jpg);;(*.bmp *.jpg)");
    // One handler for both buttons; 1 stands for the picture at the start of the receipt, 2 for
    // the one at the end.
    for (int which : {1, 2}) {
        connect(which == 1 ? Button_kttp : Button_ewm, &QPushButton::clicked, this, [this, which, filter] {
            const QString file = QFileDialog::getOpenFileName(this, QString(), QString(), filter);
            if (!file.isEmpty()) choosePicture(which, file);
        });
    }
    LoadPosXp();
}

// Finds a stored control by name, ignoring case, because the names mix "POS" and "Pos". Controls
// without a Tag are passed over, and an unknown name gives nullptr. Each call walks the whole
// group.
QWidget* TF_PrintStyle::control(const QString& key) const
{
    for (QWidget* w : GroupBox_main->findChildren<QWidget*>())
        if (w->property("Tag").toInt() > 0 && w->objectName().compare(key, Qt::CaseInsensitive) == 0) return w;
    return nullptr;
}

void TF_PrintStyle::pictureSwitches()
{
    AdvEdit_kttp->setEnabled(CheckBox_Pos_kttb->isChecked());
    Button_kttp->setEnabled(CheckBox_Pos_kttb->isChecked());
    AdvEdit_ewm->setEnabled(CheckBox_Pos_ewm->isChecked());
    Button_ewm->setEnabled(CheckBox_Pos_ewm->isChecked());
}

// Reads every tagged control by its type, with a default for each missing key: off for a check
// box, empty for a memo, 1 for a spin box, the first entry for a combo box.
void TF_PrintStyle::LoadPosXp()
{
    const tp::IniFile ini = U_Public::SysSetupIni();
    const int width = ini.ReadInteger(kStyle, QStringLiteral("Pos_PrintWidth"), 0);
    // An index outside the list, as from a damaged or differently ordered setting, falls back to
    // the first width.
    Pos_PrintWidth->setCurrentIndex(width >= 0 && width < Pos_PrintWidth->count() ? width : 0);
    // A printer that is no longer listed gives -1 and an empty text, which makes save() and
    // printTest() ask for a new choice.
    AdvComboBox_Print->setCurrentIndex(AdvComboBox_Print->findText(ini.ReadString(kStyle, QStringLiteral("AdvComboBox_Print"))));
    for (QWidget* w : GroupBox_main->findChildren<QWidget*>()) {
        // Also skips the helper widgets inside the group, such as labels and the line edits within
        // spin boxes, which carry no Tag.
        if (w->property("Tag").toInt() <= 0) continue;
        const QString key = w->objectName();
        // Memo texts may have several lines but a settings value has one, so line breaks are
        // stored as character 1 and turned back here.
        if (auto* c = qobject_cast<QCheckBox*>(w)) c->setChecked(ini.ReadBool(kStyle, key, false));
        else if (auto* m = qobject_cast<QPlainTextEdit*>(w)) m->setPlainText(ini.ReadString(kStyle, key).replace(QChar(1), QStringLiteral("\n")));
        else if (auto* s = qobject_cast<QSpinBox*>(w)) s->setValue(ini.ReadInteger(kStyle, key, 1));
        else if (auto* b = qobject_cast<QComboBox*>(w)) {
            const int i = ini.ReadInteger(kStyle, key, 0);
            b->setCurrentIndex(i >= 0 && i < b->count() ? i : 0);
        } else if (auto* e = qobject_cast<QLineEdit*>(w)) {
            if (ini.ValueExists(kStyle, key)) e->setText(ini.ReadString(kStyle, key));
        }
    }
    // Called directly because toggled() fires only on a change: a box that was off and is loaded
    // as off would otherwise leave its picture controls enabled.
    pictureSwitches();
}

// The counterpart of LoadPosXp(); the two must treat each control type alike, or a value is
// written in a form that is not read back. A new type of control needs a branch in both.
void TF_PrintStyle::SaveXpSet()
{
    tp::IniFile ini = U_Public::SysSetupIni();
    ini.WriteInteger(kStyle, QStringLiteral("Pos_PrintWidth"), Pos_PrintWidth->currentIndex());
    ini.WriteString(kStyle, QStringLiteral("AdvComboBox_Print"), AdvComboBox_Print->currentText());
    for (QWidget* w : GroupBox_main->findChildren<QWidget*>()) {
        if (w->property("Tag").toInt() <= 0) continue;
        const QString key = w->objectName();
        if (auto* c = qobject_cast<QCheckBox*>(w)) ini.WriteBool(kStyle, key, c->isChecked());
        else if (auto* m = qobject_cast<QPlainTextEdit*>(w)) ini.WriteString(kStyle, key, m->toPlainText().replace(u'\n', QChar(1)));
        else if (auto* s = qobject_cast<QSpinBox*>(w)) ini.WriteInteger(kStyle, key, s->value());
        else if (auto* b = qobject_cast<QComboBox*>(w)) ini.WriteInteger(kStyle, key, b->currentIndex());
        else if (auto* e = qobject_cast<QLineEdit*>(w)) ini.WriteString(kStyle, key, e->text());
    }
}

// Requires the positions of the n checked columns to be exactly 1 to n. Looking for each number
// from 1 to n also catches duplicates: with 1, 1, 3 there are three entries and 2 is missing, so
// position 2 is reported. With no column checked the loop does not run and the order passes.
bool TF_PrintStyle::CheckOrder()
{
    QList<int> positions;
    for (const QString& code : U_PrintSet::columnCodes()) {
        auto* c = qobject_cast<QCheckBox*>(control(QStringLiteral("CheckBox_Pos_") + code));
        auto* pos = qobject_cast<QSpinBox*>(control(QStringLiteral("TRIntEdit_Pos_ws_") + code));
        if (c && pos && c->isChecked()) positions << pos->value();
    }
    for (int n = 1; n <= positions.size(); ++n) {
        if (positions.contains(n)) continue;
        tp::Msg::Info(QStringLiteral("项目明细中的位数不正确，第[%1]位不存在！").arg(n));
        return false;
    }
    return true;
}

// Composes a sample receipt in the order title, header, goods, totals, member, footer. The texts
// are fixed examples and only the choices on screen decide which of them appear; pictures, cash
// drawer and cutter leave no trace in it.
void TF_PrintStyle::preview()
{
    if (!CheckOrder()) return;
    // Done before composing because Set_PrintSpmx() below is handed only the buffer, the lines and
    // the width, not the column choices on screen. A preview therefore changes the stored settings
    // even if the save button is never pressed.
    SaveXpSet();
    using namespace U_PrintSet;
    const int width = GetPrintWidth(Pos_PrintWidth->currentIndex());
    // A name that finds no check box counts as off, and in the next helper a missing memo counts
    // as empty text.
    auto on = [this](const QString& key) {
        auto* c = qobject_cast<QCheckBox*>(control(key));
        return c && c->isChecked();
    };
    auto text = [this](const QString& key) {
        auto* m = qobject_cast<QPlainTextEdit*>(control(key));
        return m ? m->toPlainText() : QString();
    };
    Buffer b;
    // The first title alone is shaped by width and font choice; the second is added as typed.
    if (on(QStringLiteral("CheckBox_POS_Bt1")))
        add(b, FormatStrClient(tp::rawprint::toPrinterText(text(QStringLiteral("TRMemo_Pos_Bt1"))), width,
                               qobject_cast<QComboBox*>(control(QStringLiteral("TRComboBox_Pos_Font")))->currentIndex()));
    if (on(QStringLiteral("CheckBox_POS_Bt2"))) add(b, text(QStringLiteral("TRMemo_Pos_Bt2")));
    add(b, AddLine(width));
    const std::pair<const char*, const char*> heads[] = {{"Dh", "单据号：LS2007010101-0001"}, {"xsrq", "销售日期：2017-01-01 15:33"},
                                                         {"ckmc", "销售仓库：总仓"},           {"jbr", "经办人：张三"},
                                                         {"syy", "收银员：admin"},             {"dysj", "打印时间：2017-01-01 15:33"}};
    for (const auto& [key, line] : heads)
        if (on(QStringLiteral("CheckBox_Pos_") + QString::fromLatin1(key))) add(b, QString::fromUtf8(line));
    add(b, AddLine(width));

    using FT = tp::FieldType;
    tp::DataPacket sample;
    // The values in each row below follow this field order, twelve in all, so a field added here
    // needs a value at the same place in both rows.
    sample.fields = {{"P_ID", FT::String, 50}, {"P_Name", FT::String, 200}, {"P_Unit", FT::String, 20}, {"P_Tm", FT::String, 50},
                     {"P_Address", FT::String, 50}, {"dj", FT::Float, 0}, {"sl", FT::Float, 0}, {"dzl", FT::Float, 0},
                     {"zhj", FT::Float, 0}, {"zje", FT::Float, 0}, {"ch", FT::String, 50}, {"ys", FT::String, 50}};
    // The price of 20.00 at a rate of 0.95 gives 19.00, and 10.00 in the next row gives 9.50.
    sample.appendRow({QStringLiteral("1001"), QStringLiteral("手机保护壳"), QStringLiteral("个"), QStringLiteral("6901234567892"),
                      QStringLiteral("深圳"), 20.0, 1.0, 0.95, 19.0, 19.0, QString(), QStringLiteral("黑色")});
    sample.appendRow({QStringLiteral("1002"), QStringLiteral("钢化膜"), QStringLiteral("张"), QStringLiteral("6901234567893"),
                      QStringLiteral("东莞"), 10.0, 1.0, 0.95, 9.5, 9.5, QString(), QString()});
    tp::ClientDataSet lines;
    lines.LoadFromPacket(sample);
    Set_PrintSpmx(b, lines, width);
    add(b, AddLine(width));
    // Written by hand to agree with the two sample rows: 19.00 + 9.50 = 28.50, and 30.00 less
    // 28.50 leaves a discount of 1.50. Changing a row means changing these texts too.
    const std::pair<const char*, const char*> totals[] = {{"pzhj", "品种合计：2"}, {"slhj", "数量合计：2"}, {"jehj", "金额合计：28.50元"},
                                                          {"ssje", "实收金额：28.50元"}, {"zkyh", "折扣优惠：1.50元"}};
    for (const auto& [key, line] : totals)
        if (on(QStringLiteral("CheckBox_Pos_") + QString::fromLatin1(key))) add(b, QString::fromUtf8(line));
    add(b, AddLine(width));
    // Holds QString instead of plain literals because the telephone line is put together at run
    // time.
    const std::pair<const char*, QString> members[] = {
        {"hykh", QStringLiteral("会员卡号：888888")},      {"hymc", QStringLiteral("会员姓名：王先生")},
        {"hylx", QStringLiteral("会员类型：金卡")},        {"ljxf", QStringLiteral("累计消费：1000.00元")},
        {"knje", QStringLiteral("卡内余额：100.00元")},    {"bcjf", QStringLiteral("本次积分：28分")},
        {"dqjf", QStringLiteral("当前积分：1028分")},      {"lxdh", QStringLiteral("联系电话：") + GetHylxdh(QStringLiteral("13800138000"))}};
    for (const auto& [key, line] : members)
        if (on(QStringLiteral("CheckBox_Pos_") + QString::fromLatin1(key))) add(b, line);
    add(b, AddLine(width));
    if (on(QStringLiteral("CheckBox_Pos_Jz"))) add(b, text(QStringLiteral("TRMemo_Pos_Jz")));
    if (on(QStringLiteral("CheckBox_Pos_khqj"))) add(b, QStringLiteral("客户签字：______________"));
    // Relies on the constructor having created a tagged line edit of this name. An empty box
    // converts to 0 and adds no blank lines.
    const int feed = qobject_cast<QLineEdit*>(control(QStringLiteral("AdvEdit_Kh")))->text().toInt();
    for (int i = 0; i < feed; ++i) b.append(QByteArray());

    // The lines are held as printer bytes and converted back for display, so the preview shows the
    // text after that conversion.
    QStringList shown;
    for (const QByteArray& line : b) shown << tp::rawprint::fromPrinterText(line);
    Memo_Preview->setPlainText(shown.join(u'\n'));
}

// Prints the preview text line by line as it stands, including edits made in the box. Settings
// changed since the last preview have no effect on it until a new preview is made.
void TF_PrintStyle::printTest()
{
    if (AdvComboBox_Print->currentText().isEmpty()) {
        tp::Msg::Info(QStringLiteral("请选择打印机！"));
        AdvComboBox_Print->setFocus();
        return;
    }
    // Blank lines alone do not count as content, so a preview consisting only of paper feed is
    // refused.
    if (Memo_Preview->toPlainText().trimmed().isEmpty()) {
        tp::Msg::Info(QStringLiteral("请先预览小票内容，再打印测试页！"));
        return;
    }
    U_PrintSet::Buffer b;
    for (const QString& line : Memo_Preview->toPlainText().split(u'\n')) b.append(tp::rawprint::toPrinterText(line));
    U_PrintSet::Print_Pos_New(b);
}

// Unlike preview(), this insists on a printer. The order check comes before anything is written,
// and the dialog stays open afterwards.
void TF_PrintStyle::save()
{
    if (AdvComboBox_Print->currentText().isEmpty()) {
        tp::Msg::Info(QStringLiteral("请选择打印机！"));
        AdvComboBox_Print->setFocus();
        return;
    }
    if (!CheckOrder()) return;
    SaveXpSet();
    tp::Msg::Info(QStringLiteral("保存完成！"));
}

// Checks the picture and puts its path into the matching box; the file itself is not copied, and
// the path is stored with the next save or preview.
void TF_PrintStyle::choosePicture(int which, const QString& file)
{
    QImageReader reader(file);
    // The reader can often take the size from the file's header without decoding the picture. An
    // invalid size means it could not be determined, and the reader's own error text is shown.
    const QSize size = reader.size();
    if (!size.isValid()) {
        tp::Msg::Info(reader.errorString());
        return;
    }
    // Limits the area, not the sides: 500 by 500 and 1000 by 250 both pass, 501 by 500 does not.
    // The product is formed in 64 bits because 60000 by 60000 is 3.6 billion, more than a 32-bit
    // int holds.
    if (qint64(size.width()) * size.height() > 250000) {
        tp::Msg::Info(QStringLiteral("图片长*宽(单位像素)的乘积不能大于250000(500像素*500像素)！"));
        return;
    }
    (which == 1 ? AdvEdit_kttp : AdvEdit_ewm)->setText(file);
}

void TF_PrintStyle::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) reject();
    else QDialog::keyPressEvent(event);
}

} // namespace pos
