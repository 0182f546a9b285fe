#pragma once
// Operators' rights: the catalogue of every rights group and item, and the one rule that says
// whether a rights string grants an item. The clients test their session's strings with it, the
// server tests the logged-in operator's stored strings with it.
//
// A rights string has one character per item, item n at position n. Only '0' refuses; a position
// beyond the end of the string (an empty string too) and any other character grant. The operator
// "admin" (exactly so written) holds every item.
#include <QLatin1String>
#include <QList>
#include <QString>
#include <QStringList>

namespace tp::Rights {

inline const QString Admin = QStringLiteral("admin");

// A rights item by name: a back-office group by its entry of the session's Qx (1..8) and the
// item's number in it, or the till's group (group 0, the U_POS string). Both programs and the
// server name items only so, never by a bare pair of numbers.
struct Item {
    int group = 0;
    int item = 0;
    friend constexpr bool operator==(Item, Item) = default;
};

// The till's log-in itself: held by an operator logged in through the terminal (czydl as the
// terminal), which only one allowed at the till can.
inline constexpr Item TillLogin{0, 0};

// 一、系统设置
inline constexpr Item GoodsView{1, 1};
inline constexpr Item GoodsAdd{1, 2};
inline constexpr Item GoodsChange{1, 3};
inline constexpr Item GoodsDelete{1, 4};
inline constexpr Item GoodsBatchPrice{1, 5};
inline constexpr Item GoodsOutput{1, 6};
inline constexpr Item Suppliers{1, 7};
inline constexpr Item Customers{1, 8};
inline constexpr Item Warehouses{1, 9};
inline constexpr Item Employees{1, 10};
inline constexpr Item Operators{1, 11};
inline constexpr Item Backup{1, 12};
inline constexpr Item Restore{1, 13};
inline constexpr Item ReportSetup{1, 14};
inline constexpr Item Company{1, 15};
inline constexpr Item LogView{1, 16};
inline constexpr Item LogDelete{1, 17};
inline constexpr Item Parameters{1, 18};
inline constexpr Item SystemInit{1, 19};
inline constexpr Item OpeningBalances{1, 20};
inline constexpr Item Settlements{1, 21};
inline constexpr Item Branches{1, 22};
// 二、商品进货
inline constexpr Item ReceiptAdd{2, 1};
inline constexpr Item ReceiptPrice{2, 2};
inline constexpr Item PurchaseReturnAdd{2, 3};
inline constexpr Item PurchaseReturnPrice{2, 4};
inline constexpr Item PurchaseQuery{2, 5};
inline constexpr Item SupplierAccounts{2, 6};
inline constexpr Item PaymentAdd{2, 7};
inline constexpr Item ReceiptSave{2, 8};
inline constexpr Item ReceiptTempPick{2, 9};
inline constexpr Item PurchaseReturnSave{2, 10};
inline constexpr Item PurchaseReturnTempPick{2, 11};
inline constexpr Item PurchaseOrderAdd{2, 12};
inline constexpr Item PurchaseOrderChange{2, 13};
inline constexpr Item ReceiptOrderImport{2, 14};
inline constexpr Item PurchaseOrderQuery{2, 15};
inline constexpr Item PurchaseUnpost{2, 16};
inline constexpr Item PurchaseDelete{2, 17};
inline constexpr Item PurchaseSummary{2, 18};
inline constexpr Item SupplierGoodsSales{2, 19};
inline constexpr Item SupplierEvents{2, 20};
inline constexpr Item PurchasePriceAnalysis{2, 21};
inline constexpr Item PurchaseMonthAnalysis{2, 22};
inline constexpr Item PriceProtection{2, 23};
inline constexpr Item SupplierSerialStock{2, 24};
inline constexpr Item SupplierSerialSales{2, 25};
inline constexpr Item PurchaseDateChange{2, 26};
// 三、商品销售
inline constexpr Item SaleAdd{3, 1};
inline constexpr Item SalePrice{3, 2};
inline constexpr Item SalesReturnAdd{3, 3};
inline constexpr Item SalesReturnPrice{3, 4};
inline constexpr Item SalesQuery{3, 5};
inline constexpr Item CustomerAccounts{3, 6};
inline constexpr Item ReceiptOfPaymentAdd{3, 7};
inline constexpr Item CommissionStats{3, 8};
inline constexpr Item SaleSave{3, 9};
inline constexpr Item SaleTempPick{3, 10};
inline constexpr Item SalesReturnSave{3, 11};
inline constexpr Item SalesReturnTempPick{3, 12};
inline constexpr Item Exchange{3, 13};
inline constexpr Item ExchangePrice{3, 14};
inline constexpr Item SalesOrderAdd{3, 15};
inline constexpr Item SalesOrderChange{3, 16};
inline constexpr Item SaleOrderImport{3, 17};
inline constexpr Item SalesOrderQuery{3, 18};
inline constexpr Item SalesUnpost{3, 19};
inline constexpr Item Promotions{3, 20};
inline constexpr Item SalesDelete{3, 21};
inline constexpr Item SalesSummary{3, 22};
inline constexpr Item GoodsSalesTrack{3, 23};
inline constexpr Item CustomerSalesTrack{3, 24};
inline constexpr Item CustomerRanking{3, 25};
inline constexpr Item SlowSellers{3, 26};
inline constexpr Item EmployeeSales{3, 27};
inline constexpr Item CustomerEvents{3, 28};
inline constexpr Item SalesDaily{3, 29};
inline constexpr Item SalesMonthly{3, 30};
inline constexpr Item GoodsSalesMonth{3, 31};
inline constexpr Item RepairManagement{3, 32};
inline constexpr Item Loans{3, 33};
inline constexpr Item SerialChanges{3, 34};
inline constexpr Item LoanAmounts{3, 35};
inline constexpr Item SaleDateChange{3, 36};
inline constexpr Item TillSalesQuery{3, 37};
inline constexpr Item SalesQueryCost{3, 38};
// 四、库存管理
inline constexpr Item TransferAdd{4, 1};
inline constexpr Item LossAdd{4, 2};
inline constexpr Item GainAdd{4, 3};
inline constexpr Item StocktakeEntry{4, 4};
inline constexpr Item StocktakeCorrect{4, 5};
inline constexpr Item TransferQuery{4, 6};
inline constexpr Item LossGainQuery{4, 7};
inline constexpr Item StockAlarm{4, 8};
inline constexpr Item GoodsSplit{4, 9};
inline constexpr Item GoodsBundle{4, 10};
inline constexpr Item StockOverview{4, 11};
inline constexpr Item SerialStock{4, 12};
inline constexpr Item StockDistribution{4, 13};
inline constexpr Item StockFlow{4, 14};
inline constexpr Item StockOverviewCost{4, 15};
inline constexpr Item SerialChange{4, 16};
inline constexpr Item StockColourChange{4, 17};
inline constexpr Item StockDateChange{4, 18};
inline constexpr Item StockDetail{4, 19};
inline constexpr Item StockSerialDetail{4, 20};
inline constexpr Item TransferTempOnly{4, 21};
inline constexpr Item TransferApprove{4, 22};
inline constexpr Item TransferApproveEdit{4, 23};
inline constexpr Item StocktakeHideCost{4, 24};
inline constexpr Item StockDistributionQuery{4, 25};
// 五、钱流管理
inline constexpr Item ExpenseAdd{5, 1};
inline constexpr Item IncomeAdd{5, 2};
inline constexpr Item CashBank{5, 3};
inline constexpr Item OperatingStatement{5, 4};
inline constexpr Item ExpenseChange{5, 5};
inline constexpr Item ExpenseDelete{5, 6};
inline constexpr Item IncomeChange{5, 7};
inline constexpr Item IncomeDelete{5, 8};
inline constexpr Item CashEntryChange{5, 9};
inline constexpr Item CashEntryDelete{5, 10};
// 六、其它操作
inline constexpr Item BusinessHistory{6, 1};
inline constexpr Item Reverse{6, 2};
inline constexpr Item StockStatus{6, 3};
inline constexpr Item StockOutput{6, 4};
inline constexpr Item AverageCostChange{6, 5};
inline constexpr Item BusinessReport{6, 6};
inline constexpr Item BusinessReportOutput{6, 7};
inline constexpr Item BestSellers{6, 8};
inline constexpr Item GridColumns{6, 9};
inline constexpr Item MemberPaymentStats{6, 10};
inline constexpr Item MemberSpendingStats{6, 11};
inline constexpr Item PriceChange{6, 12};
// 七、会员管理
inline constexpr Item MemberTypes{7, 1};
inline constexpr Item PointsScheme{7, 2};
inline constexpr Item MemberAdd{7, 3};
inline constexpr Item MemberChange{7, 4};
inline constexpr Item MemberDelete{7, 5};
inline constexpr Item MemberImportExport{7, 6};
inline constexpr Item StoredValue{7, 7};
inline constexpr Item PointsManagement{7, 8};
inline constexpr Item CardChange{7, 9};
inline constexpr Item MemberSalesTrack{7, 10};
inline constexpr Item MemberSpending{7, 11};
// 八、维修管理
inline constexpr Item RepairIntake{8, 1};
inline constexpr Item RepairToFactory{8, 2};
inline constexpr Item RepairFromFactory{8, 3};
inline constexpr Item RepairEstimate{8, 4};
inline constexpr Item RepairDispatch{8, 5};
inline constexpr Item RepairDone{8, 6};
inline constexpr Item RepairPickup{8, 7};
inline constexpr Item RepairItems{8, 8};
inline constexpr Item RepairPoints{8, 9};
inline constexpr Item RepairSettlementQuery{8, 10};
inline constexpr Item RepairEmployeeStats{8, 11};
inline constexpr Item RepairAllBranches{8, 12};
// the till's group (U_POS)
inline constexpr Item TillPrice{0, 1};
inline constexpr Item TillRate{0, 2};
inline constexpr Item TillSaleMode{0, 3};
inline constexpr Item TillWarehouse{0, 4};
inline constexpr Item TillReceiptSetup{0, 5};
inline constexpr Item TillCheckoutDiscount{0, 6};
inline constexpr Item TillReprint{0, 7};
inline constexpr Item TillShiftSales{0, 8};
inline constexpr Item TillHandover{0, 9};

// The caption of an item, for messages and tests ("7、会员储值管理"); empty for TillLogin.
QString captionOf(Item item);

bool isAdmin(const QString& user);
// Item n (1-based) of one group's string.
bool granted(const QString& rights, int item);
// The same for an operator: admin holds every item.
bool holds(const QString& user, const QString& rights, int item);

enum class Family { BackOffice, Terminal, Mobile };

struct Group {
    Family family;
    QLatin1String column; // the Users column holding the string
    int qxEntry;          // back-office groups: entry of the session's Qx (1..8); else 0
    QString caption;      // "一、系统设置"
    QStringList items;    // captions in item order, the number included: "1、查看商品信息"
    int size() const { return int(items.size()); }
};

// Every group, in catalogue order within its family: the eight back-office groups (Qx 1..8), the
// terminal group, the four mobile groups.
const QList<Group>& catalogue();
QList<Group> groups(Family family);
// The group stored in that column (compared without regard to case); null when none.
const Group* groupOf(const QString& column);

// A group's string of a fully refused or fully granted operator.
QString none(const Group& g);

} // namespace tp::Rights
