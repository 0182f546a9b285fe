#pragma once
// Showing and printing a laid-out template: the modal preview (zoom, pages, page setup, print
// dialog, PDF export) and the direct print without dialog.
#include "ReportRenderer.h"

#include <QDialog>
#include <QPageLayout>
#include <functional>

class QLabel;
class QScrollArea;
class QSpinBox;
class QToolBar;

namespace tp::report {

// One print as it leaves the program.
struct Job {
    QString templatePath;
    Template tpl;
    ReportData data;
    Document doc;
    bool preview = true;
};

// Tests take the jobs instead of the preview and the printer; an empty sink restores them.
using Sink = std::function<void(const Job&)>;
void setSink(Sink sink);

// Loads the template (folder "report" or "BarCode"), lays it out over the data and previews it or
// prints it at once. A template that is missing or unreadable shows a message naming the file and
// prints nothing (false).
bool run(const QString& folder, const QString& name, const ReportData& data, bool preview);
// The same for a template at hand (the designer's preview).
void show(const Template& t, const ReportData& data, QWidget* parent = nullptr);
// A template at hand printed at once, without dialog (a statement kept inside its form). False
// when it was not printed.
bool printNow(const Template& t, const ReportData& data);

// A document laid out by its form (a panel as it stands on the screen) in the preview.
void showDocument(const Document& doc, QWidget* parent = nullptr);

// Prints on the template's printer (the default one when it names none or an unknown one) with
// its copies, without dialog. False, after a message, when there is no printer.
bool printDirect(const Document& doc);

class TReportPreview : public QDialog {
    Q_OBJECT
public:
    explicit TReportPreview(Document doc, QWidget* parent = nullptr);

    int page() const { return m_page; }
    int pageCount() const { return int(m_doc.pages.size()); }
    double zoom() const { return m_zoom; }
    void setPage(int page);
    void setZoom(double zoom);
    bool exportPdf(const QString& path); // false after a message
    const Document& document() const { return m_doc; }

private:
    void redraw();
    void printWithDialog();
    void pageSetup();

    Document m_doc;
    int m_page = 0;
    double m_zoom = 1.0;
    QToolBar* m_bar = nullptr;
    QScrollArea* m_scroll = nullptr;
    QLabel* m_view = nullptr;
    QSpinBox* m_pageBox = nullptr;
    QLabel* m_pageLabel = nullptr;
    QLabel* m_zoomLabel = nullptr;
    QPageLayout m_pageLayout;
    bool m_pageSetupChosen = false;
};

} // namespace tp::report
