/*
 * Fills the selection boxes of windows from server queries, with a few related lookups. The usual
 * path is one query into a local dataset, one column taken out as a list, and the box's items
 * replaced in one go. Parallel lists such as IDs or credit flags come from the same result, so
 * they are indexed by the box's position and hold only while its items stay in that order.
 */
#include "U_Public_Lookups.h"

#include "server_access/MsgService.h"
#include "TDM.h"
#include "server_access/U_Public_Net.h"
#include "U_Public_Session.h"
#include "server_access/ServerCall.h"

#include <QComboBox>

namespace U_Public {

namespace {

// Every value of one column, in row order.
QStringList column(const tp::ClientDataSet& ds, const QString& field)
{
    QStringList out;
    const int c = ds.FieldIndex(field);
    // An unknown field or a closed dataset gives an empty list, which then empties the box.
    if (c < 0 || !ds.Active()) return out;
    out.reserve(ds.RecordCount());
    for (int r = 0; r < ds.RecordCount(); ++r) {
        const QVariant& v = ds.cellAt(r, c);
        // A cell without a value still adds an empty text, so that list positions keep matching
        // row numbers.
        out.append(v.isValid() ? v.toString() : QString());
    }
    return out;
}

void replaceItems(QComboBox* combo, const QStringList& items)
{
    // Signals stay blocked during the refill, so handlers of the box's changes don't run on
    // half-built lists; callers must not expect a change signal from loading.
    const QSignalBlocker block(combo);
    combo->clear();
    combo->addItems(items);
    // Adding items to an empty box can select the first one; -1 leaves nothing chosen until the
    // user or caller picks.
    combo->setCurrentIndex(-1);
}

// One query; the combo changes only when it succeeded.
bool loadColumn(QComboBox* combo, const QString& sql, const QString& field)
{
    tp::BusyCursor busy;
    tp::ClientDataSet ds;
    if (!Select_SQL(sql, ds)) return false;
    replaceItems(combo, column(ds, field));
    return true;
}

} // namespace

void Load_Wxd(QComboBox* combo)
{
    if (!combo) return;
    tp::ClientDataSet ds;
    const bool ok = Select_SQL(QStringLiteral("select Wxd_mc from Wxd order by Wxd_ID"), ds);
    // Unlike the other query loaders, a failure here empties the box instead of keeping its old
    // items.
    replaceItems(combo, ok ? column(ds, QStringLiteral("Wxd_mc")) : QStringList());
}

void Load_Chain(QComboBox* combo, QStringList& FD_id)
{
    if (!combo) return;
    tp::BusyCursor busy;
    tp::ClientDataSet ds;
    // Returning before either list is touched keeps box and FD_id in step with each other when the
    // query fails.
    if (!Select_SQL(QStringLiteral("select Chain_ID,Chain_Name from Chain where Chain_Stop=0 order by Chain_ID"), ds)) return;
    FD_id = column(ds, QStringLiteral("Chain_ID"));
    replaceItems(combo, column(ds, QStringLiteral("Chain_Name")));
}

void Load_Settlement(QComboBox* combo, QList<bool>& Settlement_qk, int xszt)
{
    if (!combo) return;
    tp::BusyCursor busy;
    tp::ClientDataSet ds;
    // the shop's cash first, as every new account set lists it, for the box that starts on the first
    // method; the others by their key, the same on both engines
    if (!Select_SQL(QStringLiteral("select Settlement,jhqk,xsqk from Settlement order by case when Settlement=") + QuotedStr(QStringLiteral("现金")) +
                        QStringLiteral(" then 0 else 1 end,Settlement"),
                    ds))
        return;
    replaceItems(combo, column(ds, QStringLiteral("Settlement")));
    // With any other xszt the box is filled but the flags stay as they were.
    if (xszt != 0 && xszt != 1) return;
    const int flag = ds.FieldIndex(xszt == 0 ? QStringLiteral("jhqk") : QStringLiteral("xsqk"));
    const int n = ds.RecordCount();
    // callers index the flags by combo position: there is one for every method
    while (Settlement_qk.size() < std::max(51, n)) Settlement_qk.append(false);
    // Only the first n flags are written; entries beyond the last method keep their former value.
    // With 3 methods, positions 0 to 2 are set.
    for (int r = 0; r < n; ++r) {
        const QVariant& v = flag >= 0 ? ds.cellAt(r, flag) : QVariant();
        Settlement_qk[r] = v.isValid() && v.toBool();
    }
}

void Load_Czy(QComboBox* combo, const tp::ClientDataSet& CDS_Czy)
{
    if (!combo) return;
    replaceItems(combo, column(CDS_Czy, QStringLiteral("U_Name")));
}

void Load_Czy(QComboBox* combo)
{
    if (!combo) return;
    // Reads the dataset already held by DM, without a query; when there is none, the box is
    // emptied.
    if (DM && DM->CDS_Czy) Load_Czy(combo, *DM->CDS_Czy);
    else replaceItems(combo, {});
}

void Load_FyZc(QComboBox* combo, int zt)
{
    if (!combo) return;
    // Any zt other than 0 selects the second word.
    const QString word = zt == 0 ? QStringLiteral("费用") : QStringLiteral("收入");
    loadColumn(combo, QStringLiteral("select mc from Fy_Sr where zt=") + QuotedStr(word) + QStringLiteral(" order by id"), QStringLiteral("mc"));
}

void Load_Hylx(QComboBox* combo)
{
    if (!combo) return;
    loadColumn(combo, QStringLiteral("select M_T_Name from Member_Type order by id"), QStringLiteral("M_T_Name"));
}

void Load_Ygxx(QComboBox* combo, int zt)
{
    if (!combo) return;
    QString sql = QStringLiteral("select Personnel_Name from PersonnelBasic where Personnel_Stop=0");
    // The branch filter needs both the setting and zt 0; any other zt lists the staff of all
    // branches.
    if (Setup_ygxx && zt == 0) sql += QStringLiteral(" and Chain_Name=") + QuotedStr(Chain_Name);
    sql += QStringLiteral(" order by Personnel_id");
    loadColumn(combo, sql, QStringLiteral("Personnel_Name"));
}

void Load_AllCkxx(QComboBox* combo)
{
    if (!combo) return;
    loadColumn(combo, QStringLiteral("select W_Name from WareBasic order by id"), QStringLiteral("W_Name"));
}

void Get_dwxx(QComboBox* combo)
{
    if (!combo) return;
    tp::OleVariant v1;
    if (!ServerCall(&TServerMethods1Client::Get_dwxx, v1, 0)) return;
    tp::ClientDataSet ds;
    // setData can raise on a packet it can't read; the message is shown and the box keeps its
    // items.
    try {
        ds.setData(v1);
    } catch (const tp::Exception& e) {
        tp::Msg::Info(LocalMessage(e.message()));
        return;
    }
    replaceItems(combo, column(ds, QStringLiteral("P_Unit")));
}

QString Get_Selectck(const QComboBox* combo)
{
    // The first item never enters the list, so a box with one item or none has nothing to offer;
    // the fixed literal keeps the result from being empty.
    if (!combo || combo->count() <= 1) return QStringLiteral("'无'");
    QStringList items;
    // With items X, A and B the result holds A and B, each quoted and separated by a comma.
    for (int i = 1; i < combo->count(); ++i) items.append(QuotedStr(combo->itemText(i)));
    return items.join(QLatin1Char(','));
}

tp::Currency Get_khxsje(const QString& dw_id, const QString& p_id, int zt)
{
    tp::Currency price;
    // A failed call answers a default Currency, whatever the call may have left in price.
    return ServerCall(&TServerMethods1Client::Get_Zjsj, price, p_id, dw_id, zt) ? price : tp::Currency();
}

void InsertLog(const QString& Content)
{
    // The call's result is not passed on, so callers carry on the same way whether or not the
    // entry was written.
    ServerCall(&TServerMethods1Client::InsertLog_Sys, Content, U_Name);
}

} // namespace U_Public
