#pragma once
// The small modal dialogs of the sale window: line remark, sale mode, unit price, quantity and
// discount; the serial chooser, the member choice and the member's password; the lock screen.
#include "protocol/Currency.h"
#include "protocol/DataPacket.h"
#include "server_access/ClientDataSet.h"
#include <QDialog>

class QComboBox;
class QDoubleSpinBox;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;
class QWidget;
class DBGridEh;

namespace pos {

// The shared layout: "商品信息" with code, name, unit and the line's current value.
class LineDialog : public QDialog {
    Q_OBJECT
public:
    LineDialog(const QString& caption, tp::ClientDataSet& line, const QString& valueCaption, const QString& value, QWidget* parent);
protected:
    QWidget* m_box;
};

class TF_xgdj : public LineDialog { // unit price
    Q_OBJECT
public:
    TF_xgdj(tp::ClientDataSet& line, QWidget* parent = nullptr);
    tp::Currency value() const;
    QDoubleSpinBox* Edit = nullptr;
};

class TF_xgsl : public LineDialog { // quantity
    Q_OBJECT
public:
    TF_xgsl(tp::ClientDataSet& line, QWidget* parent = nullptr);
    double value() const;
    QDoubleSpinBox* Edit = nullptr;
};

class TF_xgzk : public LineDialog { // discount rate and its mode (0..3: single, all, single on top, all on top)
    Q_OBJECT
public:
    TF_xgzk(tp::ClientDataSet& line, QWidget* parent = nullptr);
    double value() const;
    int mode() const;
    QLineEdit* Edit = nullptr;
    QRadioButton* Modes[4] = {};
    void confirm();
protected:
    void keyPressEvent(QKeyEvent* e) override;
};

class TF_xsms : public QDialog { // sale mode
    Q_OBJECT
public:
    explicit TF_xsms(const QString& current, QWidget* parent = nullptr);
    QString kind() const;
    QRadioButton* Modes[3] = {};
protected:
    void keyPressEvent(QKeyEvent* e) override;
};

class TF_xgbz : public LineDialog { // remark
    Q_OBJECT
public:
    TF_xgbz(tp::ClientDataSet& line, QWidget* parent = nullptr);
    QString text() const;
    void saveList(const QString& text);
    QComboBox* ComboBox_bz = nullptr;
    QPlainTextEdit* Memo = nullptr;
protected:
    void keyPressEvent(QKeyEvent* e) override;
};

class TF_XSCH : public QDialog { // serial chooser
    Q_OBJECT
public:
    // The caption and hint name what the unit is chosen for (selling by default).
    TF_XSCH(const tp::DataPacket& units, QWidget* parent = nullptr, const QString& caption = QStringLiteral("选择要销售的串号"),
            const QString& hint = QStringLiteral("在上边表格中双击选中要销售的串号"));
    QList<QVariant> chosen() const;
    tp::ClientDataSet CDS{QStringLiteral("CDS_ch")};
    DBGridEh* Grid = nullptr;
protected:
    bool eventFilter(QObject* o, QEvent* e) override;
};

class TF_selecthy : public QDialog { // member choice over DM().CDS_hy
    Q_OBJECT
public:
    explicit TF_selecthy(QWidget* parent = nullptr);
    QLineEdit* Edit = nullptr;
    DBGridEh* Grid = nullptr;
    void refilter(const QString& text);
protected:
    bool eventFilter(QObject* o, QEvent* e) override;
private:
    void take();
};

class TF_hymm : public QDialog { // member's consumption password
    Q_OBJECT
public:
    TF_hymm(tp::ClientDataSet& member, QWidget* parent = nullptr);
    QLineEdit* Edit = nullptr;
    void confirm();
private:
    QString m_verifier, m_mid;
};

class TF_Lock : public QDialog { // lock screen
    Q_OBJECT
public:
    explicit TF_Lock(QWidget* parent = nullptr);
    QLineEdit* Edit = nullptr;
    void unlock();
protected:
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void reject() override {}
private:
    bool m_open = false;
};

} // namespace pos
