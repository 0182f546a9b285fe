/*
 * Copies the header boxes and amounts of an open document form into a print record. Both
 * fillPrintHeader overloads run the shared template first, then set the party's id and name under
 * the field names of their own record type. balanceLine stands apart and words a balance passed to
 * it.
 */
#include "DocumentPrint.h"

#include "client_shell/U_Public_Session.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QLineEdit>

namespace tp::doc {

namespace {

// Everything but the party's id and name, which the two records name differently.
template <class Record>
void fillCommon(const TDocumentForm& form, Record& r)
{
    auto& f = const_cast<TDocumentForm&>(form);
    auto& a = f.amounts();
    r.lxr = f.AdvEdit_lxr->text();
    r.lxdh = f.AdvEdit_lxdh->text();
    r.lxdz = f.AdvEdit_lxdz->text();
    r.djrq = f.DateTimePicker_djrq->date().toString(QStringLiteral("yyyy-MM-dd"));
    // Cleared so that a record used before does not keep an earlier document's number.
    r.djid.clear();
    r.ckmc = f.AdvComboBox_ck->currentText();
    r.jbr = f.AdvComboBox_jbr->currentText();
    r.fkfs = f.AdvComboBox_fkfs->currentText();
    r.jrrq = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    r.bz = f.AdvEdit_bz->text();
    r.czy = U_Public::U_Name;
    r.yfje = a.due();
    r.sfje = a.paid();
    r.yhje = a.discount();
    r.qkje = a.arrears();
    r.fph = f.AdvEdit_fph->text();
}

} // namespace

QString balanceLine(DocumentConfig::Party party, Currency after)
{
    const bool supplier = party == DocumentConfig::Party::Supplier;
    // Zero takes the prepayment branch. For a customer, 35 gives "客户欠款：35.00", −120.5 gives
    // "客户预付：120.50" and 0 gives "客户预付：0.00".
    if (after > Currency()) return (supplier ? QStringLiteral("我方欠款：") : QStringLiteral("客户欠款：")) + after.toString(2);
    return (supplier ? QStringLiteral("我方预付：") : QStringLiteral("客户预付：")) + (-after).toString(2);
}

void fillPrintHeader(const TDocumentForm& form, U_Record::TPrintck& r)
{
    fillCommon(form, r);
    r.khid = form.KhID;
    r.khmc = form.AdvEdit_khmc->text();
}

void fillPrintHeader(const TDocumentForm& form, U_Record::TPrintrk& r)
{
    fillCommon(form, r);
    r.ghsid = form.KhID;
    r.ghsmc = form.AdvEdit_khmc->text();
}

} // namespace tp::doc
