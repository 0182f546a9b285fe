/*
 * Turns a report into a laid-out Document and either previews it, prints it or hands it to a sink.
 * run, show, showDocument and printNow each fill a Job; a sink set through setSink receives that
 * job and takes the place of both dialog and printer. Otherwise the job's document goes to
 * printDirect or to TReportPreview, a modal window that draws one page at a time as an image. Page
 * and zoom changes meet in redraw, and printing from the window uses the page layout kept by
 * pageSetup.
 */
#include "ReportPreview.h"

#include "server_access/MsgService.h"

#include <QAction>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QScrollArea>
#include <QSpinBox>
#include <QToolBar>
#include <QVBoxLayout>

namespace tp::report {

namespace {
Sink& sink()
{
    static Sink s;
    return s;
}
} // namespace

void setSink(Sink s) { sink() = std::move(s); }

// True means the report reached the sink, the preview or the printer; the preview counts as
// success even if nothing is printed from it. Only a template that does not load or a failed
// printDirect gives false.
bool run(const QString& folder, const QString& name, const ReportData& data, bool preview)
{
    Job job;
    job.templatePath = findPath(folder, name);
    QString error;
    if (!loadFile(job.templatePath, job.tpl, &error)) {
        Msg::Warning(error);
        return false;
    }
    {
        BusyCursor busy;
        job.data = data;
        job.doc = layout(job.tpl, data);
        job.preview = preview;
    }
    if (sink()) {
        sink()(job);
        return true;
    }
    if (preview) {
        TReportPreview dlg(job.doc);
        dlg.exec();
        return true;
    }
    return printDirect(job.doc);
}

void show(const Template& t, const ReportData& data, QWidget* parent)
{
    Job job;
    job.tpl = t;
    job.data = data;
    job.doc = layout(t, data);
    if (sink()) {
        sink()(job);
        return;
    }
    TReportPreview dlg(job.doc, parent);
    dlg.exec();
}

void showDocument(const Document& doc, QWidget* parent)
{
    Job job;
    job.doc = doc;
    if (sink()) {
        sink()(job);
        return;
    }
    TReportPreview dlg(job.doc, parent);
    dlg.exec();
}

bool printNow(const Template& t, const ReportData& data)
{
    Job job;
    job.tpl = t;
    job.data = data;
    job.doc = layout(t, data);
    job.preview = false;
    if (sink()) {
        sink()(job);
        return true;
    }
    return printDirect(job.doc);
}

bool printDirect(const Document& doc)
{
    QPrinterInfo info;
    if (!doc.printer.isEmpty()) info = QPrinterInfo::printerInfo(doc.printer);
    // A named printer that is not installed gives a null info, so the default printer steps in;
    // the warning comes only when there is none either.
    if (info.isNull()) info = QPrinterInfo::defaultPrinter();
    if (info.isNull()) {
        Msg::Warning(QStringLiteral("没有可用的打印机，单据未打印。"));
        return false;
    }
    QPrinter printer(info, QPrinter::HighResolution);
    printer.setCopyCount(qMax(1, doc.copies));
    BusyCursor busy;
    if (!print(doc, printer)) {
        // The cursor is restored before the message box, which waits for the operator.
        busy.restore();
        Msg::Warning(QStringLiteral("打印机 %1 无法打印。").arg(info.printerName()));
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- preview

TReportPreview::TReportPreview(Document doc, QWidget* parent) : QDialog(parent), m_doc(std::move(doc))
{
    setObjectName(QStringLiteral("TReportPreview"));
    setWindowTitle(QStringLiteral("打印预览"));
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    resize(900, 700);
    // QPageLayout expects the upright size plus an orientation, while pageSize already holds the
    // turned page: a landscape 297 x 210 mm goes in as 210 x 297 and Landscape.
    m_pageLayout = QPageLayout(QPageSize(m_doc.landscape ? m_doc.pageSize.transposed() : m_doc.pageSize, QPageSize::Millimeter),
                               m_doc.landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF());

    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    m_bar = new QToolBar(this);
    lay->addWidget(m_bar);
    auto add = [this](const char* name, const QString& text, const QKeySequence& key, auto slot) {
        QAction* a = m_bar->addAction(text, this, slot);
        a->setObjectName(QString::fromLatin1(name));
        if (!key.isEmpty()) a->setShortcut(key);
        return a;
    };
    add("actPrint", QStringLiteral("打印"), QKeySequence::Print, [this] { printWithDialog(); });
    add("actPageSetup", QStringLiteral("页面设置"), {}, [this] { pageSetup(); });
    add("actPdf", QStringLiteral("导出PDF"), {}, [this] {
        const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("导出PDF"), QString(), QStringLiteral("PDF (*.pdf)"));
        if (!path.isEmpty()) exportPdf(path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive) ? path : path + ".pdf");
    });
    m_bar->addSeparator();
    add("actZoomIn", QStringLiteral("放大"), QKeySequence::ZoomIn, [this] { setZoom(m_zoom * 1.25); });
    add("actZoomOut", QStringLiteral("缩小"), QKeySequence::ZoomOut, [this] { setZoom(m_zoom / 1.25); });
    add("actZoomWidth", QStringLiteral("页宽"), {}, [this] {
        // Page width in pixels at 100%: 210 mm at 96 dpi is 794. A viewport of 900 less the 20
        // pixels of margin then gives a zoom of about 1.11.
        const double pageW = m_doc.pageSize.width() * logicalDpiX() / 25.4;
        if (pageW > 0) setZoom((m_scroll->viewport()->width() - 20) / pageW);
    });
    m_zoomLabel = new QLabel(this);
    m_bar->addWidget(m_zoomLabel);
    m_bar->addSeparator();
    add("actFirst", QStringLiteral("首页"), Qt::Key_Home, [this] { setPage(0); });
    add("actPrior", QStringLiteral("上页"), Qt::Key_PageUp, [this] { setPage(m_page - 1); });
    m_pageBox = new QSpinBox(this);
    m_pageBox->setObjectName(QStringLiteral("PageBox"));
    m_pageBox->setRange(1, qMax(1, pageCount()));
    m_bar->addWidget(m_pageBox);
    m_pageLabel = new QLabel(QStringLiteral(" / %1 ").arg(pageCount()), this);
    m_bar->addWidget(m_pageLabel);
    // Connected after setRange, whose change of the value would otherwise call setPage before
    // m_view exists. The box counts from 1, m_page from 0.
    connect(m_pageBox, &QSpinBox::valueChanged, this, [this](int v) { setPage(v - 1); });
    add("actNext", QStringLiteral("下页"), Qt::Key_PageDown, [this] { setPage(m_page + 1); });
    add("actLast", QStringLiteral("末页"), Qt::Key_End, [this] { setPage(pageCount() - 1); });
    m_bar->addSeparator();
    add("actClose", QStringLiteral("退出"), Qt::Key_Escape, [this] { reject(); });

    m_scroll = new QScrollArea(this);
    m_scroll->setAlignment(Qt::AlignHCenter);
    m_scroll->setBackgroundRole(QPalette::Dark);
    m_view = new QLabel;
    m_view->setObjectName(QStringLiteral("PageView"));
    m_scroll->setWidget(m_view);
    lay->addWidget(m_scroll, 1);
    redraw();
}

void TReportPreview::setPage(int page)
{
    page = qBound(0, page, qMax(0, pageCount() - 1));
    // Staying on a page that is already drawn, such as stepping past either end, costs no new
    // rendering.
    if (page == m_page && !m_view->pixmap().isNull()) return;
    m_page = page;
    redraw();
}

void TReportPreview::setZoom(double zoom)
{
    m_zoom = qBound(0.2, zoom, 5.0);
    redraw();
}

void TReportPreview::redraw()
{
    // Blocked so that setting the box does not come back through setPage.
    const QSignalBlocker block(m_pageBox);
    m_pageBox->setValue(m_page + 1);
    m_zoomLabel->setText(QStringLiteral(" %1% ").arg(qRound(m_zoom * 100)));
    const double dpi = logicalDpiX() * m_zoom;
    QImage img = pageCount() > 0 ? renderImage(m_doc, m_page, dpi) : QImage();
    // A document without pages, or a page that does not render, shows as a blank sheet of the
    // page's size.
    if (img.isNull()) {
        img = QImage(qRound(m_doc.pageSize.width() * dpi / 25.4), qRound(m_doc.pageSize.height() * dpi / 25.4), QImage::Format_RGB32);
        img.fill(Qt::white);
    }
    m_view->setPixmap(QPixmap::fromImage(img));
    // The scroll area does not resize its widget, so the label takes the image's size itself and
    // the scroll bars follow.
    m_view->resize(img.size());
}

bool TReportPreview::exportPdf(const QString& path)
{
    QString error;
    BusyCursor busy;
    if (!writePdf(m_doc, path, &error)) {
        busy.restore();
        Msg::Warning(error);
        return false;
    }
    return true;
}

// The temporary QPrinter only carries the layout into the dialog and back. Accepting it sets
// m_pageSetupChosen, which printWithDialog passes on to print; cancelling changes nothing.
void TReportPreview::pageSetup()
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(m_pageLayout);
    QPageSetupDialog dlg(&printer, this);
    if (dlg.exec() == QDialog::Accepted) {
        m_pageLayout = printer.pageLayout();
        m_pageSetupChosen = true;
    }
}

void TReportPreview::printWithDialog()
{
    QPrinter printer(QPrinter::HighResolution);
    // The document's printer is set only if installed, otherwise the default one stays
    // preselected. It comes before the layout and copies so that these apply to the printer the
    // dialog opens with.
    if (!m_doc.printer.isEmpty() && !QPrinterInfo::printerInfo(m_doc.printer).isNull()) printer.setPrinterName(m_doc.printer);
    printer.setPageLayout(m_pageLayout);
    printer.setCopyCount(qMax(1, m_doc.copies));
    printer.setFromTo(1, qMax(1, pageCount()));
    QPrintDialog dlg(&printer, this);
    dlg.setMinMax(1, qMax(1, pageCount()));
    if (dlg.exec() != QDialog::Accepted) return;
    BusyCursor busy;
    if (!print(m_doc, printer, m_pageSetupChosen)) {
        busy.restore();
        Msg::Warning(QStringLiteral("打印机 %1 无法打印。").arg(printer.printerName()));
    }
}

} // namespace tp::report
