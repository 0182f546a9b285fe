#include "OperatorRights.h"
#include "Call.h"
#include "db/Database.h"
#include "db/Dialect.h"
#include "methods/Cells.h"
#include "methods/master_common.h"
#include "protocol/Exception.h"
#include "protocol/Rights.h"
#include <QHash>

namespace srv::rights {

namespace {

using tp::Rights::Item;

// ---- conditions on a call's arguments ----------------------------------------------------------

QString headerText(Call& c, const char* packet, const char* field) { return cells::text(c.packet(packet), 0, field); }
qint64 headerInteger(Call& c, const char* packet, const char* field) { return cells::integer(c.packet(packet), 0, field); }

bool goodsAdded(Call& c) { return c.integer("zt") == 0; }
bool goodsChanged(Call& c) { return c.integer("zt") != 0; }
bool memberAdded(Call& c) { return c.integer("zt") == 0; }
bool memberChanged(Call& c) { return c.integer("zt") != 0; }
bool expenseAdded(Call& c) { return headerInteger(c, "v1", "zt") == 0 && headerInteger(c, "v1", "add") == 0; }
bool expenseChanged(Call& c) { return headerInteger(c, "v1", "zt") == 0 && headerInteger(c, "v1", "add") != 0; }
bool incomeAdded(Call& c) { return headerInteger(c, "v1", "zt") != 0 && headerInteger(c, "v1", "add") == 0; }
bool incomeChanged(Call& c) { return headerInteger(c, "v1", "zt") != 0 && headerInteger(c, "v1", "add") != 0; }
bool expenseName(Call& c) { return c.str("zt") != QStringLiteral("收入"); }
bool incomeName(Call& c) { return c.str("zt") == QStringLiteral("收入"); }
bool entryChanged(Call& c) { return !headerText(c, "v1", "t_id").trimmed().isEmpty(); }
bool customerOpening(Call& c) { return master::changesOpeningBalance(c, master::Party::Customer); }
bool supplierOpening(Call& c) { return master::changesOpeningBalance(c, master::Party::Supplier); }
// the kinds of a temporary document (the header's zt)
int tempKind(Call& c) { return int(headerInteger(c, "v2", "zt")); }
bool tempReceipt(Call& c) { return tempKind(c) == 2; }
bool tempPurchaseReturn(Call& c) { return tempKind(c) == 3; }
bool tempSale(Call& c) { return tempKind(c) == 4; }
bool tempSalesReturn(Call& c) { return tempKind(c) == 5; }
bool tempTillSale(Call& c) { return tempKind(c) == 41; }
bool tempTransfer(Call& c) { return tempKind(c) == 78; }

// ---- the methods --------------------------------------------------------------------------------

// One row of the rights table. A call passes when at least one row of its method applies (a row
// without a condition always does) and the operator holds one item of every applying row that
// names items; an open row needs nothing, an admin row admin himself.
struct MethodGate {
    const char* method;
    QList<Item> anyOf;
    bool (*when)(Call&) = nullptr;
    const char* openBecause = nullptr; // set on an open row: why every operator may call it
    bool adminOnly = false;
    const char* refusalText = nullptr; // an admin row's own notice (UTF-8), as the form shows it
};

MethodGate open(const char* method, const char* why) { return {method, {}, nullptr, why}; }
MethodGate adminOnly(const char* method, const char* refusalText) { return {method, {}, nullptr, nullptr, true, refusalText}; }

const QList<MethodGate>& methodGates()
{
    using namespace tp::Rights;
    static const QList<MethodGate> gates{
        // the log-in and what every session leans on
        open("Get_Account", "the log-in dialog lists the account sets before anyone logs in"),
        open("Yz_use", "the log-in's password check, also of the old password before a change"),
        open("czydl", "the log-in itself, after the password check on the same client"),
        open("EchoString", "the connection probe"),
        open("GetSearchData", "the programs' generic read, held to what their windows read where it runs"),
        open("Exe_SQL", "the programs' statements, each held to its own right where it runs"),
        open("InsertLog_Sys", "every form writes its own line of the operation log"),
        open("Update_Pass", "an operator changes his own password, proving the old one"),
        open("Get_Zjsj", "the last sale price the goods pickers and the line entry of every document read"),
        open("Update_Data", "the structure upgrade opens under no item and changes no business data"),
        {"Update_Initialization", {SystemInit}},
        // the till: its operators' and members' copies for the off-line log-in, its pricing, the
        // member's password at the checkout, the held sale and the sale itself. The terminal's own
        // items (price, rate, sale mode, warehouse, checkout discount) stay the till's test: an
        // off-line sale is uploaded later by whoever is logged in then, not by the cashier whose
        // rights made it.
        {"Get_PosCzy", {TillLogin}},
        {"Get_PosHy", {TillLogin}},
        {"Getxsje", {TillLogin}},
        {"Yz_hymm", {TillLogin}},
        {"Get_SetUp", {TillLogin}},
        {"Save_HyXs", {TillLogin}},
        // lists, searches and duplicate checks: the pickers' reads
        open("Get_Settlement", "a picker's list, the rows every operator's forms read"),
        open("Select_Mrghs", "a picker's list, the rows every operator's forms read"),
        open("Select_Mrkh", "a picker's list, the rows every operator's forms read"),
        open("Select_ckxx", "a picker's list, the rows every operator's forms read"),
        open("Select_Czyxx", "a picker's list, the rows every operator's forms read"),
        open("Get_Use", "a picker's list, the rows every operator's forms read"),
        open("Get_Splx", "a picker's list, the rows every operator's forms read"),
        open("Get_khlx", "a picker's list, the rows every operator's forms read"),
        open("Get_hylx", "a picker's list, the rows every operator's forms read"),
        open("Select_Ysxx", "a picker's list, the rows every operator's forms read"),
        open("Get_dwxx", "a picker's list, the rows every operator's forms read"),
        open("Get_Spxx", "a picker's search, the rows every operator's forms read"),
        open("Get_Spxx_XSorTH", "a picker's search, the rows every operator's forms read"),
        open("Get_Khxx", "a picker's search, the rows every operator's forms read"),
        open("Get_hyxx", "a picker's search, the rows every operator's forms read"),
        open("Get_ghsxx", "a picker's search, the rows every operator's forms read"),
        open("Getygxx", "a picker's search, the rows every operator's forms read"),
        open("Get_ygxx", "a picker's search, the rows every operator's forms read"),
        open("Select_kcch", "the serial numbers the documents' serial pickers read"),
        open("Select_Thch", "the serial numbers the documents' serial pickers read"),
        open("Select_bych", "the serial numbers the documents' serial pickers read"),
        open("Get_sptmcf", "a duplicate check, answering only whether a code is taken"),
        open("Get_spIDcf", "a duplicate check, answering only whether a code is taken"),
        open("Get_KhIDcf", "a duplicate check, answering only whether a code is taken"),
        open("Get_GhsIDcf", "a duplicate check, answering only whether a code is taken"),
        open("Get_ygIDcf", "a duplicate check, answering only whether a code is taken"),
        open("Get_hyIDcf", "a duplicate check, answering only whether a code is taken"),
        open("Get_AutoSpid", "the next free code a record dialog proposes when it opens"),
        open("Get_AutoKhid", "the next free code a record dialog proposes when it opens"),
        open("Get_AutoGhsid", "the next free code a record dialog proposes when it opens"),
        open("Get_AutoYgid", "the next free code a record dialog proposes when it opens"),
        open("Get_Autohyid", "the next free code a record dialog proposes when it opens"),
        // members: the member centre's commands and the member forms
        {"Update_hyxx", {MemberAdd, MemberImportExport}, memberAdded}, // add a member, import members
        {"Update_hyxx", {MemberChange}, memberChanged},
        {"Delete_hyxx", {MemberDelete}},
        {"Delete_Hyxx_Pl", {MemberDelete}},
        {"Select_wxSelectUser", {MemberAdd, MemberChange}}, // the member dialog's follower search
        {"Update_hylx", {MemberTypes}}, // member types, also on the member centre's page
        {"Delete_hylx", {MemberTypes}},
        {"hyxx_hycz", {StoredValue}}, // top-up from the member centre and from the stored-value form
        {"Get_Hyyhje", {StoredValue}}, // the top-up's bonus
        {"Update_Hyjf_BD", {PointsManagement}},
        {"Update_Hyhk", {CardChange}},
        adminOnly("Delete_Hy_jf_je", "该功能只能admin用户操作！"), // the points scheme's clearing of every member's totals
        // money: the expense and income lists, their records and names; cash and bank
        {"Update_Money_FyZc", {ExpenseAdd}, expenseAdded},
        {"Update_Money_FyZc", {ExpenseChange}, expenseChanged},
        {"Update_Money_FyZc", {IncomeAdd}, incomeAdded},
        {"Update_Money_FyZc", {IncomeChange}, incomeChanged},
        {"Update_Money_FyZc_Mc", {ExpenseAdd}, expenseName}, // the names open only from the records' dialogs
        {"Update_Money_FyZc_Mc", {IncomeAdd}, incomeName},
        {"Update_Money_XjYh", {CashBank}},
        {"Update_Money_XjYh", {CashEntryChange}, entryChanged},
        {"Update_Money_XjYh_zz", {CashBank}},
        {"Update_Money_XjYh_zz", {CashEntryChange}, entryChanged},
        {"Update_Settlement", {Settlements}}, // settlement methods and their opening balances
        // goods: the goods list and its dialog (adding also from the incoming documents' picker)
        {"Update_Spxx", {GoodsAdd}, goodsAdded},
        {"Update_Spxx", {GoodsChange}, goodsChanged},
        {"Update_Spxx_Pl", {GoodsOutput}}, // the goods import
        {"Delete_Spxx", {GoodsDelete}},
        {"Delete_Spxx_Pl", {GoodsDelete}},
        {"jy_Spxx", {GoodsView}}, // the list's own commands: disable, move, change the code
        {"Update_Spxx_lb", {GoodsView}},
        {"Update_ChangeSpid", {GoodsView}},
        {"Spxx_Qcjz", {OpeningBalances}}, // opening stock
        {"Update_Image", {GoodsChange}},
        {"Clear_Image", {GoodsChange}},
        {"Read_Image", {GoodsView}},
        // customers and suppliers: a picker adds and changes a party on the spot under no item, but
        // an opening balance set or changed is the opening balances' work; deleting, moving and
        // making one the default are their lists'
        open("Update_Khxx", "the customer pickers add and change customers on the spot"),
        {"Update_Khxx", {OpeningBalances}, customerOpening},
        open("Update_Ghsxx", "the supplier pickers add and change suppliers on the spot"),
        {"Update_Ghsxx", {OpeningBalances}, supplierOpening},
        {"Delete_KHxx", {Customers}},
        {"Delete_Khxx_Pl", {Customers}},
        {"Update_Khxx_lb", {Customers}},
        {"jy_Khxx", {Customers}},
        {"Get_mrKh", {Customers}},
        {"Delete_Ghsxx", {Suppliers}},
        {"Delete_Ghsxx_Pl", {Suppliers}},
        {"Update_Ghsxx_lb", {Suppliers}},
        {"Get_mrGhs", {Suppliers}},
        // staff and the organisation
        open("Update_ygxx", "the employee dialog, which the customer dialog opens for a new salesperson"),
        {"Update_ygxx_tc", {Employees}}, // commissions, from the employee list
        {"Delete_ygxx", {Employees}},
        {"Update_User", {Operators}}, // operators, their warehouses and rights
        {"Delete_User", {Operators}},
        {"Update_User_qx", {Operators}},
        {"Update_Ware", {Warehouses}},
        {"Delete_Ware", {Warehouses}},
        {"Update_Chain", {Branches}},
        {"Update_Company", {Company}},
        // promotions
        {"Select_sptjmx", {Promotions}},
        {"Update_cxsptj", {Promotions}},
        {"Update_Pltj", {Promotions}},
        {"Update_cxfa_m1s1", {Promotions}},
        {"Delete_M1s1", {Promotions}},
        // repair
        {"Update_Wxjldj", {RepairIntake}},              // intake, from the intake list
        {"Update_Wxxm", {RepairItems, RepairEstimate}}, // the estimate's item picker is the same list
        {"Update_WxPj", {RepairDispatch}},              // dispatch with its parts
        {"Delete_WxPj", {RepairDispatch}},              // its undo
        // stock cost of the stock overview
        {"Update_ChangeCB", {AverageCostChange}},
        // documents kept unposted: each kind under the item of the form that keeps it (the stock
        // alarm list makes purchase documents)
        {"Save_Temp_Dj", {ReceiptAdd, StockAlarm}, tempReceipt},
        {"Save_Temp_Dj", {PurchaseReturnAdd, StockAlarm}, tempPurchaseReturn},
        {"Save_Temp_Dj", {SaleAdd}, tempSale},
        {"Save_Temp_Dj", {SalesReturnAdd}, tempSalesReturn},
        {"Save_Temp_Dj", {TillLogin}, tempTillSale},
        {"Save_Temp_Dj", {TransferAdd}, tempTransfer},
        // sales: the posting rights of the document forms (without them only a temporary save)
        {"Save_PfXs", {SaleSave}},
        {"Save_XsTh", {SalesReturnSave}},
        {"Save_Xsdd", {SalesOrderAdd, SalesOrderChange}},
        {"Delete_xsdd", {SalesOrderChange}},
        {"Update_Xshh", {Exchange}},
        {"Update_Khjh", {Loans}},
        {"Update_Khhh", {Loans}},
        {"Save_JzXs", {Loans}},
        {"Update_Fjz_Ckd", {SalesUnpost}},
        {"Update_Delete_Ckd", {SalesDelete}},
        {"Update_Khzw", {ReceiptOfPaymentAdd}},
        {"Delete_Skd", {CustomerAccounts}}, // from the customer accounts, no item of its own
        // purchasing
        {"Save_cgjh", {ReceiptSave}},
        {"Save_cgth", {PurchaseReturnSave}},
        {"Save_cgdd", {PurchaseOrderAdd, PurchaseOrderChange}},
        {"Delete_cgdd", {PurchaseOrderChange}},
        {"Update_Fjz_Rkd", {PurchaseUnpost}},
        {"Update_Delete_Rkd", {PurchaseDelete}},
        {"Update_Ghszw", {PaymentAdd}},
        {"Delete_Fkd", {SupplierAccounts}},
        {"Update_GhsJb", {PriceProtection}},
        // stock
        {"Save_KcBs", {LossAdd}},
        {"Save_KcBy", {GainAdd}},
        {"Save_KcDb", {TransferAdd, TransferApprove}}, // a transfer, or its approval
        {"Save_KcPd", {StocktakeCorrect}},             // posting the count corrects the stock
        {"Update_Kcpd_Temp", {StocktakeEntry}},        // the sheet kept unposted
        // the period and criteria queries, each under the item of the window that shows the same
        {"Select_BS", {LossGainQuery}},
        {"Select_BY", {LossGainQuery}},
        {"Select_Kcpd", {StocktakeEntry, StocktakeCorrect}},
        {"Select_KcDb", {TransferQuery}},
        {"Select_KcBj", {StockAlarm}},
        {"Select_KcCx", {StockOverview}},
        {"Select_KcCx_Hz", {StockOverview}},
        {"Select_KcCx_CH", {SerialStock}},
        {"Select_cgdd", {PurchaseOrderQuery}},
        {"Select_cgdd_mx", {PurchaseOrderQuery}},
        {"Select_jthcx", {PurchaseQuery}},
        {"Select_jthcx_mx", {PurchaseQuery}},
        {"Select_Ghszw", {SupplierAccounts}},
        {"Select_Ghszw_mx", {SupplierAccounts}},
        {"Select_Sphz", {PurchaseSummary}},
        {"Select_Splxhz", {PurchaseSummary}},
        {"Select_Ghshz", {PurchaseSummary}},
        {"Select_XSdd", {SalesOrderQuery}},
        {"Select_XSdd_mx", {SalesOrderQuery}},
        {"Select_xscx", {SalesQuery}},
        {"Select_xscx_mx", {SalesQuery}},
        {"Select_Khzw", {CustomerAccounts}},
        {"Select_Khzw_mx", {CustomerAccounts}},
        {"Select_spxshz", {SalesSummary}},
        {"Select_Splxxshz", {SalesSummary}},
        {"Select_KhXshz", {SalesSummary}},
        {"Select_YgXshz", {SalesSummary, EmployeeSales}},
        {"Select_Xsrb", {SalesDaily}},
        {"Select_Xsyb", {SalesMonthly}},
        {"Select_Hycz", {StoredValue, MemberPaymentStats}},
    };
    return gates;
}

} // namespace

QString refusal() { return QStringLiteral("您没有权限操作该功能！"); }

Operator::Operator(Database& db, const QString& user, bool atTill) : m_admin(tp::Rights::isAdmin(user)), m_atTill(atTill)
{
    if (m_admin || user.isEmpty()) return;
    QStringList columns;
    for (int qx = 1; qx <= 8; ++qx)
        for (const tp::Rights::Group& g : tp::Rights::catalogue())
            if (g.family == tp::Rights::Family::BackOffice && g.qxEntry == qx) columns << QString(g.column);
    columns << QString(tp::Rights::groups(tp::Rights::Family::Terminal).value(0).column);
    QSqlQuery q = db.exec(QStringLiteral("select %1 from Users where U_Name=?").arg(columns.join(u',')), {user});
    if (!q.next()) return;
    m_known = true;
    for (int i = 0; i < columns.size(); ++i) m_groups << q.value(i).toString();
}

bool Operator::holds(Item i) const
{
    if (m_admin) return true;
    if (!m_known) return false;
    if (i == tp::Rights::TillLogin) return m_atTill;
    if (i.group == 0) return tp::Rights::granted(m_groups.value(8), i.item);
    return tp::Rights::granted(m_groups.value(i.group - 1), i.item);
}

bool Operator::holdsAny(const QList<Item>& items) const
{
    return std::any_of(items.begin(), items.end(), [this](Item i) { return holds(i); });
}

namespace {

// The rows of each method, found at once: every call passes here.
const QHash<QLatin1String, QList<const MethodGate*>>& rowsByMethod()
{
    static const QHash<QLatin1String, QList<const MethodGate*>> byMethod = [] {
        QHash<QLatin1String, QList<const MethodGate*>> h;
        for (const MethodGate& g : methodGates()) h[QLatin1String(g.method)].append(&g);
        return h;
    }();
    return byMethod;
}

} // namespace

void checkCall(Call& c)
{
    const auto it = rowsByMethod().constFind(QLatin1String(c.def().name));
    std::optional<Operator> op;
    auto who = [&]() -> const Operator& {
        if (!op) op.emplace(c.db(), c.loggedInOperator(), c.loggedInAtTill());
        return *op;
    };
    bool applied = false;
    if (it != rowsByMethod().constEnd()) {
        for (const MethodGate* g : *it) {
            if (g->when && !g->when(c)) continue;
            applied = true;
            if (g->openBecause) continue;
            if (g->adminOnly ? !who().isAdmin() : !who().holdsAny(g->anyOf))
                refuse(g->refusalText ? QString::fromUtf8(g->refusalText) : refusal());
        }
    }
    // a call its method's rows do not foresee is admin's alone
    if (!applied && !who().isAdmin()) refuse(refusal());
}

void requireEveryMethodNamed(const MethodRegistry& served)
{
    QStringList problems;
    for (const MethodGate& g : methodGates()) {
        const tp::MethodDef* def = tp::findMethod(QString::fromLatin1(g.method));
        if (!def || QLatin1String(def->name) != QLatin1String(g.method))
            problems << QStringLiteral("rights row of a method not in the method table: %1").arg(QLatin1String(g.method));
        if (g.openBecause ? (!g.anyOf.isEmpty() || g.adminOnly || !*g.openBecause) : (g.anyOf.isEmpty() != g.adminOnly))
            problems << QStringLiteral("rights row of %1 names neither items, admin nor the reason it is open").arg(QLatin1String(g.method));
    }
    QStringList names = served.names();
    names.sort();
    for (const QString& name : names)
        if (!rowsByMethod().contains(QLatin1String(name.toLatin1())))
            problems << QStringLiteral("served method without a rights row: %1").arg(name);
    if (!problems.isEmpty()) throw tp::Exception(problems.join(QStringLiteral("; ")));
}

QList<QPair<QString, QString>> openMethods()
{
    QList<QPair<QString, QString>> out;
    for (const MethodGate& g : methodGates())
        if (g.openBecause) out.append({QString::fromLatin1(g.method), QString::fromUtf8(g.openBecause)});
    return out;
}

QStringList gatedMethods()
{
    QStringList out;
    for (const MethodGate& g : methodGates())
        if (!g.openBecause && !out.contains(QLatin1String(g.method))) out << QString::fromLatin1(g.method);
    return out;
}

} // namespace srv::rights
