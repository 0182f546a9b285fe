/*
 * Builds the two constant descriptions, customer and supplier, over which the accounts window and
 * the payment dialog are written once. makeSide fills one Side from pairs of values, and
 * customerSide and supplierSide each run it on their first call and then hand out the same object.
 * Behaviour that differs travels in the description as well: callables for picking, printing and
 * viewing, and member pointers for the server calls. Within makeSide the order matters, because
 * the grid columns copy field names assigned further up. The two packet functions take a finished
 * Side and return the field layout of the header and the allocation.
 */
#include "AccountsSide.h"

#include "client_shell/F_SelectGhs.h"
#include "client_shell/F_SelectKh.h"
#include "client_shell/U_Print.h"
#include "server_access/ClientDataSet.h"
#include "server_access/MsgService.h"
#include "server_access/U_Public_Net.h"

#include <memory>

namespace tp::accounts {

namespace {

// The four helpers take plain ASCII field names, as fromLatin1 would garble anything else. Only
// strings carry a size; the other types pass 0.
FieldDef text(const char* name, int size) { return {QString::fromLatin1(name), FieldType::String, size}; }
FieldDef money(const char* name) { return {QString::fromLatin1(name), FieldType::Currency, 0}; }
FieldDef flag(const char* name) { return {QString::fromLatin1(name), FieldType::Boolean, 0}; }
FieldDef integer(const char* name) { return {QString::fromLatin1(name), FieldType::Integer, 0}; }

} // namespace

// Only the first two names come from the side (kh_id, kh_Name or Ghs_id, Ghs_Name); the remaining
// nine are the same for both. The date rq travels as text, not as a date type.
QList<FieldDef> paymentHeaderFields(const Side& s)
{
    return {{s.headerPartyId, FieldType::String, 20},
            {s.headerPartyName, FieldType::String, 100},
            money("fkje"),
            money("yhje"),
            text("fkfs", 20),
            text("ygmc", 20),
            text("rq", 20),
            text("bz", 100),
            text("U_Name", 20),
            flag("Yfk"),
            text("Client_Key", 64)};
}

QList<FieldDef> allocationFields(const Side& s)
{
    // The two layouts are written out whole because they differ in order and sizes as well as
    // names: qk stands before Settlement here but after bz for the supplier, and bz holds 500 here
    // against 200. YH_je and yhje are two separate fields of the same packet, so a lookup must
    // keep the underscore.
    if (!s.supplier)
        return {flag("fk_zt"),   integer("Dj_zt"), text("id", 20),       text("Date_Time", 20), money("YS_je"),
                money("SS_je"),  money("YH_je"),   money("yfk_je"),      money("qk"),           text("Settlement", 50),
                text("bz", 500), money("hkje"),    money("yhje")};
    return {flag("fk_zt"),   integer("Dj_zt"),        text("id", 20),     text("Date_Time", 20), money("T_QK_je"), money("T_YH_je"),
            money("T_SF_je"), money("YF_je"),         money("SF_je"),     money("YH_je"),        money("yfk_je"),  text("Settlement", 50),
            text("bz", 200), money("qk"),             money("hkje"),      money("yhje")};
}

namespace {

// The print of a payment into the side's record, whose amount and party fields have names of their own.
template <class Record>
std::function<void(const PaymentPrint&)> printer(Currency Record::*amount, QString Record::*party, void (*print)(Record))
{
    // The member pointers are captured by value, so the returned function stays usable after
    // printer has ended. Record is deduced from the arguments and must have bz, ygmc, fkfs, u_name
    // and rq under exactly these names; only the amount and the party may be called differently.
    return [amount, party, print](const PaymentPrint& p) {
        Record r;
        r.bz = p.bz;
        r.*amount = p.amount;
        r.*party = p.party;
        r.ygmc = p.handler;
        r.fkfs = p.settlement;
        r.u_name = p.user;
        r.rq = p.date;
        print(r);
    };
}

// One description, two sides: each value as the customer side has it, then the supplier side.
Side makeSide(bool supplier)
{
    // The customer's text comes first, the supplier's second: w("YS_je", "YF_je") gives YS_je when
    // supplier is false. A swapped pair still compiles and puts each side's value on the other.
    // fromUtf8 is needed for the Chinese captions.
    auto w = [supplier](const char* customer, const char* supplierText) { return QString::fromUtf8(supplier ? supplierText : customer); };
    using F = FooterValueType;
    using K = ColumnKind;
    // Starts from the defaults of Side. prepayNotice is not assigned below, so both sides show the
    // same notice.
    Side s;
    s.supplier = supplier;
    s.partyTable = w("CustomerBasic", "ProvideBasic");
    s.partyId = w("C_ID", "Provide_id");
    s.partyName = w("C_Name", "Provide_Name");
    s.partyLinkman = w("C_Linkman", "Provide_Linkman");
    s.partyTel = w("C_Tel", "Provide_Tel");
    s.partyType = w("C_Type", "P_Type");
    s.head = w("PJ_CK", "PJ_RK");
    s.headParty = w("C_id", "Provide_id");
    s.headPartyName = w("C_Name", "Provide_Name");
    // due and paid are copied into the amount columns further down, as headParty, headPartyName,
    // payCol and entryDate are into other columns; all must be set before the grids are built.
    s.due = w("YS_je", "YF_je");
    s.paid = w("SS_je", "SF_je");
    s.entryDate = w("ck_jrrq", "rk_jrrq");
    s.alloc = w("KhFk", "GhsFk");
    s.allocYh = w("Yh_je", "YH_JE");
    s.payCol = w("ss", "sf");
    s.saleKind = supplier ? 2 : 4;
    s.returnKind = supplier ? 3 : 5;

    s.dialogForm = w("F_SK_SKD", "F_FK_FKD");
    s.dialogCaption = w("收款单", "付款单");
    s.dropQuestion = w("有单据正在收款是否确认要退出?", "有单据正在付款是否确认要退出?");
    s.headerPartyId = w("kh_id", "Ghs_id");
    s.headerPartyName = w("kh_Name", "Ghs_Name");
    s.partyLabel = w("客户名称：", "供货商名称：");
    s.partyHint = w("可以输入客户编号、名称或名称简拼查询", "可以输入供货商编号、名称或名称简拼查询");
    s.findCaption = w("查找客户", "查找供货商");
    s.dueLabel = w("应收金额：", "应付金额：");
    s.paidLabel = w("实收金额：", "实付金额：");
    s.owedLabel = w("客户欠款：", "我方欠款：");
    s.prepaidLabel = w("客户预付：", "我方预付：");
    s.gridCaption = w("对该客户有欠款的单据，在表格中选中要还款的单据并录入还款金额", "对该供货商有欠款的单据，在表格中选中要还款的单据并录入还款金额");
    s.prepayCaption = w("该付款为客户的预付款", "该付款为供货商的预付款");
    s.dateLabel = w("收款日期：", "付款日期：");
    s.designCaption = w("设计收款单", "设计付款单");
    s.templateFile = w("skd.tpr", "fkd.tpr");
    s.noParty = w("请选择客户！", "请选择供货商！");
    s.noRows = w("请选择要收款的单据！", "请选择要付款的单据！");
    s.confirmFirst = w("请确认保存本次收款，保存后单据将不能修改？", "请确认保存本次付款，保存后单据将不能修改？");
    s.confirmPaid = w("收款金额：", "付款金额：");
    s.confirmDiscountUnit = w("", "元");
    // the supplier's item also opens the supplier price protection
    s.dateRight = supplier ? tp::Rights::PriceProtection : tp::Rights::RepairManagement;
    s.settlementSide = supplier ? 0 : 1;
    s.enterInHandlerMoves = !supplier;
    // Captures the flag by value and not s, which is a local that is gone once makeSide returns.
    s.pick = [supplier](QWidget* parent) {
        tp::BusyCursor busy;
        std::unique_ptr<TPartyPicker> picker;
        if (supplier) picker = std::make_unique<TF_SelectGhs>(parent);
        else picker = std::make_unique<TF_SelectKh>(parent);
        picker->Query();
        // The busy cursor covers only the query; without this it would stay on while the user
        // works in the modal picker.
        busy.restore();
        // Cancelling and accepting an empty list both give an empty string, so a caller needs one
        // test for "nothing picked".
        if (picker->exec() != QDialog::Accepted || picker->dataSet()->IsEmpty()) return QString();
        return picker->dataSet()->FieldByName(supplier ? QStringLiteral("Provide_ID") : QStringLiteral("C_ID")).AsString();
    };
    // Both packets have the same type, so the compiler does not notice if a caller passes the
    // allocation before the header.
    s.post = supplier ? &TServerMethods1Client::Update_Ghszw : &TServerMethods1Client::Update_Khzw;
    // The two records are different types, but printer wraps both in the same std::function type,
    // which lets the conditional choose between them.
    s.print = supplier ? printer(&U_Record::TPrint_Ghsfkd::fkje, &U_Record::TPrint_Ghsfkd::ghsmc, &U_Print::Print_Ghsfkd)
                       : printer(&U_Record::TPrint_Khskd::Skje, &U_Record::TPrint_Khskd::khmc, &U_Print::Print_Khskd);

    s.windowForm = w("F_SK", "f_fk");
    s.windowCaption = w("收款账务", "付款账务");
    s.procedureForm = w("TF_SK_Procedure", "TF_FK_Procedure");
    s.procedureCaption = w("收款过程", "付款过程");
    s.procedureListTitle = w("", "付款过程记录");
    s.partyEditName = w("AdvEditBtn1", "AdvEditBtn_ghs");
    s.windowPartyLabel = w("客户名称：", "供货商名称：");
    s.windowPartyHint = w("可以输入客户编号、名称、简码查询", "可以输入供货商编号、名称、简码查询");
    s.partyMembers = !supplier;
    s.typeBox = !supplier;
    s.allIgnoresHandler = supplier;
    s.ledgerArrearsBox = !supplier;
    s.historyOnPayments = !supplier;
    s.exchangePrefix = w("HH", "");
    s.linesDiscount = !supplier;
    s.payRight = supplier ? tp::Rights::PaymentAdd : tp::Rights::ReceiptOfPaymentAdd;
    s.payCaption = w("收款", "付款");
    s.historyCaption = w("收款过程", "付款过程");
    s.deleteCaption = w("删除收款单", "删除付款单");
    s.drillLedgerCaption = w("查看应收实收明细", "查看应收账明细");
    s.drillPaymentsCaption = w("查看应收单明细", "查看付款单明细");
    s.deleteNotPayment = w("非收款单不能删除，请选择收款单！", "非付款单不能删除，请选择付款单！");
    s.deleteQuestion = w("确定要删除该收款单吗？", "确定要删除该付款单吗？");
    s.allNote = w("显示所有账务是统计出客户所有的应收、实收、优惠、欠款金额，与查询条件中的日期无关。应收余额=欠款金额-客户预付+预付款扣除。",
                  "显示所有账务是统计出供货商所有的应付、实付、优惠、欠款金额，与查询条件中的日期、经办人无关。应付余额=欠款金额-我方预付+预付款扣除。");
    s.arrearsNote = w("显示所有欠款单据是统计出所有的有欠款的单据，与查询条件中的日期无关。", "");
    // These lists are read by position, so both sides need the same order: data sets 0 to 3 are
    // the main ones, 4 and 5 those of the lower grids.
    s.tabCaptions = supplier ? QStringList{"应付款统计", "应付实付款明细账", "付款单明细", "应付款对账"}
                             : QStringList{"应收款统计", "应收实收明细账", "应收单明细", "应收款对账"};
    s.dataSets = supplier ? QStringList{"CDS_YFKTJ", "CDS_Yfsfmx", "CDS_Fkd", "CDS_Yfkdz", "CDS_YFKTJ_Mx", "CDS_Yfsfmx_mx"}
                          : QStringList{"CDS_YSKTJ", "CDS_YSKMX", "CDS_YSD", "CDS_YSKDZ", "CDS_YSKTJ_mx", "CDS_YSKMX_mx"};
    s.partyDocumentsTitle = w("", "供货商帐务明细");
    s.linesTitle = w("", "该单据商品明细");
    s.filterSale = w("销售单", "进货单");
    s.filterReturn = QStringLiteral("退货单");
    s.filterPayment = w("收款单", "付款单");
    s.allPartiesCheck = w("显示所有欠款客户", "");
    s.deletePayment = supplier ? &TServerMethods1Client::Delete_Fkd : &TServerMethods1Client::Delete_Skd;
    if (supplier)
        s.view = [](int kind, const QString& id) {
            // Any kind other than 3 or 2 is shown as a purchase receipt, so a new kind needs its
            // own branch before the last.
            if (kind == 3) U_Print::Print_Ghsfkd_Cx(id);
            else if (kind == 2) U_Print::Print_Cgth_Cx(id, true);
            else U_Print::Print_Cgjh_Cx(id, true);
        };
    else
        s.view = [](int kind, const QString& id) {
            // The prefix is looked at only after payments and returns are ruled out: kind 1 with a
            // number starting "HH" goes to Print_ByPrefix, while kind 2 with the same number is
            // still shown as a return. The literal repeats exchangePrefix above; change both
            // together.
            if (kind == 3) U_Print::Print_Khskd_Cx(id);
            else if (kind == 2) U_Print::Print_Xsth_Cx(id, true);
            else if (id.startsWith(QLatin1String("HH"))) U_Print::Print_ByPrefix(id);
            else U_Print::Print_Xsck_Cx(id, true);
        };

    // the grids: the sides' column tables differ in more than their words
    s.partyColumns = {{s.headParty, w("客户编号", "供货商编号"), 0, F::StaticText, "记录数："}, {s.headPartyName, w("客户名称", "供货商名称"), 0, F::Count},
                      {w("YS", "YF"), w("应收金额", "应付金额"), 0, F::Sum, {}, K::Money}, {w("SS", "SF"), w("实收金额", "实付金额"), 0, F::Sum, {}, K::Money},
                      {"YH", "优惠金额", 0, F::Sum, {}, K::Money}, {"yfk", "预付款扣除", 0, F::Sum, {}, K::Money},
                      {"je", w("应收余额", "应付余额"), 0, F::Sum, {}, K::Money}};
    // Shared by the party's documents and the ledger through the lambda below, so a column added
    // here appears in both grids on both sides.
    const QList<GridColumn> amounts{{s.due, w("应收金额", "应付金额"), 0, F::Sum, {}, K::Money}, {s.paid, w("实收金额", "实付金额"), 0, F::Sum, {}, K::Money},
                                    {"YH_je", "优惠金额", 0, F::Sum, {}, K::Money}, {"yfk_je", "预付款扣除", 0, F::Sum, {}, K::Money},
                                    {"qk", "欠款金额", 0, F::Sum, {}, K::Money}, {"yf", w("客户预付", "我方预付"), 0, F::Sum, {}, K::Money}};
    // Gives ten columns, four that identify the document and the six amounts. The footer label
    // "记录数：" sits under the first column and the count itself under the second, so these two must
    // stay neighbours. Capturing by reference is fine because the lambda is used only inside
    // makeSide.
    auto documents = [&](const char* dateTitle) {
        return QList<GridColumn>{{"id", "单据号", 0, F::StaticText, "记录数："}, {"Date_Time", QString::fromUtf8(dateTitle), 0, F::Count}, {"sm", "单据说明"},
                                 {"Personnel_Name", "经办人"}} +
               amounts;
    };
    if (supplier) {
        s.partyDocumentColumns = documents("日期") << GridColumn{"bz", "备注"};
        s.ledgerColumns = documents("单据日期") << GridColumn{"rk_jrrq", "制单日期"} << GridColumn{"bz", "备注"};
    } else {
        s.partyDocumentColumns = documents("单据日期") << GridColumn{"HK_Date_Time", "还款日期"} << GridColumn{"ck_jrrq", "制单日期"} << GridColumn{"bz", "备注"};
        // A copy, taken after the three extra columns were added; a later change to
        // partyDocumentColumns would not reach the ledger.
        s.ledgerColumns = s.partyDocumentColumns;
    }
    // Defined once for both the document lines and the reconciliation, which place them
    // differently.
    const GridColumn price{"Dj", w("单价", "进价"), 0, F::None, {}, K::Money};
    const GridColumn quantity{"sl", w("销售数量", "进货数量"), 0, F::Sum};
    const GridColumn amount{"zje", "总金额", 0, F::Sum, {}, K::Money};
    s.lineColumns = {{"id", "单据号", 0, F::StaticText, "记录数："}, {"Date_Time", "日期", 0, F::Count}, {"W_Name", "仓库名称"}, {"P_ID", "商品编码"},
                     {"P_Name", "商品名称"}, {"T_P_Unit", "单位"}, price};
    // The discount rate column exists only on the customer side, in step with linesDiscount.
    if (!supplier) s.lineColumns << GridColumn{"dzl", "折扣率"};
    s.lineColumns << quantity << amount << GridColumn{"ch", "串号"} << GridColumn{"ys", "颜色"} << GridColumn{"pz", "配置"};
    s.paymentColumns = {{"ID", "单据号", 0, F::StaticText, "记录数："}, {"Date_Time", "单据日期", 0, F::Count}, {s.headPartyName, w("客户名称", "供货商名称")},
                        {"Personnel_Name", "经办人"}, {s.payCol, "付款金额", 0, F::Sum, {}, K::Money}, {"yh", "优惠金额", 0, F::Sum, {}, K::Money},
                        {"Settlement", "付款方式"}, {"sm", w("单据说明", "备注说明")}, {s.entryDate, "制单日期"}};
    s.reconcileColumns = {{"id", "单据号", 0, F::StaticText, "记录数："}, {"Date_Time", "单据日期", 0, F::Count}, {"DW_Name", w("客户名称", "供货商名称")},
                          {"Ztsm", "单据类型"}, {"P_ID", "商品编码"}, {"P_Name", "商品名称"}, {"T_P_Unit", "单位"}};
    // The order of appending is the order of the columns. The supplier has the serial number
    // before the price and the entry date before colour and configuration; the customer has the
    // serial number after the discount rate and the entry date last.
    if (supplier) s.reconcileColumns << GridColumn{"ch", "串号"} << price << quantity << amount << GridColumn{"jrrq", "制单日期"};
    else s.reconcileColumns << price << GridColumn{"dzl", "折扣率"} << GridColumn{"ch", "串号"} << quantity << amount;
    s.reconcileColumns << GridColumn{"ys", "颜色"} << GridColumn{"pz", "配置"};
    if (!supplier) s.reconcileColumns << GridColumn{"jrrq", "制单日期"};
    // These must match the field names of the two columns appended above.
    s.reconcileHidden = {"ys", "pz"};
    return s;
}

} // namespace

const Side& customerSide()
{
    // Built on the first call, once even if several threads arrive together, and kept until the
    // program ends, so callers may hold on to the reference.
    static const Side s = makeSide(false);
    return s;
}

const Side& supplierSide()
{
    static const Side s = makeSide(true);
    return s;
}

} // namespace tp::accounts
