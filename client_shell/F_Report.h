#pragma once
// "报表设计": the document templates one button each, and the template designer they open (also
// used for the label sheets and the documents' "单据设置").
#include "client_shell/printing/ReportTemplate.h"

#include <QDialog>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;
class QToolBar;
class TReportDesigner;

// The design surface: the bands stacked in their order, items drawn with their placeholders.
class TReportCanvas : public QWidget {
    Q_OBJECT
public:
    explicit TReportCanvas(TReportDesigner* owner);
    QSize sizeHint() const override;
    double scale() const; // pixels per millimetre
    // Band and item under a point in pixels (-1 when none); the point in the band's millimetres.
    void hit(const QPoint& at, int& band, int& item, QPointF& mm) const;
    QPoint pointOf(int band, const QPointF& mm) const; // the inverse, for tests and placing

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    double bandTop(int band) const; // millimetres from the canvas top
    TReportDesigner* m_owner;
    bool m_dragging = false;
    QPointF m_grab; // where the item was grabbed, relative to its corner
};

class TReportDesigner : public QDialog {
    Q_OBJECT
public:
    TReportDesigner(const QString& folder, const QString& name, QWidget* parent = nullptr);

    // Opens the designer on a template: the one printing uses, or a new one of that name (the
    // shipped default where there is one) when the file is missing.
    static void editTemplate(const QString& folder, const QString& name, QWidget* parent = nullptr);

    const tp::report::Template& templ() const { return m_t; }
    const QString& path() const { return m_path; }
    bool save(); // to the writable copy; false after a message
    void preview();
    // Names the template uses that its catalogue does not know (shown and marked on the canvas).
    QStringList unknownNames() const;

    int currentBand() const { return m_band; }
    int currentItem() const { return m_item; }
    void select(int band, int item);
    // The kind the next click on the canvas places (none: clicks select).
    void armPlacement(tp::report::Item::Kind kind) { m_placing = true, m_placeKind = kind; }
    bool placing() const { return m_placing; }
    void placeAt(int band, const QPointF& mm);
    void moveItem(const QPointF& topLeft);
    bool isUnknown(const tp::report::Item& item) const;

    QToolBar* ToolBar1 = nullptr;
    TReportCanvas* Canvas = nullptr;
    QListWidget* Catalogue = nullptr;
    QLabel* LabelUnknown = nullptr;
    // page
    QLineEdit* Description = nullptr;
    QDoubleSpinBox* PageW = nullptr;
    QDoubleSpinBox* PageH = nullptr;
    QCheckBox* PageLandscape = nullptr;
    QDoubleSpinBox* MarginL = nullptr;
    QDoubleSpinBox* MarginT = nullptr;
    QDoubleSpinBox* MarginR = nullptr;
    QDoubleSpinBox* MarginB = nullptr;
    QLineEdit* PagePrinter = nullptr;
    QSpinBox* PageCopies = nullptr;
    QCheckBox* LabelsOn = nullptr;
    QDoubleSpinBox* LabelW = nullptr;
    QDoubleSpinBox* LabelH = nullptr;
    QSpinBox* LabelColumns = nullptr;
    QDoubleSpinBox* LabelGapX = nullptr;
    QDoubleSpinBox* LabelGapY = nullptr;
    // band
    QComboBox* BandType = nullptr;
    QComboBox* BandSource = nullptr;
    QDoubleSpinBox* BandHeight = nullptr;
    // item
    QLabel* ItemKind = nullptr;
    QDoubleSpinBox* ItemX = nullptr;
    QDoubleSpinBox* ItemY = nullptr;
    QDoubleSpinBox* ItemW = nullptr;
    QDoubleSpinBox* ItemH = nullptr;
    QLineEdit* ItemText = nullptr;
    QLineEdit* ItemFormat = nullptr;
    QDoubleSpinBox* ItemSize = nullptr;
    QCheckBox* ItemBold = nullptr;
    QComboBox* ItemAlign = nullptr;
    QCheckBox* ItemFrame = nullptr;
    QComboBox* ItemSymbology = nullptr;
    QCheckBox* ItemShowText = nullptr;

private:
    void buildUi();
    void loadPage();     // page controls from the template
    void loadSelection(); // band and item controls from the selection
    void pageEdited();
    void bandEdited();
    void itemEdited();
    void changed();
    void addBand();
    void deleteBand();
    void deleteItem();
    void insertName(const QString& name);
    tp::report::Item* item();
    tp::report::Band* band();

    QString m_folder, m_name, m_path;
    tp::report::Template m_t;
    tp::report::Catalogue m_catalogue;
    int m_band = -1, m_item = -1;
    bool m_placing = false;
    tp::report::Item::Kind m_placeKind = tp::report::Item::Kind::Text;
    bool m_loading = false;
};

// "报表设计": fifteen templates, each opened in the designer.
class TF_Report : public QDialog {
    Q_OBJECT
public:
    explicit TF_Report(QWidget* parent = nullptr);
    // The template file of a button (1 to 15), as printing uses it at this moment.
    static QString templateOf(int button);
    QPushButton* Button(int n) const { return m_buttons.value(n - 1); }

private:
    QList<QPushButton*> m_buttons;
};
