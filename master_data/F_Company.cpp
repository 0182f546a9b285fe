/*
 * Edits the single set of company details together with its logo. Load() fills the boxes and the
 * logo from the Company table when the dialog is built; opening or deleting a picture changes only
 * the members, and nothing reaches the server before Save(). The logo is held three ways: m_stored
 * as it was loaded, m_jpeg as the bytes to send, and m_picture as the decoded image to show.
 * m_changed decides which bytes Save() sends. After a successful save the shared C_ variables take
 * the new values.
 */
#include "F_Company.h"
#include "client_shell/widgets/PickerSupport.h"

#include "MasterCommon.h"
#include "client_shell/U_Public_Helpers.h"
#include "client_shell/U_Public_Session.h"
#include "server_access/ClientDataSet.h"
#include "server_access/MsgService.h"
#include "server_access/ServerCall.h"
#include "server_access/U_Public_Net.h"

#include <QBuffer>
#include <QFile>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

using namespace U_Public;

namespace {

// Encodes in memory at quality 90 on Qt's scale of 0 to 100. The buffer writes straight into out,
// which stays empty if the encoding fails.
QByteArray toJpeg(const QImage& image)
{
    QByteArray out;
    QBuffer buf(&out);
    buf.open(QIODevice::WriteOnly);
    image.save(&buf, "JPEG", 90);
    return out;
}

} // namespace

TF_Company::TF_Company(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Company"));
    setWindowTitle(QStringLiteral("本单位基本信息"));
    setModal(true);

    auto edit = [this](const char* name) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        return e;
    };
    AdvEdit1 = edit("AdvEdit1");
    AdvEdit2 = edit("AdvEdit2");
    AdvEdit3 = edit("AdvEdit3");
    AdvEdit4 = edit("AdvEdit4");
    AdvEdit5 = edit("AdvEdit5");
    AdvEdit6 = edit("AdvEdit6");
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setAlignment(Qt::AlignCenter);
    Image1->setFrameShape(QFrame::Box);
    Image1->setMinimumSize(200, 150);
    Image1->setContextMenuPolicy(Qt::CustomContextMenu);
    // QLabel has no signal for a double click, so eventFilter() picks it out of the label's
    // events.
    Image1->installEventFilter(this);
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    N1 = PopupMenu1->addAction(QStringLiteral("打开图片"));
    N1->setObjectName(QStringLiteral("N1"));
    N2 = PopupMenu1->addAction(QStringLiteral("删除图片"));
    N2->setObjectName(QStringLiteral("N2"));
    connect(N1, &QAction::triggered, this, &TF_Company::choosePicture);
    connect(N2, &QAction::triggered, this, &TF_Company::DeletePicture);
    connect(Image1, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) { PopupMenu1->popup(Image1->mapToGlobal(at)); });

    BitBtn1 = Picker::button(this, "BitBtn1", QStringLiteral("保存(F5)"));
    BitBtn2 = Picker::button(this, "BitBtn2", QStringLiteral("退出(Esc)"));
    connect(BitBtn1, &QPushButton::clicked, this, &TF_Company::Save);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);

    // Enter moves from box to box, from the last to "保存(F5)"
    const QList<QLineEdit*> boxes{AdvEdit1, AdvEdit2, AdvEdit3, AdvEdit4, AdvEdit5, AdvEdit6};
    for (int i = 0; i < boxes.size(); ++i) {
        // The cast gives both branches a common type, since a QLineEdit pointer and a QPushButton
        // pointer do not mix in one conditional. With six boxes, i = 4 leads to the sixth box and
        // i = 5 to BitBtn1.
        QWidget* next = i + 1 < boxes.size() ? static_cast<QWidget*>(boxes[i + 1]) : BitBtn1;
        connect(boxes[i], &QLineEdit::returnPressed, next, [next] { next->setFocus(); });
    }

    auto* grid = new QGridLayout;
    const QStringList labels{QStringLiteral("单位名称："), QStringLiteral("单位地址："), QStringLiteral("邮政编码："),
                             QStringLiteral("联系电话："), QStringLiteral("传真号码："), QStringLiteral("网    址：")};
    for (int i = 0; i < boxes.size(); ++i) {
        grid->addWidget(new QLabel(labels[i], this), i, 0);
        grid->addWidget(boxes[i], i, 1);
    }
    auto* logo = new QVBoxLayout;
    logo->addWidget(new QLabel(QStringLiteral("企业标识(鼠标右键操作)"), this));
    logo->addWidget(Image1, 1);
    auto* top = new QHBoxLayout;
    top->addLayout(grid, 1);
    top->addLayout(logo);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    auto* v = new QVBoxLayout(this);
    v->addLayout(top);
    v->addLayout(buttons);
    // Last, because it writes into the boxes and the logo frame created above.
    Load();
}

