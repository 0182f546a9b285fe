/*
 * Turns trade, order, stock and payment documents into variable maps and row tables, and hands
 * them to report templates. The Print_ functions without _Cx take a filled record, while their _Cx
 * counterparts load a stored document by number and then call them. The dispatchers at the end of
 * the reprints map a kind code or number prefix to one of those loaders. Labels work in two steps
 * through the shared list U_Public::TM_String: Fill_TM_String builds it and Print_TM prints it.
 * The top-up receipt bypasses the templates and sends raw bytes to the printer named in the setup
 * file.
 */
#include "client_shell/U_Print.h"

#include "client_shell/printing/RawPrint.h"
#include "client_shell/printing/ReportPreview.h"
#include "client_shell/U_Public_Helpers.h"
#include "client_shell/printing/U_Public_Money.h"
#include "client_shell/U_Public_Session.h"
#include "client_shell/U_Public_Setup.h"
#include "server_access/ClientDataSet.h"
#include "server_access/MsgService.h"
#include "server_access/U_Public_Net.h"

#include <QDateTime>
#include <type_traits>

namespace U_Print {

using tp::ClientDataSet;
using tp::Currency;
using tp::report::ReportData;
using tp::report::RowTable;

namespace {

const QString ReportFolder = QStringLiteral("report");

// Drops the sign, so -60 becomes 60; readHeader applies it when a reprint must show amounts
// without a minus.
Currency absC(Currency c) { return c.raw() < 0 ? -c : c; }

// A column absent from the query gives an empty text instead of an error, so a misspelt name or a
// dropped alias shows up only as a blank on the printed page.
QString str(const ClientDataSet& ds, const char* field)
{
    const tp::Field f = ds.FindField(QString::fromLatin1(field));
    return f ? f.AsString() : QString();
}
// Like str, an absent column is tolerated: the amount is then a default Currency.
Currency money(const ClientDataSet& ds, const char* field)
{
    const tp::Field f = ds.FindField(QString::fromLatin1(field));
    return f ? f.AsCurrency() : Currency();
}

// The company variables and the lines, as every document print starts.
ReportData documentData(ClientDataSet* lines)
{
    ReportData d;
    U_Public::LoadReport([&](const QString& n, const QString& v) { d.variables.insert(n, v); });
    // The pointer may be null for a document without lines; the "lines" source is then not added
    // at all, rather than added empty.
    if (lines) d.sources.insert(QStringLiteral("lines"), RowTable::fromDataSet(*lines));
    d.logo = U_Public::C_Jpg;
    return d;
}

// The parameter who is itself the variable name, such as 客户 or 供货商, so a template must refer to
// the party by the name of its side. The other five names are the same on both sides.
void partyBlock(ReportData& d, const QString& who, const QString& name, const QString& lxr, const QString& lxdh,
                const QString& lxdz, const QString& djrq, const QString& djid)
{
    d.variables.insert(who, name);
    d.variables.insert(QStringLiteral("联系人"), lxr);
    d.variables.insert(QStringLiteral("联系电话"), lxdh);
    d.variables.insert(QStringLiteral("联系地址"), lxdz);
    d.variables.insert(QStringLiteral("日期"), djrq);
    d.variables.insert(QStringLiteral("单号"), djid);
}

// Variable names that change with the kind of document. They are UTF-8 literals, hence the
// fromUtf8 in trade, and the callers fill them by position: warehouse, amount due, amount paid.
struct TradeNames {
    const char* ware;
    const char* due;
    const char* paid;
};

// The two overloads hide that customer and supplier records name their party field differently;
// the record type picks one at compile time, which lets trade and order serve both sides.
void partyOf(ReportData& d, const TPrintck& r)
{
    partyBlock(d, QStringLiteral("客户"), r.khmc, r.lxr, r.lxdh, r.lxdz, r.djrq, r.djid);
}
void partyOf(ReportData& d, const TPrintrk& r)
{
    partyBlock(d, QStringLiteral("供货商"), r.ghsmc, r.lxr, r.lxdh, r.lxdz, r.djrq, r.djid);
}

// The trade documents of both sides: the party block, then the amounts under the kind's names.
template <class R>
void trade(const R& r, const QString& owed, ClientDataSet& lines, bool show, const QString& file,
           TradeNames n)
{
    ReportData d = documentData(&lines);
    auto& v = d.variables;
    // The record type alone decides the side. It is used only to choose variable names, so both
    // branches of each choice compile for either record.
    const bool sales = std::is_same_v<R, TPrintck>;
    partyOf(d, r);
    v.insert(QString::fromUtf8(n.ware), r.ckmc);
    v.insert(QStringLiteral("经办人"), r.jbr);
    // The names come from the caller because a return reverses who pays: the same yfje field is
    // 应收金额 on a sale and 应付金额 on a sales return.
    v.insert(QString::fromUtf8(n.due), GeneralText(r.yfje));
    v.insert(QString::fromUtf8(n.paid), GeneralText(r.sfje));
    v.insert(QStringLiteral("优惠金额"), GeneralText(r.yhje));
    v.insert(QStringLiteral("欠款金额"), GeneralText(r.qkje));
    v.insert(QStringLiteral("预付款扣除"), GeneralText(r.yfk));
    v.insert(QStringLiteral("发票号"), r.fph);
    // The balance arrives as a separate ready-made text because its member is khqk in one record
    // and ghsqk in the other.
    v.insert(sales ? QStringLiteral("客户欠款") : QStringLiteral("供货商欠款"), owed);
    v.insert(QStringLiteral("备注"), r.bz);
    v.insert(QStringLiteral("结算方式"), r.fkfs);
    v.insert(QStringLiteral("操作员"), r.czy);
    tp::report::run(ReportFolder, file, d, show);
}

// The orders of both sides.
template <class R>
void order(const R& r, const QString& owed, ClientDataSet& lines, bool show, const QString& file)
{
    ReportData d = documentData(&lines);
    auto& v = d.variables;
    // Unlike trade, the captions of an order depend only on the side, so no names are passed in;
    // the warehouse and balance variables are the only ones that differ here, besides the party
    // block.
    const bool sales = std::is_same_v<R, TPrintck>;
    partyOf(d, r);
    v.insert(sales ? QStringLiteral("出货仓库") : QStringLiteral("收货仓库"), r.ckmc);
    v.insert(QStringLiteral("经办人"), r.jbr);
    v.insert(QStringLiteral("订货金额"), GeneralText(r.dhje));
    v.insert(QStringLiteral("预付订金"), GeneralText(r.ydje));
    v.insert(sales ? QStringLiteral("客户欠款") : QStringLiteral("供货商欠款"), owed);
    v.insert(QStringLiteral("备注"), r.bz);
    v.insert(QStringLiteral("结算方式"), r.fkfs);
    v.insert(QStringLiteral("操作员"), r.czy);
    tp::report::run(ReportFolder, file, d, show);
}

// Serves loss and gain documents, which differ only in the template file and in ware, the name
// under which the warehouse is stored.
void stockDocument(const TPrint_Kcbs_by& r, ClientDataSet& lines, bool show, const QString& file, const QString& ware)
{
    ReportData d = documentData(&lines);
    d.variables.insert(QStringLiteral("日期"), r.rq);
    d.variables.insert(QStringLiteral("单号"), r.djid);
    d.variables.insert(ware, r.ckmc);
    d.variables.insert(QStringLiteral("经办人"), r.ygmc);
    d.variables.insert(QStringLiteral("操作员"), r.u_name);
    tp::report::run(ReportFolder, file, d, show);
}

// The "0.00" amount of the vouchers.
QString fixed2(Currency c) { return c.rounded(2).toString(2); }

} // namespace

// Gives an amount its shortest form, with up to four decimals: "12.5000" becomes "12.5" and
// "100.0000" first becomes "100." and then "100". The documents use this form, while vouchers,
// balances and label prices use fixed2.
QString GeneralText(Currency x)
{
    QString s = x.toString(4);
    // Zeros may be cut only behind a decimal point; without this test a text "100" would shrink to
    // "1".
    if (s.contains(u'.')) {
        while (s.endsWith(u'0')) s.chop(1);
        if (s.endsWith(u'.')) s.chop(1);
    }
    // A negative zero would otherwise keep its sign after the trimming.
    if (s == QLatin1String("-0")) s = QStringLiteral("0");
    return s;
}

// The sign is turned into words: -50 gives the prepaid prefix followed by 50.00, and 50 gives the
// owed prefix followed by 50.00. Zero counts as owed.
QString BalanceText(Currency balance, const QString& owedPrefix, const QString& prepaidPrefix)
{
    if (balance.raw() < 0) return prepaidPrefix + fixed2(-balance);
    return owedPrefix + fixed2(balance);
}

// ---------------------------------------------------------------- document prints

void Print_Cgjh(TPrintrk r, ClientDataSet& lines, bool Show_Print)
{
    // The three names go to TradeNames in its order, warehouse, due, paid. In a purchase the shop
    // pays, hence 应付 and 实付.
    trade(r, r.ghsqk, lines, Show_Print, U_Public::CgjhReportName, {"收货仓库", "应付金额", "实付金额"});
}

void Print_Cgth(TPrintrk r, ClientDataSet& lines, bool Show_Print)
{
    // The supplier gives money back on a purchase return, so the amounts move to 应收 and 实收.
    trade(r, r.ghsqk, lines, Show_Print, U_Public::CgthReportName, {"收货仓库", "应收金额", "实收金额"});
}

void Print_Xsck(TPrintck r, ClientDataSet& lines, bool Show_Print)
{
    trade(r, r.khqk, lines, Show_Print, U_Public::PfxsReportName, {"出货仓库", "应收金额", "实收金额"});
}

void Print_Xsth(TPrintck r, ClientDataSet& lines, bool Show_Print)
{
    // A sales return pays the customer, so this uses the payable names that Print_Cgjh uses,
    // although the record is a sales one.
    trade(r, r.khqk, lines, Show_Print, U_Public::XsthReportName, {"收货仓库", "应付金额", "实付金额"});
}

void Print_Khjh(TPrintck r, ClientDataSet& lines, bool Show_Print)
{
    trade(r, r.khqk, lines, Show_Print, QStringLiteral("khjh.tpr"), {"借出仓库", "应收金额", "实收金额"});
}

void Print_Xsdd(TPrintck r, ClientDataSet& lines, bool Show_Print)
{
    order(r, r.khqk, lines, Show_Print, QStringLiteral("xsdd.tpr"));
}

void Print_Cgdd(TPrintrk r, ClientDataSet& lines, bool Show_Print)
{
    order(r, r.ghsqk, lines, Show_Print, QStringLiteral("cgdd.tpr"));
}

void Print_Xshh(TPrintck r, ClientDataSet& returned, ClientDataSet& issued, bool Show_Print)
{
    // An exchange has two tables: the returned goods take the usual "lines" source and the issued
    // goods get a source of their own, so the template can print both lists.
    ReportData d = documentData(&returned);
    d.sources.insert(QStringLiteral("issued"), RowTable::fromDataSet(issued));
    partyBlock(d, QStringLiteral("客户"), r.khmc, r.lxr, r.lxdh, r.lxdz, r.djrq, r.djid);
    auto& v = d.variables;
    v.insert(QStringLiteral("退回仓库"), r.ckmc_t);
    v.insert(QStringLiteral("换出仓库"), r.ckmc_s);
    v.insert(QStringLiteral("经办人"), r.jbr);
    v.insert(QStringLiteral("退回总额"), GeneralText(r.hh_tje));
    v.insert(QStringLiteral("换出总额"), GeneralText(r.hh_sje));
    // the caption travels inside the value: the shop may be the one paying back
    const bool refund = r.hhfkzt != 0;
    // The variable name stays 应收金额 in both cases so the template needs no condition. With hhfkzt 1
    // and yfje 12.5 its value is "应退金额：12.5"; with hhfkzt 0 it is "应收金额：12.5". A template must
    // therefore not print a caption of its own before it.
    v.insert(QStringLiteral("应收金额"), (refund ? QStringLiteral("应退金额：") : QStringLiteral("应收金额：")) + GeneralText(r.yfje));
    v.insert(QStringLiteral("实收金额"), (refund ? QStringLiteral("实退金额：") : QStringLiteral("实收金额：")) + GeneralText(r.sfje));
    v.insert(QStringLiteral("优惠金额"), GeneralText(r.yhje));
    v.insert(QStringLiteral("欠款金额"), GeneralText(r.qkje));
    v.insert(QStringLiteral("预付款扣除"), GeneralText(r.yfk));
    v.insert(QStringLiteral("发票号"), r.fph);
    v.insert(QStringLiteral("客户欠款"), r.khqk);
    v.insert(QStringLiteral("备注"), r.bz);
    v.insert(QStringLiteral("结算方式"), r.fkfs);
    v.insert(QStringLiteral("操作员"), r.czy);
    tp::report::run(ReportFolder, QStringLiteral("xshhd.tpr"), d, Show_Print);
}

void Print_Kcbs(TPrint_Kcbs_by r, ClientDataSet& lines, bool Show_Print)
{
    stockDocument(r, lines, Show_Print, QStringLiteral("bsd.tpr"), QStringLiteral("报损仓库"));
}

void Print_Kcby(TPrint_Kcbs_by r, ClientDataSet& lines, bool Show_Print)
{
    stockDocument(r, lines, Show_Print, QStringLiteral("byd.tpr"), QStringLiteral("报溢仓库"));
}

// A transfer names two warehouses, the sending ckmc1 and the receiving ckmc2, which is why it does
// not go through stockDocument.
void Print_Kcdb(TPrint_Kcdb r, ClientDataSet& lines, bool Show_Print)
{
    ReportData d = documentData(&lines);
    d.variables.insert(QStringLiteral("日期"), r.rq);
    d.variables.insert(QStringLiteral("单号"), r.djid);
    d.variables.insert(QStringLiteral("发货仓库"), r.ckmc1);
    d.variables.insert(QStringLiteral("收货仓库"), r.ckmc2);
    d.variables.insert(QStringLiteral("经办人"), r.ygmc);
    d.variables.insert(QStringLiteral("操作员"), r.u_name);
    tp::report::run(ReportFolder, QStringLiteral("dbd.tpr"), d, Show_Print);
}

// A voucher has no line table and does not load the company variables; the company appears only as
// the payee 收款单位, with the logo. It takes no show flag and passes true to the report.
void Print_Khskd(TPrint_Khskd r)
{
    ReportData d;
    auto& v = d.variables;
    v.insert(QStringLiteral("收款单位"), U_Public::C_Name);
    v.insert(QStringLiteral("附加内容"), r.bz);
    // Words and figures are both derived from Skje, so they cannot come from different amounts.
    // For 1234.5 the figures read ￥1234.50.
    v.insert(QStringLiteral("金额大写"), U_Public::UpperMoney(r.Skje));
    v.insert(QStringLiteral("金额小写"), QStringLiteral("￥") + fixed2(r.Skje));
    v.insert(QStringLiteral("付款单位"), r.khmc);
    v.insert(QStringLiteral("经办人"), r.ygmc);
    v.insert(QStringLiteral("结算方式"), r.fkfs);
    v.insert(QStringLiteral("操作员"), r.u_name);
    v.insert(QStringLiteral("收款日期"), r.rq);
    d.logo = U_Public::C_Jpg;
    tp::report::run(ReportFolder, QStringLiteral("skd.tpr"), d, true);
}

// The mirror of Print_Khskd: here the company is the payer 付款单位 and the supplier the payee, so the
// two party names are swapped, and the date is stored under 付款日期.
void Print_Ghsfkd(TPrint_Ghsfkd r)
{
    ReportData d;
    auto& v = d.variables;
    v.insert(QStringLiteral("付款单位"), U_Public::C_Name);
    v.insert(QStringLiteral("附加内容"), r.bz);
    v.insert(QStringLiteral("金额大写"), U_Public::UpperMoney(r.fkje));
    v.insert(QStringLiteral("金额小写"), QStringLiteral("￥") + fixed2(r.fkje));
    v.insert(QStringLiteral("收款单位"), r.ghsmc);
    v.insert(QStringLiteral("经办人"), r.ygmc);
    v.insert(QStringLiteral("结算方式"), r.fkfs);
    v.insert(QStringLiteral("操作员"), r.u_name);
    v.insert(QStringLiteral("付款日期"), r.rq);
    d.logo = U_Public::C_Jpg;
    tp::report::run(ReportFolder, QStringLiteral("fkd.tpr"), d, true);
}

// ---------------------------------------------------------------- statements

namespace {
// Quantities are made positive whatever direction the stock moved. For dj 10, sl -3 and dzl 0.9 a
// row gives zhj 9, sl 3 and zje 27. P_Unit is delivered twice, also as T_P_Unit, so a template can
// use either name.
const QString LinesSelect = QStringLiteral(
    "select StockChange.P_ID,P_Name,P_Type,P_Unit,P_Unit as T_P_Unit,P_Brand,T_P_Tm,dj,abs(sl) as sl,dzl,dj*dzl as zhj,"
    " dj*abs(sl)*dzl as zje,ch,ys,pz,InvoiceNO,id,w_name,Personnel_Name,Date_Time,u_name,bz,P_Tm,P_pz,P_gn");
// Ends in "id=", so the quoted number must follow directly; further conditions can then be added
// with " and". Rows whose article is not in PartBasic drop out through the join.
const QString LinesFrom = QStringLiteral(" from StockChange,PartBasic where StockChange.P_ID=PartBasic.P_ID and id=");
} // namespace

// Chooses the line query by the prefix of the number: HH keeps signed quantities, DB is limited to
// one side of the transfer, and other numbers get the plain select. The number always goes through
// QuotedStr, being part of the SQL text.
QString Get_SQL(const QString& number)
{
    QString sql;
    if (number.startsWith(QLatin1String("HH")))
        // an exchange keeps the sign: returned units come back negative
        sql = QStringLiteral("select StockChange.P_ID,P_Name,P_Type,P_Unit as T_P_Unit,P_Brand,T_P_Tm,dj,sl,dzl,dj*dzl as zhj,"
                             " dj*abs(sl)*dzl as zje,ch,ys,pz,InvoiceNO,id,w_name,Personnel_Name,Date_Time,u_name,bz,P_Tm,P_pz,P_gn");
    else
        sql = LinesSelect;
    sql += LinesFrom + U_Public::QuotedStr(number);
    // A transfer is stored as outgoing and incoming rows under one number. Without this condition
    // both sides would be printed as lines; Print_Kcdb_Cx also relies on it to read the receiving
    // warehouse from the first row.
    if (number.startsWith(QLatin1String("DB"))) sql += QStringLiteral(" and ztsm='调拔入库'");
    return sql;
}

// Layout 1 merges rows that agree in all grouped columns; any other value lists every row. Two
// rows of one article with dj 10, dzl 1 and quantities 2 and 3 become one row with sl 5 and zje
// 50.
QString Get_SQL_JhXs(const QString& number, int layout)
{
    if (layout != 1) return LinesSelect + LinesFrom + U_Public::QuotedStr(number);
    // The columns ch, ys and pz are left out because grouping by them would keep the variants
    // apart. A plain column added here must also be added to the group by list below, or the
    // database may reject the statement.
    return QStringLiteral("select StockChange.P_ID,P_Name,P_Type,P_Unit,P_Unit as T_P_Unit,P_Brand,T_P_Tm,dj,sum(abs(sl)) as sl,dzl,"
                          "dj*dzl as zhj,sum(dj*abs(sl)*dzl) as zje,InvoiceNO,id,w_name,Personnel_Name,Date_Time,u_name,bz,P_Tm,"
                          "P_pz,P_gn from StockChange,PartBasic where StockChange.P_ID=PartBasic.P_ID and id=") +
           U_Public::QuotedStr(number) +
           QStringLiteral(" group by StockChange.P_ID,P_Name,P_Type,P_Unit,P_Unit,P_Brand,T_P_Tm,dj,dzl,"
                          " InvoiceNO,id,w_name,Personnel_Name,Date_Time,u_name,bz,P_Tm,P_pz,P_gn");
}

// Orders are read from TempSheet, not StockChange, and sl is taken with its stored sign. The row
// amount is dj*sl*dzl: price 10, quantity 3 and dzl 0.9 give 27.
QString Get_SQL_DD(const QString& number)
{
    return QStringLiteral("select TempSheet.P_ID,P_Name,P_Type,T_P_Unit,P_Brand,T_P_Tm,dj,sl,dj*sl*dzl as zje,ch,ys,pz,bz,P_Tm"
                          " from TempSheet,PartBasic where TempSheet.P_ID=PartBasic.P_ID and id=") +
           U_Public::QuotedStr(number);
}

// ---------------------------------------------------------------- reprints

namespace {

// Runs the query; false when it failed (its message is shown) or, after a message naming the
// number, when it found nothing: an empty document with zero amounts would look like a real one.
bool load(const QString& sql, ClientDataSet& ds, const QString& number)
{
    // Two different failures end in the same false, and the user has been told in both, so callers
    // just return without a second message.
    if (!U_Public::Select_SQL(sql, ds)) return false;
    if (ds.IsEmpty()) {
        tp::Msg::Warning(QStringLiteral("没有找到单据 %1，未打印。").arg(number));
        return false;
    }
    ds.First();
    return true;
}

// What differs between the header of a posted sales-side and purchase-side document.
template <class R>
struct HeaderSide {
    QString select; // the statement up to the quoted number
    // Column names for str and money. The two functions below fill this struct by position, and
    // since these are all plain strings, two swapped names would compile and silently print in
    // each other's place.
    const char *partyId, *partyName, *linkman, *tel, *address, *balance, *due, *paid, *entryDate, *user;
    QString owedPrefix, prepaidPrefix;
    // Member pointers tell readHeader where the party's id, name and balance text belong, since
    // the two record types name those members differently.
    QString R::*id;
    QString R::*name;
    QString R::*balanceText;
};

// Built on the first call and kept for the life of the program, so the returned reference stays
// valid. The left join still finds a document whose customer record is gone; its contact fields
// are then empty.
const HeaderSide<TPrintck>& salesHeaderSide()
{
    static const HeaderSide<TPrintck> s{
        QStringLiteral(" select id,Date_Time,PJ_CK.C_id,PJ_CK.C_Name,W_Name,InvoiceNO,YS_je, SS_je,YH_je,yfk_je,"
                       "YS_je-SS_je-YH_je-yfk_je as qk,Personnel_Name,Settlement,bz, C_Linkman,C_Tel,C_Address,U_Name,"
                       "C_Money,ck_jrrq from PJ_CK left join CustomerBasic on PJ_CK.C_id=CustomerBasic.C_id where id="),
        "C_id", "C_Name", "C_Linkman", "C_Tel", "C_Address", "C_Money", "YS_je", "SS_je", "ck_jrrq", "U_Name",
        QStringLiteral("客户欠款："), QStringLiteral("客户预付："), &TPrintck::khid, &TPrintck::khmc, &TPrintck::khqk};
    return s;
}

// Same shape as the sales side, but the tables are joined by a where condition: a document without
// its supplier record returns no row, and load reports it as not found.
const HeaderSide<TPrintrk>& purchaseHeaderSide()
{
    static const HeaderSide<TPrintrk> s{
        QStringLiteral(" select id,Date_Time,PJ_RK.Provide_id,PJ_RK.Provide_Name,W_Name,InvoiceNO,YF_je,Provide_Address,"
                       " SF_je,YH_je,yfk_je,YF_je-SF_je-YH_je-yfk_je as qk,Personnel_Name,Settlement,bz, Provide_Linkman,"
                       "Provide_Tel,u_name,Provide_Money,rk_jrrq from ProvideBasic,PJ_RK where "
                       "PJ_RK.Provide_id=ProvideBasic.Provide_id and id="),
        "Provide_id", "Provide_Name", "Provide_Linkman", "Provide_Tel", "Provide_Address", "Provide_Money", "YF_je", "SF_je",
        "rk_jrrq", "u_name", QStringLiteral("我方欠款："), QStringLiteral("我方预付："), &TPrintrk::ghsid, &TPrintrk::ghsmc,
        &TPrintrk::ghsqk};
    return s;
}

// The print record of posted document `number` from its header; absolute: amounts without sign.
template <class R>
bool readHeader(const HeaderSide<R>& side, const QString& number, ClientDataSet& ds, R& r, bool absolute)
{
    // The select has to end in "id=" for the quoted number to complete it. On failure r is left
    // untouched.
    if (!load(side.select + U_Public::QuotedStr(number), ds, number)) return false;
    r.*side.id = str(ds, side.partyId);
    r.*side.name = str(ds, side.partyName);
    r.lxr = str(ds, side.linkman);
    r.lxdh = str(ds, side.tel);
    r.lxdz = str(ds, side.address);
    r.djrq = str(ds, "Date_Time");
    // The number is the one asked for, not read back from the row.
    r.djid = number;
    r.ckmc = str(ds, "W_Name");
    r.jbr = str(ds, "Personnel_Name");
    r.yfk = money(ds, "yfk_je");
    // The balance is read with its sign even when absolute is set, because BalanceText needs it to
    // tell a debt from a prepayment.
    r.*side.balanceText = BalanceText(money(ds, side.balance), side.owedPrefix, side.prepaidPrefix);
    r.fkfs = str(ds, "Settlement");
    r.jrrq = str(ds, side.entryDate);
    r.bz = str(ds, "bz");
    r.czy = str(ds, side.user);
    r.fph = str(ds, "InvoiceNO");
    // With absolute set, a stored -60 prints as 60. The flag covers the four amounts below.
    auto amount = [&](const char* f) { return absolute ? absC(money(ds, f)) : money(ds, f); };
    r.yfje = amount(side.due);
    r.sfje = amount(side.paid);
    r.yhje = amount("YH_je");
    r.qkje = amount("qk");
    return true;
}

// The reprint of a posted trade document: its header, then its lines in the layout `lineLayout`.
template <class R>
void reprintTrade(const HeaderSide<R>& side, const QString& number, bool absolute, int lineLayout,
             void (*print)(R, ClientDataSet&, bool), bool show)
{
    // One dataset serves both queries. This works because readHeader copies everything it needs
    // into r before the second query replaces the header row.
    ClientDataSet ds;
    R r;
    if (!readHeader(side, number, ds, r, absolute)) return;
    // Select_SQL is called directly rather than through load, so a document that has a header but
    // no lines is still printed, with an empty table.
    if (!U_Public::Select_SQL(Get_SQL_JhXs(number, lineLayout), ds)) return;
    print(r, ds, show);
}

// A receipt or payment voucher from its head in `table`: its amount and party, with the remark,
// handler, method, operator and date both sides share.
template <class R>
bool readVoucher(const QString& number, const char* table, const char* amountField, const char* partyField, R& r,
                 Currency R::*amount, QString R::*party)
{
    ClientDataSet ds;
    // Table and column names are inserted unquoted, so they must be constants from the code, as
    // both callers pass. The number is joined after arg(), so a percent sign in it cannot be taken
    // for a placeholder.
    const QString sql = QStringLiteral(" select bz,%1,%2,Personnel_Name,Settlement,u_name,Date_Time from %3 where id=")
                            .arg(QLatin1String(amountField), QLatin1String(partyField), QLatin1String(table)) +
                        U_Public::QuotedStr(number);
    if (!load(sql, ds, number)) return false;
    r.bz = str(ds, "bz");
    r.*amount = money(ds, amountField);
    r.*party = str(ds, partyField);
    r.ygmc = str(ds, "Personnel_Name");
    r.fkfs = str(ds, "Settlement");
    r.u_name = str(ds, "u_name");
    r.rq = str(ds, "Date_Time");
    return true;
}

// Loss, gain and transfer: the header comes from the first line row.
bool stockLines(const QString& number, ClientDataSet& ds, TPrint_Kcbs_by& r)
{
    // Fills both results from one query: each row repeats the document's head, so the first row
    // supplies r, and ds stays loaded with all the lines for the caller to print.
    if (!load(Get_SQL(number), ds, number)) return false;
    r.bz = str(ds, "InvoiceNO");
    r.djid = str(ds, "id");
    r.ckmc = str(ds, "w_name");
    r.ygmc = str(ds, "Personnel_Name");
    r.rq = str(ds, "Date_Time");
    r.u_name = str(ds, "u_name");
    return true;
}

} // namespace

void Print_Cgjh_Cx(const QString& number, bool Show_Print)
{
    // The false keeps stored signs, so a purchase with negative amounts prints them as negative;
    // the other three trade reprints pass true. Purchase documents follow the Setup_JhdPrint
    // layout, sales documents Setup_XsdPrint.
    reprintTrade(purchaseHeaderSide(), number, false, U_Public::Setup_JhdPrint, &Print_Cgjh, Show_Print);
}

void Print_Cgth_Cx(const QString& number, bool Show_Print)
{
    reprintTrade(purchaseHeaderSide(), number, true, U_Public::Setup_JhdPrint, &Print_Cgth, Show_Print);
}

void Print_Xsck_Cx(const QString& number, bool Show_Print)
{
    reprintTrade(salesHeaderSide(), number, true, U_Public::Setup_XsdPrint, &Print_Xsck, Show_Print);
}

void Print_Xsth_Cx(const QString& number, bool Show_Print)
{
    reprintTrade(salesHeaderSide(), number, true, U_Public::Setup_XsdPrint, &Print_Xsth, Show_Print);
}

// The head is put together from the stock rows themselves, joined to the customer through dw_id.
// DISTINCT folds the repeated rows, and only the first remaining one is read. Nothing here fills
// the amounts or the balance text of the record.
void Print_Khjh_Cx(const QString& number, bool Show_Print)
{
    ClientDataSet ds;
    const QString sql = QStringLiteral(" select DISTINCT C_id,c_name,C_Linkman,C_Tel,C_Address,Date_Time,W_Name,Personnel_Name,"
                                       "InvoiceNO,jrrq,u_name from StockChange,CustomerBasic where  StockChange.dw_id = "
                                       "CustomerBasic.c_id and id=") +
                        U_Public::QuotedStr(number);
    if (!load(sql, ds, number)) return;
    TPrintck r;
    r.khid = str(ds, "C_id");
    r.khmc = str(ds, "c_name");
    r.lxr = str(ds, "C_Linkman");
    r.lxdh = str(ds, "C_Tel");
    r.lxdz = str(ds, "C_Address");
    r.djrq = str(ds, "Date_Time");
    r.djid = number;
    r.ckmc = str(ds, "W_Name");
    r.jbr = str(ds, "Personnel_Name");
    r.jrrq = str(ds, "jrrq");
    r.bz = str(ds, "InvoiceNO");
    r.czy = str(ds, "u_name");
    // From here ds holds the lines; the head has already been copied to r.
    if (!U_Public::Select_SQL(Get_SQL(number), ds)) return;
    Print_Khjh(r, ds, Show_Print);
}

void Print_Kcbs_Cx(const QString& number, bool Show_Print)
{
    ClientDataSet ds;
    TPrint_Kcbs_by r;
    if (!stockLines(number, ds, r)) return;
    Print_Kcbs(r, ds, Show_Print);
}

void Print_Kcby_Cx(const QString& number, bool Show_Print)
{
    ClientDataSet ds;
    TPrint_Kcbs_by r;
    if (!stockLines(number, ds, r)) return;
    Print_Kcby(r, ds, Show_Print);
}

void Print_Kcdb_Cx(const QString& number, bool Show_Print)
{
    // The shared reader fills a loss or gain record, which knows one warehouse, so its values are
    // moved to a transfer record and the sending warehouse is looked up separately.
    ClientDataSet ds;
    TPrint_Kcbs_by s;
    if (!stockLines(number, ds, s)) return;
    TPrint_Kcdb r;
    r.bz = s.bz;
    r.djid = s.djid;
    r.ckmc2 = s.ckmc; // the incoming rows carry the receiving warehouse
    r.ygmc = s.ygmc;
    r.rq = s.rq;
    r.u_name = s.u_name;
    {
        // A second dataset is needed because ds still holds the lines to print. If this query
        // fails nothing is printed; if it merely finds no outgoing row, the transfer prints with
        // the sending warehouse empty.
        ClientDataSet from;
        if (!U_Public::Select_SQL(QStringLiteral("select DISTINCT W_Name from StockChange where id=") +
                                      U_Public::QuotedStr(number) + QStringLiteral(" and ztsm='调拔出库'"),
                                  from))
            return;
        if (!from.IsEmpty()) {
            from.First();
            r.ckmc1 = str(from, "W_Name");
        }
    }
    Print_Kcdb(r, ds, Show_Print);
}

void Print_Khskd_Cx(const QString& number)
{
    TPrint_Khskd r;
    // The member pointers direct the amount and the party into this record's own fields; the same
    // reader serves Print_Ghsfkd_Cx with the purchase table. Nothing is printed when the voucher
    // is not found.
    if (readVoucher(number, "PJ_CK", "ss", "c_Name", r, &TPrint_Khskd::Skje, &TPrint_Khskd::khmc)) Print_Khskd(r);
}

void Print_Ghsfkd_Cx(const QString& number)
{
    TPrint_Ghsfkd r;
    if (readVoucher(number, "PJ_RK", "sf", "Provide_Name", r, &TPrint_Ghsfkd::fkje, &TPrint_Ghsfkd::ghsmc)) Print_Ghsfkd(r);
}

// The caller supplies the filled head in r, and only the lines are fetched by number. The two must
// belong to the same order, since nothing here compares r.djid with number.
void Print_Xsdd_Cx(TPrintck r, const QString& number, bool Show_Print)
{
    ClientDataSet ds;
    if (!load(Get_SQL_DD(number), ds, number)) return;
    Print_Xsdd(r, ds, Show_Print);
}

void Print_Cgdd_Cx(TPrintrk r, const QString& number, bool Show_Print)
{
    ClientDataSet ds;
    if (!load(Get_SQL_DD(number), ds, number)) return;
    Print_Cgdd(r, ds, Show_Print);
}

// True means the code has a print, not that a page came out: the reprint may still have stopped
// with a message. Two codes can share one print, as 7 and 8 both print the whole transfer. Codes
// without a case, such as 6, return false.
bool Print_ByKind(int zt, const QString& number)
{
    switch (zt) {
    case 1:
    case 2: Print_Cgjh_Cx(number, true); return true;
    case 3: Print_Cgth_Cx(number, true); return true;
    case 4: Print_Xsck_Cx(number, true); return true;
    case 5: Print_Xsth_Cx(number, true); return true;
    case 7:
    case 8: Print_Kcdb_Cx(number, true); return true;
    case 9: Print_Kcbs_Cx(number, true); return true;
    case 10: Print_Kcby_Cx(number, true); return true;
    default: return false;
    }
}

// These codes are a separate numbering from Print_ByKind: 3 is a payment voucher here but a
// purchase return there, so a value must not be passed to the wrong function.
bool Print_ByPurchaseHead(int Dj_zt, const QString& number)
{
    switch (Dj_zt) {
    case 1: Print_Cgjh_Cx(number, true); return true;
    case 2: Print_Cgth_Cx(number, true); return true;
    case 3: Print_Ghsfkd_Cx(number); return true;
    default: return false;
    }
}

// The sales counterpart, where 3 is a receipt voucher. The same number means another document in
// Print_ByPurchaseHead.
bool Print_BySalesHead(int Dj_zt, const QString& number)
{
    switch (Dj_zt) {
    case 1: Print_Xsck_Cx(number, true); return true;
    case 2: Print_Xsth_Cx(number, true); return true;
    case 3: Print_Khskd_Cx(number); return true;
    default: return false;
    }
}

// Looks only at the first two characters, in capitals. Prefixes such as DB and HH, which Get_SQL
// does know, are not handled here and return false, as does an empty number.
bool Print_ByPrefix(const QString& number)
{
    const QString p = number.left(2);
    if (p == QLatin1String("RK")) Print_Cgjh_Cx(number, true);
    else if (p == QLatin1String("CT")) Print_Cgth_Cx(number, true);
    else if (p == QLatin1String("CK")) Print_Xsck_Cx(number, true);
    else if (p == QLatin1String("XT")) Print_Xsth_Cx(number, true);
    else if (p == QLatin1String("BS")) Print_Kcbs_Cx(number, true);
    else if (p == QLatin1String("BY")) Print_Kcby_Cx(number, true);
    else return false;
    return true;
}

// ---------------------------------------------------------------- labels

int Fill_TM_String(ClientDataSet& goods, int mode)
{
    auto& list = U_Public::TM_String;
    // The shared list is emptied before the checks, so a wrong mode or a closed dataset leaves no
    // labels from an earlier run behind.
    list.clear();
    if (mode < 0 || mode > 2 || !goods.Active()) return 0;
    // The loop moves the cursor of the caller's own dataset, so its row is remembered here and
    // restored at the end, with the controls disabled in between.
    const int keep = goods.RecNo();
    goods.DisableControls();
    for (goods.First(); !goods.Eof(); goods.Next()) {
        // TM_SL is the number of labels wanted for the row; a dataset without that column counts
        // as 0 everywhere and yields no labels.
        const int n = goods.FindField(QStringLiteral("TM_SL")) ? goods.FieldByName(QStringLiteral("TM_SL")).AsInteger() : 0;
        if (n <= 0) continue;
        const QString code = str(goods, "P_ID");
        const QString barcode = str(goods, "P_Tm");
        // Mode 0 prints only real barcodes, so goods without one are left out.
        if (mode == 0 && barcode.isEmpty()) continue;
        U_Public::TM_Record r;
        r.spid = code;
        r.spmc = str(goods, "P_Name");
        r.tm = mode == 1 ? code : (mode == 2 && barcode.isEmpty() ? code : barcode);
        r.xsdj = fixed2(money(goods, "P_RetailPrice"));
        r.hydj = fixed2(money(goods, "P_Member_Price"));
        r.dw = str(goods, "P_Unit");
        r.gg = str(goods, "P_Type");
        r.xh = str(goods, "P_Brand");
        r.sccs = str(goods, "P_Address");
        r.lx = str(goods, "NoteName");
        r.p_pz = str(goods, "p_pz");
        // One entry is added per label, so rows with TM_SL 3 and 2 give five entries and a result
        // of 5.
        for (int i = 0; i < n; ++i) list.append(r);
    }
    // A record number of 0 or less names no row to go back to.
    if (keep > 0) goods.setRecNo(keep);
    goods.EnableControls();
    return int(list.size());
}

void Print_TM()
{
    RowTable t;
    // These names and the values appended below are matched by position, so a column must be added
    // or moved in both places.
    t.names = QStringList{"商品编号", "商品名称", "条码", "单价", "会员价", "单位", "规格", "型号", "产地", "类型", "基本配置"};
    t.rows.reserve(U_Public::TM_String.size());
    for (const U_Public::TM_Record& r : U_Public::TM_String)
        t.rows.append({r.spid, r.spmc, r.tm, r.xsdj, r.hydj, r.dw, r.gg, r.xh, r.sccs, r.lx, r.p_pz});
    ReportData d;
    d.sources.insert(QStringLiteral("labels"), t);
    // The setting holds the name of the label template, which is looked up in the BarCode folder
    // instead of the report folder. Without it there is nothing to print on, so the user is told
    // and the list stays as it is.
    const QString sheet = U_Public::SysSetupIni().ReadString(QStringLiteral("TM_Report"), QStringLiteral("AdvComboBox1"));
    if (sheet.isEmpty()) {
        tp::Msg::Warning(QStringLiteral("还没有选择条码类型，请先在“条码设置”中选择。"));
        return;
    }
    tp::report::run(QStringLiteral("BarCode"), sheet, d, true);
}

// ---------------------------------------------------------------- top-up receipt

ReceiptSetup ReadReceiptSetup()
{
    // Missing entries fall back to ten feed lines, one copy and no drawer opening. The printer
    // name has no such default, and Print_hycz takes an empty one to mean that no receipt is
    // wanted.
    const tp::IniFile ini = U_Public::SysSetupIni();
    const QString s = QStringLiteral("F_Print_Setup");
    ReceiptSetup r;
    r.Print_Name = ini.ReadString(s, QStringLiteral("Print_Name"));
    r.bt1 = ini.ReadString(s, QStringLiteral("bt1"));
    r.bt2 = ini.ReadString(s, QStringLiteral("bt2"));
    r.jz1 = ini.ReadString(s, QStringLiteral("jz1"));
    r.jz2 = ini.ReadString(s, QStringLiteral("jz2"));
    r.kh = ini.ReadInteger(s, QStringLiteral("kh"), 10);
    r.qx = ini.ReadBool(s, QStringLiteral("qx"), false);
    r.fs = ini.ReadInteger(s, QStringLiteral("fs"), 1);
    return r;
}

// Only builds the bytes and touches no printer; the print time is passed in, so equal input gives
// equal output.
QByteArray Hycz_Bytes(const TPrint_Hycz& r, const ReceiptSetup& s, const QString& printedAt)
{
    using tp::rawprint::toPrinterText;
    // The length is given explicitly because the sequence contains a zero byte, at which a C
    // string would end.
    static const QByteArray drawer("\x1B\x70\x00\x3C\x3F", 5);
    static const QByteArray doubleSize("\x1B\x21\x30", 3);
    static const QByteArray normalSize("\x1B\x21\x00", 3);
    const QByteArray separator = QByteArray(32, '*') + '\n';
    auto line = [](const QString& text) { return toPrinterText(text) + '\n'; };
    auto amount = [](Currency c) { return GeneralText(c) + QStringLiteral("元"); };

    QByteArray out;
    // Stands outside the copy loop, so the drawer command is sent once per job however many copies
    // follow, even with fs at 0.
    if (s.qx) out += drawer;
    for (int copy = 0; copy < s.fs; ++copy) {
        if (!s.bt1.isEmpty()) {
            out += doubleSize;
            // The indent starts at 8 and shrinks by one space for every two UTF-16 units of the
            // title: 6 units give 5 spaces, and 16 or more give none.
            out += QByteArray(qMax(0, 8 - int(s.bt1.size()) / 2), ' ') + line(s.bt1);
            // Switches the large type off again; without it the rest of the receipt would stay in
            // the title's size.
            out += normalSize;
        }
        if (!s.bt2.isEmpty()) out += QByteArray(qMax(0, 16 - int(s.bt2.size()) / 2), ' ') + line(s.bt2);
        out += separator;
        out += line(QStringLiteral("         会员充值"));
        out += separator;
        out += line(QStringLiteral("充值时间：") + r.rq);
        out += line(QStringLiteral("会员编号：") + r.hykh);
        out += line(QStringLiteral("会员名称：") + r.hymc);
        out += line(QStringLiteral("卡内余额：") + amount(r.knje));
        out += separator;
        out += line(QStringLiteral("交费金额：") + amount(r.czje));
        out += line(QStringLiteral("赠送金额：") + amount(r.yhje));
        // The amount stored on the card is the payment plus the bonus: 100 paid and 20 given print
        // as 120元.
        out += line(QStringLiteral("实际存入：") + amount(r.czje + r.yhje));
        out += line(QStringLiteral("付款方式：") + r.fkfs);
        out += separator;
        out += line(QStringLiteral("操作员：") + r.czy);
        out += line(QStringLiteral("打印时间：") + printedAt);
        out += line(QStringLiteral("备注：") + r.bz);
        out += separator;
        // Unlike the titles, the two footer lines are not tested for empty; an unset one still
        // takes up a blank line.
        out += line(s.jz1);
        out += line(s.jz2);
        // Blank lines push the paper on after each copy, inside the loop, so that copies are set
        // apart too.
        if (s.kh > 0) out += QByteArray(s.kh, '\n');
    }
    return out;
}

void Print_hycz(TPrint_Hycz r)
{
    const ReceiptSetup s = ReadReceiptSetup();
    // Without a configured printer the function ends quietly, with no message, since this is a
    // setting and not a failure.
    if (s.Print_Name.isEmpty()) return;
    const QByteArray bytes = Hycz_Bytes(r, s, U_Public::DateTimeToStr(QDateTime::currentDateTime()));
    QString why;
    tp::BusyCursor busy;
    if (!tp::rawprint::send(s.Print_Name, QStringLiteral("POS_Print"), bytes, &why)) {
        // The normal cursor has to be back before the message box waits for the user; otherwise
        // the busy cursor would stay on show until the end of the function.
        busy.restore();
        // said, not swallowed: the top-up is stored, and the member would otherwise leave
        // without a receipt nobody knew was missing
        tp::Msg::Warning(QStringLiteral("打印失败:打印机驱动出错"));
    }
}

} // namespace U_Print
