#pragma once
// The drop-down check list ("配置：", "基本配置：", "主要功能："): a list of words, each with a tick,
// shown as one text. The text is the check-list text: the ticked entries in list order, joined by
// "," between "[" and "]"; an entry holding "," or a double quote is double-quoted with its inner
// quotes doubled. A list never touched since its text was set keeps that text as it was set.
#include <QStringList>
#include <QWidget>

class QLineEdit;
class QListWidget;
class QToolButton;

class CheckListEdit : public QWidget {
    Q_OBJECT
public:
    explicit CheckListEdit(QWidget* parent = nullptr);

    // The check-list text of the entries (empty for none), and the entries of such a text (a text
    // without brackets is read the same way).
    static QString formatText(const QStringList& entries);
    static QStringList parseText(const QString& text);

    // Replaces the words; every tick is lost.
    void setItems(const QStringList& items);
    QStringList items() const;

    // Ticks the words the text names; the text stays as given until a tick changes.
    void setText(const QString& text);
    QString text() const;

    void setChecked(int index, bool checked);
    bool isChecked(int index) const;
    QStringList checkedItems() const;

    void setReadOnly(bool on);
    bool isReadOnly() const { return m_readOnly; }

    QListWidget* list() const { return m_list; }
    QLineEdit* lineEdit() const { return m_edit; }
    bool isDroppedDown() const;
    void showPopup();
    void hidePopup();

signals:
    void textChanged(const QString& text);
    // Enter was pressed in the box or its drop-down (the drop-down is closed first).
    void returnPressed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void onItemChanged();

    QLineEdit* m_edit = nullptr;
    QToolButton* m_button = nullptr;
    QListWidget* m_list = nullptr; // the drop-down
    QString m_loaded;
    bool m_touched = false;
    bool m_filling = false;
    bool m_readOnly = false;
};