// Returns early with blank boxes when the query fails or the table has no row. A missing column
// gives an empty box, and a null or empty logo leaves the frame empty.
void TF_Company::Load()
{
    tp::ClientDataSet ds;
    {
        tp::BusyCursor busy;
        if (!Select_SQL(QStringLiteral("select * from Company"), ds) || ds.IsEmpty()) return;
    }
    ds.First();
    auto text = [&](const char* f) {
        const tp::Field x = ds.FindField(QString::fromLatin1(f));
        return x ? x.AsString() : QString();
    };
    AdvEdit1->setText(text("C_Name"));
    AdvEdit2->setText(text("C_Address"));
    AdvEdit3->setText(text("C_PostalCode"));
    AdvEdit4->setText(text("C_Tel"));
    AdvEdit5->setText(text("C_Fax"));
    AdvEdit6->setText(text("C_Net"));
    const tp::Field img = ds.FindField(QStringLiteral("C_Image"));
    if (!img || img.IsNull()) return;
    // Set before decoding, so a logo that cannot be shown is still at hand for logoBytes() and
    // survives a save of the other details.
    m_stored = img.AsBytes();
    if (m_stored.isEmpty()) return;
    QImage p;
    if (p.loadFromData(m_stored, "JPEG")) {
        m_picture = p;
        m_jpeg = m_stored;
        showPicture();
    } else {
        tp::Msg::Error(QStringLiteral("企业标识的图片不是有效的JPEG图片，不能显示！"));
    }
}

// Shrinks a picture that is too large and leaves a smaller one at its own size. A 400x300 picture
// in a 200x100 area becomes 133x100, as the height is the tighter limit. Only the copy is scaled;
// m_picture keeps its full size.
void TF_Company::showPicture()
{
    if (m_picture.isNull()) {
        Image1->clear();
        return;
    }
    const QSize area = Image1->contentsRect().size();
    QImage shown = m_picture;
    if (shown.width() > area.width() || shown.height() > area.height())
        shown = shown.scaled(area, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    Image1->setPixmap(QPixmap::fromImage(shown));
}

void TF_Company::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // Load() ran before the layout had settled the frame's size, so the picture is fitted again
    // here. Starting from m_picture each time avoids the blur of scaling an already scaled image.
    showPicture();
}

bool TF_Company::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Image1 && event->type() == QEvent::MouseButtonDblClick) {
        choosePicture();
        // True ends the handling of the double click; other events go on to the label.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TF_Company::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F5) {
        Save();
        return;
    }
    // Passing the other keys on keeps QDialog's own handling, such as Esc to close.
    QDialog::keyPressEvent(event);
}

void TF_Company::choosePicture()
{
    const QString f = QFileDialog::getOpenFileName(this, QStringLiteral("打开图片"), QString(),
                                                   QStringLiteral("图片文件 (*.jpg *.jpeg *.bmp);;所有文件 (*)"));
    if (!f.isEmpty()) OpenPicture(f);
}

// The content decides the format, not the file extension. Members are touched only after decoding,
// so a failure leaves the current logo as it was.
bool TF_Company::OpenPicture(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        tp::Msg::Error(QStringLiteral("不能打开图片文件：") + fileName);
        return false;
    }
    const QByteArray bytes = file.readAll();
    QImage p;
    QByteArray jpeg;
    if (p.loadFromData(bytes, "JPEG")) {
        // Keeping the original bytes avoids a second lossy compression.
        jpeg = bytes;
    } else if (p.loadFromData(bytes, "BMP")) {
        jpeg = toJpeg(p);
        // Decoded again so that the frame shows the picture as it will be stored, compression
        // included.
        p.loadFromData(jpeg, "JPEG");
    } else {
        tp::Msg::Error(QStringLiteral("图片格式不正确，只能打开JPEG或BMP图片：") + fileName);
        return false;
    }
    m_picture = p;
    m_jpeg = jpeg;
    m_changed = true;
    showPicture();
    return true;
}

void TF_Company::DeletePicture()
{
    m_picture = QImage();
    m_jpeg.clear();
    // Without this flag logoBytes() would return the stored logo and the deletion would be lost.
    m_changed = true;
    showPicture();
}

// A newly opened picture gives m_jpeg, a deleted one an empty array.
QByteArray TF_Company::logoBytes() const
{
    // an untouched logo goes back as stored, also one this dialog cannot decode
    if (!m_changed) return m_stored;
    return m_picture.isNull() ? QByteArray() : m_jpeg;
}

void TF_Company::Save()
{
    QByteArray logo = logoBytes();
    // The buffer reads from logo without owning it, so logo has to outlive the stream.
    QBuffer stream(&logo);
    stream.open(QIODevice::ReadOnly);
    const tp::OleVariant picture = StreamToVariant(stream);
    const QString name = AdvEdit1->text(), address = AdvEdit2->text(), postal = AdvEdit3->text(), tel = AdvEdit4->text(),
                  fax = AdvEdit5->text(), net = AdvEdit6->text();
    // Fax goes before telephone in this call, while the boxes have them the other way round. On
    // failure the dialog stays open and the C_ variables keep their old values.
    if (!ServerCall(&TServerMethods1Client::Update_Company, name, address, postal, fax, tel, net, picture))
        return;
    C_Name = name;
    C_Address = address;
    C_PostalCode = postal;
    C_Fax = fax;
    C_Tel = tel;
    C_Net = net;
    // copy() makes an image of its own, independent of this dialog's picture.
    C_Jpg = m_picture.isNull() ? QImage() : m_picture.copy();
    tp::Msg::Info(QStringLiteral("保存成功！"));
    accept();
}
