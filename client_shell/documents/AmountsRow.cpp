/*
 * Lays out the amount boxes of a document and keeps them in step with the rules behind them.
 * Typing in the paid or discount box calls the matching rule; the rules answer through the
 * `changed` callback, and show() writes the new figures into the boxes. The constructor also shows
 * the starting values once, because the callback reports differences alone.
 */
#include "AmountsRow.h"

#include "client_shell/widgets/DecimalEdit.h"
#include "client_shell/widgets/WidgetHelpers.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

using tp::Currency;
using tp::ui::caption;
using tp::ui::named;
using Box = tp::doc::DocumentAmounts::Box;

namespace {

QLineEdit* shownAmount(QWidget* parent, const char* name)
{
    auto* e = named(new QLineEdit(parent), name);
    e->setReadOnly(true);
    return e;
}

} // namespace

namespace tp::doc {

AmountsRow::AmountsRow(DocumentAmounts& amounts, const QStringList& captions, bool prepayment, QWidget* owner, QHBoxLayout* into)
    : QObject(owner), m_amounts(amounts)
{
    // value() gives an empty text where the list is too short, and an empty caption hides its box
    // in the loop below.
    Label_ys = named(caption(captions.value(0), owner), "Label_ys");
    Label_ss = named(caption(captions.value(1), owner), "Label_ss");
    Label_yh = named(caption(captions.value(2), owner), "Label_yh");
    Label_qkje = named(caption(captions.value(3), owner), "Label_qkje");
    AdvEdit_ys = shownAmount(owner, "AdvEdit_ys");
    AdvEdit_ss = named(new DecimalEdit(2, owner), "AdvEdit_ss");
    AdvEdit_yh = named(new DecimalEdit(2, owner), "AdvEdit_yh");
    AdvEdit_qkje = shownAmount(owner, "AdvEdit_qkje");
    CheckBox_yfk = named(new QCheckBox(QStringLiteral("扣除预付款："), owner), "CheckBox_yfk");
    AdvEdit_yfk = shownAmount(owner, "AdvEdit_yfk");
    const std::pair<QLabel*, QLineEdit*> boxes[] = {{Label_ys, AdvEdit_ys}, {Label_ss, AdvEdit_ss}, {Label_yh, AdvEdit_yh}, {Label_qkje, AdvEdit_qkje}};
    for (const auto& [l, e] : boxes) {
        into->addWidget(l);
        into->addWidget(e);
        // an amount the window has not: no caption, no box
        l->setVisible(!l->text().isEmpty());
        e->setVisible(!l->text().isEmpty());
    }
    into->addWidget(CheckBox_yfk);
    into->addWidget(AdvEdit_yfk);
    CheckBox_yfk->setVisible(prepayment);
    AdvEdit_yfk->setVisible(prepayment);
    enablePrepayment(false);

    m_amounts.changed = [this](Box b, Currency v) { show(b, v); };
    auto typed = [this](QLineEdit* box, void (DocumentAmounts::*rule)(Currency)) {
        connect(box, &QLineEdit::textEdited, this, [this, box, rule](const QString& t) {
            // Set just for the length of the rule call, so that show() can tell which box to leave
            // alone. Text that does not parse, such as a cleared box, counts as zero.
            m_typing = box;
            (m_amounts.*rule)(Currency::parse(t).value_or(Currency()));
            m_typing = nullptr;
        });
    };
    typed(AdvEdit_ss, &DocumentAmounts::setPaid);
    typed(AdvEdit_yh, &DocumentAmounts::setDiscount);
    // `clicked` comes from the operator alone: setChecked() from the form moves the tick without
    // running this rule or taking the focus.
    connect(CheckBox_yfk, &QCheckBox::clicked, this, [this](bool on) {
        m_amounts.setPrepaymentTicked(on);
        AdvEdit_ss->setFocus();
    });
    for (Box b : {Box::Due, Box::Paid, Box::Discount, Box::Arrears, Box::Deducted}) show(b, m_amounts.value(b));
}

void AmountsRow::enablePrepayment(bool on)
{
    CheckBox_yfk->setEnabled(on);
    AdvEdit_yfk->setEnabled(on);
}

void AmountsRow::show(Box b, Currency v)
{
    QLineEdit* e = nullptr;
    switch (b) {
    case Box::Due: e = AdvEdit_ys; break;
    case Box::Paid: e = AdvEdit_ss; break;
    case Box::Discount: e = AdvEdit_yh; break;
    case Box::Arrears: e = AdvEdit_qkje; break;
    case Box::Deducted: e = AdvEdit_yfk; break;
    }
    // the box the operator is typing in keeps the text as typed
    if (e == m_typing) return;
    // Listeners to the box's text signals hear nothing of a figure the rules write.
    const QSignalBlocker block(e);
    e->setText(v.toString(2));
}

} // namespace tp::doc
