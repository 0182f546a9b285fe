#include "Schema.h"
#include "Summaries.h"
#include "Dialect.h"
#include "protocol/MovementKinds.h"

#include <QHash>
#include <QSet>
#include <QStringList>
#include <deque>
#include <QLatin1String>

namespace srv {

namespace {

ColumnDef tx(const char* n, int size = 50, const char* d = nullptr) { return {n, ColType::Text, size, d}; }
ColumnDef memo(const char* n) { return {n, ColType::Memo, 0}; }
ColumnDef in(const char* n, const char* d = nullptr) { return {n, ColType::Integer, 0, d}; }
ColumnDef ident(const char* n) { return {n, ColType::Identity, 0}; }
ColumnDef mo(const char* n, const char* d = nullptr) { return {n, ColType::Money, 0, d}; }
ColumnDef fl(const char* n, const char* d = nullptr) { return {n, ColType::Float, 0, d}; }
ColumnDef flag(const char* n) { return {n, ColType::Flag, 0}; }
ColumnDef da(const char* n) { return {n, ColType::Date, 0}; }
ColumnDef dtm(const char* n) { return {n, ColType::DateTime, 0}; }
ColumnDef blob(const char* n) { return {n, ColType::Blob, 0}; }

} // namespace

const char* inStockUnits()
{
    static const std::string s = tp::inStockUnitTest().toStdString();
    return s.c_str();
}

const char* openQuantityRows() { return "ch || '' = '' AND T_SL > 0"; }

const char* openQuantityLots()
{
    static const std::string s = (QLatin1String(openQuantityRows()) + QStringLiteral(" AND ") + tp::inStockKindTest()).toStdString();
    return s.c_str();
}

const std::vector<const char*>& retiredIndexes()
{
    // 9: the open rows of every goods, its units' lots and returnable sale rows among them;
    // 10: movements by kind and remaining quantity, which no read wants (the reads by kind go by
    // (zt, DW_ID) or a lots index) and which a sale of n units rewrote 3n times;
    // 11: the in-stock units' index with the kinds as an IN list (see tp::inStockUnitTest), and the
    // lots' index by serial number beside it, whose look-ups the units' index serves
    static const std::vector<const char*> names{"ix_StockChange_open_lots", "ix_StockChange_zt_T_SL", "ux_StockChange_ch_instock",
                                                "ix_StockChange_lots_ch", "ix_StockChange_lots_ch_trgm", "ix_StockChange_lots_by_ch",
                                                "ix_StockChange_lots_by_ch_trgm"};
    return names;
}

namespace {

std::vector<TableDef> buildCatalogue()
{
    std::vector<TableDef> t;

    // ---- Organisation and settings -------------------------------------------------------------

    // One row, updated without a row condition; flags may arrive as -1 (any non-zero is true).
    t.push_back({"Sys_Setup",
                 {mo("PurchasePrice_TS"), flag("P_MinimumPrice_TS"), flag("Fkc"), flag("CK_TS"),
                  flag("SelectMH"), in("POSws", "2"), flag("POSws_zt"), flag("SPid"), in("SPidws", "5"),
                  flag("MemberID"), flag("SMS_TX"), tx("xjyh", 50), flag("Setup_ygxx"), flag("Setup_Kcdb"),
                  flag("Setup_Kcdb_Cbj"), flag("Setup_Mrkh"), in("Setup_Xyed"), in("Setup_JhdPrint"),
                  in("Setup_XsdPrint"), in("Tm_lx"), flag("IC"), in("IC_LX"), in("IC_DK"), tx("IC_MM"),
                  memo("tel"), memo("p_ys"), memo("p_pz"), memo("p_gn"), memo("P_Gzsm"), memo("P_Wxcs"),
                  memo("POSbz"), memo("jfbz_add"), memo("jfbz_dec")},
                 {},
                 {}});

    // One row; the first row is used.
    t.push_back({"Company",
                 {tx("C_Name"), tx("C_Address"), tx("C_PostalCode"), tx("C_Tel"), tx("C_Fax"), tx("C_Net"),
                  blob("C_Image")},
                 {},
                 {}});

    // "01" is the head office.
    t.push_back({"Chain",
                 {tx("Chain_ID", 50), tx("Chain_Name", 50), tx("Chain_Tel", 50), tx("Chain_Address", 250),
                  tx("Chain_bz", 250), flag("Chain_Stop")},
                 {"Chain_ID"},
                 {}});

    // The name is the reference everywhere; id keeps the creation order.
    t.push_back({"WareBasic", {ident("id"), tx("W_Name", 50)}, {"id"}, {{"ux_WareBasic_W_Name", {"W_Name"}, true}}});

    // Passwords are kept as salted hashes, wider than the packets' 20 characters. Rights strings:
    // an empty string (and any position past its end) grants.
    t.push_back({"Users",
                 {tx("id", 20),           tx("U_Name", 20),      tx("U_Pass", 200),     flag("U_Ht"),
                  flag("U_Qt"),           flag("U_Mobile"),      tx("Chain_ID", 20),    tx("Chain_Name", 100),
                  tx("U_Setup", 50),      tx("U_Purchase", 50),  tx("U_Sale", 50),      tx("U_Kc", 50),
                  tx("U_Money", 50),      tx("U_Other", 50),     tx("U_Member", 50),    tx("U_Wx", 50),
                  tx("U_POS", 50),        tx("Mobile_Xsgl", 50), tx("Mobile_Jhgl", 50), tx("Mobile_Kcgl", 50),
                  tx("Mobile_Jbxx", 50),  tx("Ht_Myyg", 50),     tx("mryg", 50),        tx("Mobile_Myyg", 50),
                  mo("yhje")},
                 {"id"},
                 {{"ux_Users_U_Name", {"U_Name"}, true}}});

    t.push_back({"U_Ware", {tx("U_Name", 20), tx("w_name", 50)}, {"U_Name", "w_name"}, {}});

    t.push_back({"PersonnelBasic",
                 {tx("Personnel_id", 50), tx("Personnel_Name", 50), tx("Personnel_NameShort", 50),
                  tx("Personnel_Section", 50), flag("Personnel_Stop"), flag("Personnel_Repair"),
                  tx("Personnel_Group", 50), tx("Personnel_BZ", 250), in("Personnel_Tc"), mo("Personnel_Tc_Je"),
                  tx("Chain_Name", 50)},
                 {"Personnel_id"},
                 {{"ix_PersonnelBasic_Name", {"Personnel_Name"}}}});

    // Tiers are keyed by Personnel_id; the name is stored as well for the commission analysis.
    t.push_back({"Personnel_Tc",
                 {tx("Personnel_id", 50), tx("Personnel_Name", 50), mo("Tc_SX"), mo("Tc_XX"), in("Tc_zt"),
                  mo("Tc_JE"), tx("Tc_bz", 100)},
                 {},
                 {{"ix_Personnel_Tc_id", {"Personnel_id"}}}});

    // dqje is a cache of the account balance, kept by the server and by triggers.
    t.push_back({"Settlement",
                 {tx("Settlement", 50), mo("S_Money"), flag("jhqk"), flag("xsqk"), mo("dqje")},
                 {"Settlement"},
                 {}});

    // Operator log-ins (czydl): one row per log-in of a client instance.
    t.push_back({"Czy_Login",
                 {tx("U_Name", 20), tx("AppID", 39), in("Client_Ver"), dtm("Login_Time")},
                 {},
                 {{"ix_Czy_Login_AppID", {"AppID"}}}});

    // ---- Goods and prices ------------------------------------------------------------------------

    t.push_back({"PartBasic",
                 {tx("P_ID", 50),
                  tx("P_Name", 200),
                  tx("P_NameShort", 200),
                  tx("P_Unit", 50),
                  tx("P_A_Unit", 50),
                  in("Unit_Connec"),
                  tx("Unit_Connec_BZ", 50),
                  tx("P_Type", 50),
                  tx("P_Specifications", 50),
                  tx("P_Brand", 100),
                  tx("P_Address", 200),
                  tx("P_Costing", 50),
                  in("P_Useful_Life"),
                  tx("P_Tm", 50),
                  tx("P_Tm1", 50),
                  mo("P_PurchasePrice1"),
                  mo("P_PurchasePrice2"),
                  mo("P_PurchasePrice3"),
                  mo("P_TradePrice1"),
                  mo("P_TradePrice2"),
                  mo("P_TradePrice3"),
                  mo("P_RetailPrice"),
                  mo("P_MinimumPrice"),
                  mo("P_Member_Price"),
                  in("P_StockUp"),
                  in("P_StockDown"),
                  tx("P_BZ", 250),
                  flag("P_StopUse"),
                  mo("Lately_PurchasePrice"),
                  in("Tc"),
                  mo("Tc_Money"),
                  tx("P_Pz", 500),
                  tx("P_Gn", 500),
                  in("Kc_SP"),
                  in("P_jf"),
                  flag("P_jf_zt"),
                  in("bxq"),
                  in("TM_SL")},
                 {"P_ID"},
                 {{"ix_PartBasic_P_Tm", {"P_Tm"}},
                  {"ix_PartBasic_P_Tm1", {"P_Tm1"}},
                  {"ix_PartBasic_P_Specifications", {"P_Specifications"}}}});

    // Tree table: a node's code is its id with eight digits, so the identity steps by one.
    // Folder is an integer written 0.
    t.push_back({"Part_Class",
                 {ident("id"), tx("Father_Num", 50), tx("Child_Num", 8), tx("NoteName", 50), in("Folder"),
                  in("FileType"), mo("jf")},
                 {"id"},
                 {{"ix_Part_Class_Child_Num", {"Child_Num"}}}});

    t.push_back({"P_Unit", {tx("P_Unit", 50)}, {"P_Unit"}, {}});

    // rq_zt is stored one lower than the packets send it (0 always, 1 range, 2 weekdays).
    t.push_back({"Part_Money",
                 {tx("p_id", 50), fl("dzl", "1"), flag("sptj"), mo("tjje"), mo("hytjje"), in("rq_zt"), da("rq1"),
                  da("rq2"), tx("rq3", 7), flag("dxzk"), tx("Chain_ID", 50), in("zsz_zt")},
                 {"p_id"},
                 {}});

    t.push_back({"Member_dzl", {tx("hylx", 50), tx("p_id", 50), fl("dzl", "1")}, {"p_id", "hylx"}, {}});

    // id is compared with quoted literals by the clients; both engines accept that.
    t.push_back({"cxfa",
                 {ident("id"), dtm("rq"), tx("p_id", 50), da("ksrq"), da("jzrq"), in("zt"), tx("zsfs", 50),
                  fl("xssl"), tx("u_name", 50), tx("bz", 100)},
                 {"id"},
                 {{"ix_cxfa_p_id", {"p_id"}}}});

    // p_name, dw, gg, sj of the gift packet are not columns.
    t.push_back({"cxfamx",
                 {in("cxfa_id"), tx("p_id", 50), fl("zssl"), tx("bz", 200)},
                 {},
                 {{"ix_cxfamx_cxfa_id", {"cxfa_id"}}}});

    // Goods pictures of the image methods: one per goods.
    t.push_back({"Part_Image", {tx("p_id", 50), blob("P_Image")}, {"p_id"}, {}});

    // ---- Parties -------------------------------------------------------------------------------

    // xszk is the customer's own rate; the packet's U_Name is not a column (queries join on it).
    t.push_back({"CustomerBasic",
                 {tx("C_ID", 50),        tx("C_Name", 200),          tx("C_NameShort", 200),
                  tx("C_Type", 100),     tx("C_Linkman", 50),        tx("C_Tel", 50),
                  tx("C_Address", 200),  tx("C_ZT", 50),             flag("C_Stop"),
                  mo("C_Money"),         tx("C_Birthday", 50),       tx("C_BZ", 250),
                  tx("CarNO", 200),      mo("Customer_Qcje"),        mo("xszk", "1"),
                  tx("C_Personnel_Name", 100), flag("mr"),           in("mrsj"),
                  fl("C_Xyed")},
                 {"C_ID"},
                 {{"ix_CustomerBasic_C_Type", {"C_Type"}}}});

    t.push_back({"Customer_Type",
                 {ident("id"), tx("Father_Num", 50), tx("Child_Num", 8), tx("NoteName", 50), in("Folder"),
                  in("FileType")},
                 {"id"},
                 {{"ix_Customer_Type_Child_Num", {"Child_Num"}}}});

    // The packet's U_name is not a column (queries join on it).
    t.push_back({"ProvideBasic",
                 {tx("Provide_id", 50), tx("Provide_Name", 200), tx("Provide_NameShort", 50),
                  tx("Provide_Linkman", 50), tx("Provide_Tel", 50), tx("Provide_Address", 200),
                  mo("Provide_Money"), tx("Provide_BZ", 250), flag("Provide_Stop"), mo("Provide_Qcje"), flag("mr"),
                  tx("P_Type", 50)},
                 {"Provide_id"},
                 {}});

    t.push_back({"Provide_Type",
                 {ident("id"), tx("Father_Num", 50), tx("Child_Num", 50), tx("NoteName", 50), in("Folder"),
                  in("FileType"), tx("Type_Name", 50)},
                 {"id"},
                 {{"ix_Provide_Type_Child_Num", {"Child_Num"}}}});

    // ---- Documents and stock -------------------------------------------------------------------

    // Kind 6 is never written. Compare_ZW is written '', wx_zt 0, Useful_Life '' (no writer).
    // At most one in-stock row per serial number.
    t.push_back({"StockChange",
                 {ident("Auto_ID"),     tx("id", 20),           in("zt"),             tx("ztsm", 50),
                  tx("P_ID", 50),       mo("dj"),               fl("sl"),             fl("dzl", "1"),
                  mo("cb"),             fl("T_SL"),             fl("Unit_SL"),        fl("KC_sl"),
                  tx("ch", 50),         tx("ys", 50),           tx("pz", 200),        tx("bz", 150),
                  tx("W_Name", 50),     tx("w_name_kcdb", 50),  tx("DW_ID", 20),      tx("DW_Name", 200),
                  dtm("Date_Time"),     tx("jrrq", 50),         tx("U_Name", 20),     tx("Personnel_Name", 50),
                  tx("Settlement", 50), tx("InvoiceNO", 50),    tx("Chain_ID", 20),   tx("T_P_Unit", 20),
                  tx("T_P_Tm", 50),     da("Useful_Life"),      mo("tcje"),           flag("sptj"),
                  in("wx_zt"),          tx("Compare_ZW", 50),   mo("Pre_CB")},
                 {"Auto_ID"},
                 {{"ix_StockChange_ch", {"ch"}},
                  {"ux_StockChange_ch_in_stock", {"ch"}, true, inStockUnits()},
                  // what a serial box's look-up by a typed fragment (like '%…%') reads on SQLite:
                  // the one warehouse's units in stock, the fragment tested on the index's numbers
                  {"ix_StockChange_units_by_ware", {"W_Name", "ch"}, false, inStockUnits()},
                  {"ix_StockChange_P_ID_W_Name", {"P_ID", "W_Name"}},
                  // the open quantity rows a posting draws on (lots, returnable sales), without
                  // walking the spent ones; a serial unit's rows stay out, so a sale of units
                  // writes nothing here
                  {"ix_StockChange_open_quantity", {"P_ID", "W_Name"}, false, openQuantityRows()},
                  // the open lots among them, which a sale takes from without walking the
                  // returnable rows of every earlier sale of the goods
                  {"ix_StockChange_open_quantity_lots", {"P_ID", "W_Name"}, false, openQuantityLots()},
                  {"ix_StockChange_id", {"id"}},
                  {"ix_StockChange_zt_DW_ID", {"zt", "DW_ID"}},
                  {"ix_StockChange_Date_Time", {"Date_Time"}}}});

    // xssl is kept by the sale and sales-return postings.
    t.push_back({"Stock",
                 {ident("id"), tx("P_ID", 50), tx("W_Name", 50), fl("Part_SL"), mo("Part_CB"), fl("xssl")},
                 {"id"},
                 {{"ux_Stock_P_ID_W_Name", {"P_ID", "W_Name"}, true}, {"ix_Stock_W_Name", {"W_Name"}}}});

    // DD_ID: the order a sale was loaded from, or the document a return is against. p_gn, Kc_SP,
    // p_name and P_Unit are PartBasic's, not columns here.
    t.push_back({"TempSheet",
                 {tx("id", 20),           in("zt"),               in("SaveZT"),          tx("Provide_id", 20),
                  tx("Provide_Name", 200), tx("W_Name", 50),      tx("W_Name1", 50),     dtm("Date_Time"),
                  tx("Personnel_Name", 50), tx("Settlement", 50), tx("U_Name", 20),      tx("Chain_ID", 20),
                  da("JhRQ"),             tx("Temp_DateTime", 50), mo("yfje"),           tx("dj_bz", 200),
                  tx("InvoiceNO", 50),    tx("P_ID", 50),         mo("dj"),              fl("sl"),
                  fl("dzl", "1"),         tx("bz", 150),          tx("ch", 50),          tx("ys", 50),
                  tx("pz", 100),          tx("T_P_Unit", 20),     tx("T_P_Tm", 50),      tx("Useful_Life", 50),
                  tx("DD_ID", 20)},
                 {},
                 {{"ix_TempSheet_id", {"id"}}, {"ix_TempSheet_zt_SaveZT", {"zt", "SaveZT"}}}});

    // Dj_zt 1 sale (also loan-to-sale and exchange), 2 return, 3 payment or opening balance; 4 is
    // never posted. SS/YH: money moved by this document; SS_je/YH_je: everything paid against it.
    // T_YH_je, T_SS_je, T_QK_je are query aliases. TH_ID: the sale a return was posted against.
    // POSXS_ZT is the terminal's upload flag; server rows are uploaded ones.
    t.push_back({"PJ_CK",
                 {tx("id", 20),          in("Dj_zt"),          dtm("Date_Time"),      tx("C_id", 20),
                  tx("C_Name", 200),     tx("W_Name", 50),     tx("Personnel_Name", 50), tx("Settlement", 50),
                  tx("bz", 200),         tx("U_Name", 20),     tx("Chain_ID", 20),    tx("InvoiceNO", 50),
                  mo("YS_je"),           mo("SS_je"),          mo("YH_je"),           mo("yfk_je"),
                  mo("SS"),              mo("YH"),             mo("XS_CB"),           da("HK_Date_Time"),
                  tx("ck_jrrq", 50),     flag("th_zt"),        tx("sm", 255),         in("jf"),
                  in("xf_jf"),           mo("FK_Xj"),          mo("FK_Czk"),          mo("FK_Xyk"),
                  mo("FK_Djq"),          mo("FK_JF"),          mo("FK_Zfb"),          mo("FK_Wx"),
                  mo("FK_Qt1"),          mo("FK_Qt2"),         tx("ZfbWx_ID", 50),    mo("dqje"),
                  in("POSXS_ZT", "1"),   tx("TH_ID", 20)},
                 {"id"},
                 {{"ix_PJ_CK_Date_Time", {"Date_Time"}},
                  {"ix_PJ_CK_C_id", {"C_id"}},
                  {"ix_PJ_CK_Dj_zt", {"Dj_zt"}},
                  {"ix_PJ_CK_Settlement", {"Settlement"}}}});

    // Purchase returns are stored negative, SF included. TH_ID: the receipt a return was posted against.
    t.push_back({"PJ_RK",
                 {tx("id", 20),          in("Dj_zt"),          dtm("Date_Time"),      tx("Provide_id", 20),
                  tx("Provide_Name", 200), tx("W_Name", 50),   tx("Personnel_Name", 50), tx("Settlement", 50),
                  tx("bz", 200),         tx("u_name", 20),     tx("Chain_ID", 20),    tx("InvoiceNO", 50),
                  mo("YF_je"),           mo("SF_je"),          mo("YH_je"),           mo("yfk_je"),
                  mo("SF"),              mo("yh"),             flag("TH_Zt"),         tx("rk_jrrq", 50),
                  tx("sm", 255),         mo("dqje"),           tx("TH_ID", 20)},
                 {"id"},
                 {{"ix_PJ_RK_Date_Time", {"Date_Time"}}, {"ix_PJ_RK_Provide_id", {"Provide_id"}},
                  {"ix_PJ_RK_Settlement", {"Settlement"}}}});

    // T_P_Unit and T_P_Tm of the history are PartBasic's, not columns here.
    t.push_back({"StockPD",
                 {ident("id"), tx("PD_ID", 20), in("PDZT"), dtm("Date_Time"), tx("W_Name", 50), tx("U_Name", 20),
                  tx("Personnel_Name", 50), tx("Chain_ID", 20), tx("P_ID", 20), fl("Part_SL"), mo("Part_cb"),
                  fl("pd_sl"), flag("zt"), tx("ch", 50)},
                 {"id"},
                 {{"ix_StockPD_PD_ID", {"PD_ID"}}}});

    t.push_back({"ghsjb",
                 {tx("djid", 20), dtm("rq"), tx("dw_id", 20), tx("dw_name", 50), tx("ygmc", 50), mo("yfje"),
                  mo("sfje"), tx("fkfs", 20), tx("bz", 100), tx("u_name", 20), in("zfzt"), tx("p_id", 20),
                  tx("ys", 20), tx("ch", 50), mo("dj"), mo("dj1"), tx("spbz", 200)},
                 {},
                 {{"ix_ghsjb_djid", {"djid"}}}});

    // ---- Money ---------------------------------------------------------------------------------

    t.push_back({"KhFk",
                 {tx("FkTo_ID", 20), tx("Fk_ID", 20), dtm("Date_Time"), mo("Fk_je"), mo("Yh_je"),
                  tx("Settlement", 50), in("zt"), tx("fk_jrrq", 50)},
                 {},
                 {{"ix_KhFk_FkTo_ID", {"FkTo_ID"}}, {"ix_KhFk_Fk_ID", {"Fk_ID"}}}});

    t.push_back({"GhsFk",
                 {tx("FkTo_ID", 20), tx("Fk_ID", 20), dtm("Date_Time"), mo("Fk_je"), mo("YH_JE"),
                  tx("Settlement", 50), in("zt"), tx("fk_jrrq", 50)},
                 {},
                 {{"ix_GhsFk_FkTo_ID", {"FkTo_ID"}}, {"ix_GhsFk_Fk_ID", {"Fk_ID"}}}});

    // zt is the text "费用" or "收入".
    t.push_back({"Fy_Sr", {ident("id"), tx("mc", 50), tx("bz", 100), tx("zt", 50)}, {"id"}, {}});

    t.push_back({"Fy_Sr_jl",
                 {ident("id"), tx("mc", 50), mo("je"), da("rq"), tx("jrrq", 50), tx("Personnel_Name", 20),
                  tx("Settlement", 20), tx("bz", 100), in("zt"), tx("U_Name", 20), mo("dqje"),
                  tx("Chain_name", 100)},
                 {"id"},
                 {{"ix_Fy_Sr_jl_rq", {"rq"}}, {"ix_Fy_Sr_jl_Settlement", {"Settlement"}}}});

    t.push_back({"Xj_Yh_jl",
                 {tx("T_ID", 20), tx("mc", 50), mo("je"), da("rq"), tx("jrrq", 50), tx("Personnel_Name", 20),
                  tx("sm", 100), tx("bz", 100), tx("U_Name", 20), tx("Chain_name", 100), mo("dqje")},
                 {},
                 {{"ix_Xj_Yh_jl_T_ID", {"T_ID"}}, {"ix_Xj_Yh_jl_rq", {"rq"}}, {"ix_Xj_Yh_jl_mc", {"mc"}}}});

    // ---- Members and SMS -----------------------------------------------------------------------

    // M_Pass is a salted hash, wider than the packet's 50. End_Rq: the last purchase date, set by
    // terminal sales. SrSMS_ZT stays NULL until the first birthday SMS.
    t.push_back({"Member",
                 {tx("M_ID", 50),          tx("M_Name", 200),     tx("M_NameShort", 200), tx("M_Type", 100),
                  tx("Add_RQ", 50),        in("M_Integral"),      mo("M_Money"),          mo("M_Consume"),
                  tx("M_Pass", 200),       flag("M_State"),       tx("End_Data", 50),     tx("M_Sex", 10),
                  in("BirState"),          tx("M_Birthday", 10),  tx("M_Tel", 50),        tx("M_Credentials", 50),
                  tx("M_Address", 250),    tx("u_name", 50),      tx("M_Bz", 250),        flag("zdsj"),
                  tx("End_Rq", 20),        tx("Chain_ID", 20),    tx("OpenID", 50),       tx("NickName", 100),
                  tx("SrSMS_ZT", 50, "NULL")},
                 {"M_ID"},
                 {{"ix_Member_M_Tel", {"M_Tel"}}, {"ix_Member_M_Type", {"M_Type"}}}});

    // Upgrade band: sx is the lower end, xx the upper end.
    t.push_back({"Member_Type",
                 {ident("id"), tx("M_T_Name", 50), fl("Dzl", "1"), fl("M_T_Jf"), fl("sx"), fl("xx"),
                  tx("sjbz", 100)},
                 {"id"},
                 {}});

    // One row, updated without a row condition.
    t.push_back({"Member_JF",
                 {in("jf_zt"), mo("jf_je"), mo("jf_jf"), flag("jf_tjsp"), in("jf_Double_zt"), da("rq1"), da("rq2"),
                  tx("rq3", 7), flag("jf_Double_sr"), in("jf_Double_sl", "2"), in("jfxf")},
                 {},
                 {}});

    t.push_back({"hyczyh", {ident("id"), tx("mc", 50), mo("czje"), mo("yhje"), tx("bz", 255)}, {"id"}, {}});

    // id: the top-up number answered in djid.
    t.push_back({"M_Money",
                 {tx("id", 20), tx("M_ID", 50), mo("M_M_Money"), mo("M_Yh_Money"), dtm("M_DataTime"),
                  tx("Settlement", 20), tx("M_M_bz", 100), tx("U_Name", 20), tx("Chain_ID", 20), mo("dqje")},
                 {},
                 {{"ix_M_Money_M_ID", {"M_ID"}}, {"ix_M_Money_id", {"id"}}, {"ix_M_Money_M_DataTime", {"M_DataTime"}},
                  {"ix_M_Money_Settlement", {"Settlement"}}}});

    t.push_back({"M_Integral",
                 {tx("M_ID", 50), dtm("Date_Time"), in("Integral"), tx("U_Name", 20), tx("Integral_bz", 100)},
                 {},
                 {{"ix_M_Integral_M_ID", {"M_ID"}}, {"ix_M_Integral_Date_Time", {"Date_Time"}}}});

    // One row. The gateway password is read back by the clients to log in, so it is kept as typed.
    t.push_back({"SMS_SYS",
                 {tx("SMS_Name", 50), tx("SMS_Pass", 50), in("net"), flag("Auto_dl"), flag("hysr"),
                  tx("hysr_nr", 255), flag("hyjf"), tx("hyjf_nr", 255), flag("hyxf"), tx("hyxf_nr", 255),
                  flag("khxf"), tx("khxf_nr", 255), flag("dhjf"), tx("dhjf_nr", 255), flag("khwx"),
                  tx("khwx_nr", 255)},
                 {},
                 {}});

    // ---- Repair --------------------------------------------------------------------------------

    // Stage texts '' and amounts 0 until their move writes them.
    t.push_back({"Wxjl",
                 {tx("Wxjl_ID", 50),        tx("Wxjl_Khmc", 100),     tx("Wxjl_Lxr", 50),       tx("Wxjl_Lxdh", 50),
                  tx("Wxjl_Lxdz", 100),     tx("Wxjl_Ch", 50),        tx("Wxjl_Ys", 50),        tx("Wxjl_Xsrq", 50),
                  in("Wxjl_Bxzt"),          tx("Wxjl_Spmc", 100),     tx("Wxjl_Pz", 100),       tx("Wxjl_Spbz", 200),
                  tx("Wxjl_djrq", 50),      in("Wxjl_Wxzt"),          tx("Wxjl_jbr", 50),       tx("Wxjl_Gzsm", 200),
                  tx("Wxjl_Wxbz", 200),     tx("U_Name", 50),         tx("Chain_ID", 20),       dtm("Wxjl_jrrq"),
                  in("Wxjl_Khwxzt"),        da("Wxjl_Fc_Fcrq"),       tx("Wxjl_Fc_Wxdmc"),      tx("Wxjl_Fc_Wxdlxr"),
                  tx("Wxjl_Fc_Wxdlxdh"),    tx("Wxjl_Fc_Wxdlxdz"),    tx("Wxjl_Fc_jbr"),        tx("Wxjl_Fc_bz", 255),
                  da("Wxjl_Fh_Fhrq"),       tx("Wxjl_Fh_jbr"),        mo("Wxjl_Fh_je"),         mo("Wxjl_Fh_cb"),
                  tx("Wxjl_Fh_wxcs", 255),  tx("Wxjl_Fh_ch", 50),     tx("Wxjl_Fh_bz", 255),    da("Wxjl_Gj_Gjrq"),
                  tx("Wxjl_Gj_Gjjbr"),      tx("Wxjl_Gj_bz", 255),    tx("Wxjl_Gj_Wxxm", 255),  mo("Wxjl_Gj_Cb"),
                  mo("Wxjl_Gj_Je"),         da("Wxjl_Pg_rq"),         tx("Wxjl_Pg_Yg", 50),     tx("Wxjl_Pg_bz", 255),
                  da("Wxjl_Wg_Wgrq"),       tx("Wxjl_Wg_Wgjbr"),      tx("Wxjl_Wg_bz", 255),    mo("Wxjl_Wg_cb"),
                  mo("Wxjl_Wg_je"),         da("Wxjl_Qj_Qjrq"),       tx("Wxjl_Qj_jbr"),        mo("Wxjl_Qj_je"),
                  tx("Wxjl_Qj_Fkfs", 50),   tx("Wxjl_Qj_bz", 255),    mo("Wxjl_Qj_Ygtc")},
                 {"Wxjl_ID"},
                 {{"ix_Wxjl_djrq", {"Wxjl_djrq"}}, {"ix_Wxjl_Ch", {"Wxjl_Ch"}}, {"ix_Wxjl_Khwxzt", {"Wxjl_Khwxzt"}},
                  {"ix_Wxjl_Qj_Fkfs", {"Wxjl_Qj_Fkfs"}}}});

    t.push_back({"Wxxmjl",
                 {tx("Wxjl_ID", 50), in("Wxjl_zt"), tx("Wxxmjl_ID", 50), tx("Wxxmjl_Mc", 200), mo("Wxxmjl_Cb"),
                  mo("Wxxmjl_Je"), tx("Wxxmjl_Bz", 255), fl("Wxjl_sl"), tx("Wxjl_Ckmc", 50), tx("Wxjl_Ch", 50)},
                 {},
                 {{"ix_Wxxmjl_Wxjl_ID", {"Wxjl_ID"}}}});

    t.push_back({"Wxxm",
                 {tx("Wxxm_ID", 50), tx("Wxxm_Mc", 50), tx("Wxxm_Mcjm", 50), mo("Wxxm_Cb"), mo("Wxxm_dj"),
                  tx("Wxxm_yg", 50), mo("Wxxm_tc"), tx("Wxxm_bz", 100), flag("Wxxm_zt")},
                 {"Wxxm_ID"},
                 {}});

    t.push_back({"Wxd",
                 {tx("Wxd_ID", 50), tx("Wxd_Mc", 50), tx("Wxd_Mcjm", 50), tx("Wxd_Lxr", 50), tx("Wxd_Lxdh", 50),
                  tx("Wxd_Lxdz", 50), tx("Wxd_bz", 255)},
                 {"Wxd_ID"},
                 {}});

    // ---- Logs ----------------------------------------------------------------------------------

    t.push_back({"UseLog",
                 {dtm("Date_Time"), tx("U_Name", 20), memo("Content")},
                 {},
                 {{"ix_UseLog_Date_Time", {"Date_Time"}}}});

    t.push_back({"SMS_Record",
                 {ident("id"), dtm("Date_Time"), memo("Tel"), memo("nr"), tx("M_Name", 50), tx("zt", 50),
                  tx("U_Name", 20), in("sl"), tx("bz", 50)},
                 {"id"},
                 {}});

    t.push_back({"Part_Money_mx",
                 {tx("p_id", 50), dtm("rq"), tx("u_name", 50), tx("bz", 255)},
                 {},
                 {{"ix_Part_Money_mx_p_id", {"p_id"}}}});

    t.push_back({"chbg",
                 {ident("id"), dtm("rq"), tx("P_ID", 50), tx("ch1", 50), tx("ch2", 50), tx("ys", 50), tx("pz", 50),
                  tx("u_name", 20), tx("bz", 255), memo("dj_bz")},
                 {"id"},
                 {}});

    t.push_back({"CB_Change",
                 {tx("p_id", 50), tx("W_Name", 50), tx("U_Name", 50), mo("y_cb"), mo("h_cb"), fl("sl"),
                  dtm("Date_Time")},
                 {},
                 {{"ix_CB_Change_Date_Time", {"Date_Time"}}}});

    // ---- The server's own tables ---------------------------------------------------------------

    // One row: the schema version of the account set.
    t.push_back({"Sys_Version", {in("Version")}, {}, {}});

    // Posting keys already posted: a posting sent again answers the first one's number.
    t.push_back({"Sys_PostKey", {tx("Client_Key", 64), tx("djid", 20), dtm("Gz_Time")}, {"Client_Key"}, {}});

    // One row per retired temporary document, order, held sale or transfer.
    t.push_back({"TempSheet_Retired",
                 {tx("id", 20), in("zt"), tx("Gz_ID", 20), dtm("Gz_Time")},
                 {},
                 {{"ix_TempSheet_Retired_id", {"id"}}}});

    // Document number counters per prefix and day.
    t.push_back({"Sys_DjNo", {tx("qz", 10), tx("rq", 8), in("xh")}, {"qz", "rq"}, {}});

    // One row: the number of cache holds (Caches::Hold) of the transaction that sees it; above 0
    // the cache triggers pause.
    t.push_back({"Sys_CacheHold", {in("Hold")}, {}, {}});

    return t;
}

QString lower(QStringView s) { return s.toString().toLower(); }

struct Lookup {
    QHash<QString, const TableDef*> tables;
    QHash<QString, const ColumnDef*> anyColumn; // absent: unknown or ambiguous
    std::deque<ColumnDef> merged;               // the entries anyColumn points to
};

const Lookup& lookup()
{
    static const Lookup l = [] {
        Lookup r;
        QHash<QString, ColumnDef> seen;
        QSet<QString> ambiguous;
        QStringList order;
        for (const TableDef& t : schemaTables()) {
            r.tables.insert(QString::fromLatin1(t.name).toLower(), &t);
            for (const ColumnDef& c : t.columns) {
                const QString key = QString::fromLatin1(c.name).toLower();
                auto it = seen.find(key);
                if (it == seen.end()) {
                    seen.insert(key, c); // the first table's spelling stands
                    order << key;
                } else if (packetType(*it) != packetType(c)) {
                    ambiguous.insert(key);
                } else if (c.size > it->size) {
                    it->size = c.size;
                }
            }
        }
        for (const QString& key : order) {
            if (ambiguous.contains(key))
                continue;
            r.merged.push_back(seen.value(key));
            r.anyColumn.insert(key, &r.merged.back());
        }
        return r;
    }();
    return l;
}

QString identityDecl(Engine e) { return dialectOf(e).identityDecl(); }

bool isKeyColumn(const TableDef& t, const ColumnDef& c)
{
    for (const char* k : t.primaryKey)
        if (QLatin1String(k).compare(QLatin1String(c.name), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

} // namespace

QString sqlString(const QString& s)
{
    QString r = s;
    r.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + r + QLatin1Char('\'');
}

// 1 the foundation's tables; 2 every table; 3 balance look-ups by settlement method;
// 4 open lots by goods and warehouse; 5 caches kept by triggers; 6 serial look-up over the lots alone;
// 7 the cost before a receipt on its row; 8 stock triggers that make no row for a movement naming
// no goods or warehouse; 9 cache triggers once per statement where the engine has them; 10 the
// open rows' index over the quantity rows alone; 11 no index by kind and remaining quantity; 12 the
// in-stock units' index with the kinds tested one by one, and no lots' index by serial number;
// 15 the rules the database holds itself (db/Rules.h), balances added exactly, and the report
// summaries (Summaries.h); 16 the summaries' movement triggers held for rows a posting sums itself
int schemaVersion() { return 16; }

const std::vector<TableDef>& schemaTables()
{
    static const std::vector<TableDef> tables = buildCatalogue();
    return tables;
}

const QStringList& serverOwnTables()
{
    static const QStringList t = QStringList{QStringLiteral("Sys_Version"), QStringLiteral("Sys_PostKey"), QStringLiteral("TempSheet_Retired"),
                                             QStringLiteral("Sys_DjNo"), QStringLiteral("Sys_CacheHold"), QStringLiteral("Czy_Login")} +
                                 Summaries::tables() + QStringList{Summaries::holdTable()};
    return t;
}

const QStringList& passwordColumns()
{
    static const QStringList c{QStringLiteral("users.u_pass"), QStringLiteral("member.m_pass")};
    return c;
}

QString usersRefusal() { return QStringLiteral("通用语句不能修改操作员表Users，密码请用修改密码功能修改。"); }
QString serverTableRefusal(const QString& table) { return QStringLiteral("不能修改服务器的系统表%1。").arg(table); }

std::vector<const char*> tablesOfVersion1()
{
    return {"Sys_Version", "Sys_Setup", "Company", "Users", "U_Ware", "UseLog",
            "WareBasic", "Chain", "StockChange", "PJ_CK", "Czy_Login"};
}

const TableDef* findTable(QStringView name) { return lookup().tables.value(lower(name), nullptr); }

const ColumnDef* findColumn(const TableDef& table, QStringView name)
{
    for (const ColumnDef& c : table.columns)
        if (QLatin1String(c.name).compare(name, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

const ColumnDef* findAnyColumn(QStringView name) { return lookup().anyColumn.value(lower(name), nullptr); }

tp::FieldType packetType(const ColumnDef& c)
{
    switch (c.type) {
    case ColType::Text: return tp::FieldType::String;
    case ColType::Memo: return tp::FieldType::Memo;
    case ColType::Integer:
    case ColType::Identity: return tp::FieldType::Integer;
    case ColType::Money: return tp::FieldType::Currency;
    case ColType::Float: return tp::FieldType::Float;
    case ColType::Flag: return tp::FieldType::Boolean;
    case ColType::Date: return tp::FieldType::Date;
    case ColType::DateTime: return tp::FieldType::DateTime;
    case ColType::Blob: return tp::FieldType::Blob;
    }
    return tp::FieldType::String;
}

int packetSize(const ColumnDef& c) { return c.type == ColType::Text ? c.size : 0; }

QString columnTypeSql(const ColumnDef& c, Engine e) { return dialectOf(e).columnType(c); }

QString columnDefaultSql(const ColumnDef& c)
{
    if (c.defaultSql)
        return qstrcmp(c.defaultSql, "NULL") == 0 ? QString() : QString::fromUtf8(c.defaultSql);
    switch (c.type) {
    case ColType::Text:
    case ColType::Memo:
    case ColType::Date:
    case ColType::DateTime: return QStringLiteral("''");
    case ColType::Integer:
    case ColType::Money:
    case ColType::Float:
    case ColType::Flag: return QStringLiteral("0");
    case ColType::Identity:
    case ColType::Blob: return QString();
    }
    return QString();
}

QStringList createIndexSql(const TableDef& t, Engine)
{
    QStringList out;
    for (const IndexDef& ix : t.indexes) {
        QStringList cols;
        for (const char* c : ix.columns)
            cols << QString::fromLatin1(c);
        QString s = QStringLiteral("CREATE %1INDEX IF NOT EXISTS %2 ON %3 (%4)")
                        .arg(ix.unique ? QStringLiteral("UNIQUE ") : QString(), QString::fromLatin1(ix.name),
                             QString::fromLatin1(t.name), cols.join(QStringLiteral(", ")));
        if (ix.where)
            s += QStringLiteral(" WHERE ") + QString::fromLatin1(ix.where);
        out << s;
    }
    return out;
}

QStringList createTableSql(const TableDef& t, Engine e)
{
    QStringList defs;
    bool identityKey = false;
    for (const ColumnDef& c : t.columns) {
        QString d = QString::fromLatin1(c.name) + QLatin1Char(' ');
        if (c.type == ColType::Identity) {
            d += identityDecl(e);
            identityKey = true;
        } else {
            d += columnTypeSql(c, e);
            if (isKeyColumn(t, c)) {
                d += QStringLiteral(" NOT NULL");
            } else {
                const QString def = columnDefaultSql(c);
                if (!def.isEmpty())
                    d += QStringLiteral(" DEFAULT ") + def;
            }
        }
        defs << d;
    }
    if (!identityKey && !t.primaryKey.empty()) {
        QStringList k;
        for (const char* c : t.primaryKey)
            k << QString::fromLatin1(c);
        defs << QStringLiteral("PRIMARY KEY (") + k.join(QStringLiteral(", ")) + QLatin1Char(')');
    }
    QStringList out;
    out << QStringLiteral("CREATE TABLE ") + QString::fromLatin1(t.name) + QStringLiteral(" (") +
               defs.join(QStringLiteral(", ")) + QLatin1Char(')');
    out << createIndexSql(t, e);
    return out;
}

QString addColumnSql(const TableDef& t, const ColumnDef& c, Engine e)
{
    QString d;
    if (c.type == ColType::Identity) {
        if (!dialectOf(e).canAddIdentity())
            return QString();
        d = identityDecl(e);
    } else {
        d = columnTypeSql(c, e);
        const QString def = columnDefaultSql(c);
        if (!def.isEmpty())
            d += QStringLiteral(" DEFAULT ") + def;
    }
    return QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3")
        .arg(QString::fromLatin1(t.name), QString::fromLatin1(c.name), d);
}

QStringList tenderSettlementSql()
{
    QStringList s;
    for (const char* name : {"支付宝", "微信", "扫呗", "其它2"}) {
        const QString n = sqlString(QString::fromUtf8(name));
        s << QStringLiteral("INSERT INTO Settlement (Settlement) SELECT %1 WHERE NOT EXISTS (SELECT 1 FROM Settlement WHERE Settlement = %1)").arg(n);
    }
    return s;
}

QStringList seedSql(Engine)
{
    // "insert … select … where not exists (…)" runs in both engines and adds only what is missing.
    auto onceIn = [](const QString& table, const QString& cols, const QString& values, const QString& cond) {
        return QStringLiteral("INSERT INTO %1 (%2) SELECT %3 WHERE NOT EXISTS (SELECT 1 FROM %1%4)")
            .arg(table, cols, values, cond.isEmpty() ? QString() : QStringLiteral(" WHERE ") + cond);
    };
    const QString cash = sqlString(QStringLiteral("现金"));
    QStringList s;
    s << onceIn(QStringLiteral("Sys_Version"), QStringLiteral("Version"), QString::number(schemaVersion()), {});
    // the one row the cache holds are counted on (Caches::Hold)
    s << onceIn(QStringLiteral("Sys_CacheHold"), QStringLiteral("Hold"), QStringLiteral("0"), {});
    // Flags off, checkout to the fen, card takings to cash, pick lists empty (column defaults).
    s << onceIn(QStringLiteral("Sys_Setup"), QStringLiteral("POSws, SPidws, xjyh"),
                QStringLiteral("2, 5, ") + cash, {});
    s << onceIn(QStringLiteral("Company"), QStringLiteral("C_Name"), QStringLiteral("''"), {});
    s << onceIn(QStringLiteral("Member_JF"), QStringLiteral("jf_zt, jf_Double_sl, rq3"),
                QStringLiteral("0, 2, '0000000'"), {});
    s << onceIn(QStringLiteral("SMS_SYS"), QStringLiteral("SMS_Name"), QStringLiteral("''"), {});
    s << onceIn(QStringLiteral("Chain"), QStringLiteral("Chain_ID, Chain_Name"),
                QStringLiteral("'01', ") + sqlString(QStringLiteral("总店")), QStringLiteral("Chain_ID = '01'"));
    s << onceIn(QStringLiteral("Settlement"), QStringLiteral("Settlement"), cash, {});
    s << tenderSettlementSql();
    const struct {
        const char* table;
        const char* caption;
    } roots[] = {{"Part_Class", "所有类型"}, {"Customer_Type", "所有客户"}, {"Provide_Type", "所有供货商"}};
    for (const auto& r : roots)
        s << onceIn(QString::fromLatin1(r.table), QStringLiteral("Father_Num, Child_Num, NoteName, Folder, FileType"),
                    QStringLiteral("'0', '00000001', ") + sqlString(QString::fromUtf8(r.caption)) +
                        QStringLiteral(", 0, 0"),
                    QStringLiteral("Child_Num = '00000001'"));
    return s;
}

} // namespace srv
