#pragma once
// "当班销售记录": the shift's sales as grids on four pages (receipts, goods summary, goods lines,
// takings), with search, the goods-category filter, export, printing and the column chooser.
#include "server_access/ClientDataSet.h"
#include <QDateTime>
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTreeWidget;
class QWidget;
class DBGridEh;

namespace pos {

class TF_xsjl : public QDialog {
    Q_OBJECT
public:
    explicit TF_xsjl(QWidget* parent = nullptr);

    enum Page { Receipts, GoodsSummary, GoodsLines, Takings };
    void query(); // "查询": the page shown
    void setPeriod(const QDateTime& from, const QDateTime& to);
    void chooseCategory(); // "确定" in the category tree: its current node
    void showReceiptLines(); // "查看本单明细"
    void showGoodsLines();   // "查看该商品明细"
    void exportPage();
    void printPage();
    QDateTime from() const { return m_from; }
    QDateTime to() const { return m_to; }
    QString categoryFilter() const { return m_category; }

    tp::ClientDataSet CDS_xsd{QStringLiteral("CDS_xsd")};
    tp::ClientDataSet CDS_sphz{QStringLiteral("CDS_sphz")};
    tp::ClientDataSet CDS_splsb{QStringLiteral("CDS_splsb")};

    QLabel* Label_period = nullptr;
    QLineEdit* Edit_search = nullptr;
    QLineEdit* Edit_type = nullptr;
    QPushButton* Button_type = nullptr;
    QPushButton* Button_cx = nullptr;
    QPushButton* Button_date = nullptr;
    QPushButton* Button_dc = nullptr;
    QPushButton* Button_dy = nullptr;
    QPushButton* Button_tc = nullptr;
    QTabWidget* Pages = nullptr;
    DBGridEh* Grid[3] = {};
    QWidget* Panel_tree = nullptr;
    QTreeWidget* Tree = nullptr;
    QLabel* Label_xj = nullptr;
    QLabel* Label_xjbs = nullptr;
    QLabel* Label_zfb = nullptr;
    QLabel* Label_zfbbs = nullptr;
    QLabel* Label_xyk = nullptr;
    QLabel* Label_xykbs = nullptr;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void done(int r) override;

private:
    void customPeriod();
    QString like(const QStringList& columns) const;
    QDateTime m_from, m_to;
    QString m_category;
};

} // namespace pos
