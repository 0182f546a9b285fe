/*
 * Builds the list of callable methods with their arguments, once, and finds entries in it by name.
 * buildTable fills a Builder, whose M and O append one definition each under the family set at
 * that moment, and small helpers then adjust the entry just added for the terminal's build.
 * methodTable keeps the finished list for the life of the program, and nameIndex maps each name to
 * its position there. methodIndex and findMethod go through that map, so positions and names come
 * from the same list.
 */
#include "MethodTable.h"
#include <QHash>
#include <algorithm>

namespace tp {

// Counts over args, not posArgs. For Get_Account it is 2, Result_Str and v1; for a method made by
// M it is at least 1, since Result_Str is a var argument.
int MethodDef::varCount() const
{
    return int(std::count_if(args.begin(), args.end(), [](const ArgDef& a) { return a.var; }));
}

namespace {

// Argument makers: S string, I Integer, B Boolean, C Currency, D TDateTime, P OleVariant (a dataset
// packet or a byte array); the V forms are var arguments.
ArgDef S(const char* n) { return {n, ArgKind::String, false}; }
ArgDef VS(const char* n) { return {n, ArgKind::String, true}; }
ArgDef I(const char* n) { return {n, ArgKind::Integer, false}; }
ArgDef VI(const char* n) { return {n, ArgKind::Integer, true}; }
ArgDef B(const char* n) { return {n, ArgKind::Boolean, false}; }
ArgDef VB(const char* n) { return {n, ArgKind::Boolean, true}; }
ArgDef C(const char* n) { return {n, ArgKind::Currency, false}; }
ArgDef VC(const char* n) { return {n, ArgKind::Currency, true}; }
ArgDef D(const char* n) { return {n, ArgKind::DateTime, false}; }
ArgDef P(const char* n) { return {n, ArgKind::OleVariant, false}; }
ArgDef VP(const char* n) { return {n, ArgKind::OleVariant, true}; }

// Collects the definitions in call order. The reference M and O return points into table and is
// good only until the next entry is added, because the vector may move its elements as it grows;
// use it in the same statement.
class Builder {
public:
    std::vector<MethodDef> table;
    MethodFamily family = MethodFamily::Session;

    // The usual signature: Client_Database, var Result_Str, then the further arguments.
    MethodDef& M(const char* name, std::vector<ArgDef> more)
    {
        // The two common arguments go in front, so more lists just what follows them: an empty
        // list, as for Update_Data, gives two arguments, and the three of czydl give five.
        std::vector<ArgDef> all{S("Client_Database"), VS("Result_Str")};
        all.insert(all.end(), more.begin(), more.end());
        return O(name, std::move(all));
    }
    // A signature of its own: every argument listed.
    MethodDef& O(const char* name, std::vector<ArgDef> all)
    {
        MethodDef d;
        d.name = name;
        d.args = std::move(all);
        // Taken from the builder's current state, so a method's family depends on which assignment
        // to b.family stands above its line.
        d.family = family;
        table.push_back(std::move(d));
        return table.back();
    }
};

// Not in the terminal's build of the proxy.
void noPos(MethodDef& d) { d.inPos = false; }

// The terminal's build declares these report queries without the warehouse argument.
void posWithoutWName(MethodDef& d)
{
    // Copies the other arguments in their order and leaves args whole: Select_jthcx_mx has eight
    // in args and seven in posArgs. The view compares the characters, not the addresses, and case
    // counts, so an argument spelled "w_name" would be kept.
    for (const ArgDef& a : d.args)
        if (QByteArrayView(a.name) != "W_Name") d.posArgs.push_back(a);
}

// Runs once, from the initializer of the static in methodTable, so it must not call methodTable or
// nameIndex itself. The order of the lines is the order of the positions methodIndex returns; a
// line put in between moves all later ones.
std::vector<MethodDef> buildTable()
{
    Builder b;

    b.family = MethodFamily::Session;
    // Made by O because it takes no Client_Database: M would put one in front.
    b.O("Get_Account", {VS("Result_Str"), VP("v1")});
    b.M("czydl", {S("U_Name"), S("AppID"), I("Client_Ver")});
    // Result_Str stands fourth here, behind the inputs, which M cannot express.
    b.O("Yz_use", {S("Client_Database"), S("U_Name"), S("U_mm"), VS("Result_Str"), VP("v0")});
    // The one entry that sets a result kind, through the reference O returns. It has no var
    // argument, so its varCount is 0.
    b.O("EchoString", {S("T_Str")}).result = ResultKind::String;
    b.M("GetSearchData", {S("SqlStr"), VP("V1")});
    b.M("Exe_SQL", {S("SqlStr")});
    b.M("InsertLog_Sys", {S("Content"), S("U_Name")});
    // the logged-in operator's own password, the old one verified; kept as its hash
    noPos(b.M("Update_Pass", {S("U_Name"), S("U_mm"), S("U_mm_New")}));
    // the operators with their password hashes, for a terminal's local copy (off-line login)
    b.M("Get_Zjsj", {VC("zjsj"), S("P_id"), S("C_id"), I("zt")});
    // One packet goes in and three values come back in var arguments of two kinds; with Result_Str
    // the varCount is 4.
    b.M("Getxsje", {P("v1"), VC("dzl"), VC("xsdj"), VB("sptj")});
    b.M("Update_Data", {});
    b.M("Update_Initialization", {I("zt"), S("rq1"), S("rq2"), S("U_Name")});
    b.M("Get_PosCzy", {VP("v1")});
    // the members' password hashes for a terminal's local copy (off-line member check), and a
    // member's password checked on-line
    b.M("Get_PosHy", {VP("v1")});
    b.M("Yz_hymm", {S("M_ID"), S("M_mm")});

    // From here to the next assignment each entry is a posting; a line moved across such an
    // assignment changes its family.
    b.family = MethodFamily::Postings;
    // djid is a var argument standing before the packets, so it travels in both directions; var
    // arguments need not come last.
    b.M("Save_PfXs", {VS("djid"), P("v1"), P("v2")});
    b.M("Save_XsTh", {VS("djid"), P("v1"), P("v2")});
    b.M("Save_Xsdd", {VS("djid"), P("v1"), P("v2")});
    // Takes three packets where the neighbouring entries take two.
    b.M("Update_Xshh", {VS("djid"), P("v1"), P("v2"), P("v3")});
    b.M("Update_Khjh", {VS("djid"), P("v1"), P("v2")});
    b.M("Update_Khhh", {VS("djid"), P("v1"), P("v2")});
    b.M("Save_JzXs", {VS("djid"), P("v1"), P("v2")});
    b.M("Save_cgjh", {VS("djid"), P("v1"), P("v2")});
    b.M("Save_cgth", {VS("djid"), P("v1"), P("v2")});
    b.M("Save_cgdd", {VS("djid"), P("v1"), P("v2")});
    b.M("Save_KcBs", {VS("djid"), P("v1"), P("v2")});
    b.M("Save_KcBy", {VS("djid"), P("v1"), P("v2")});
    b.M("Save_KcDb", {VS("djid"), P("v1"), P("v2")});
    b.M("Save_KcPd", {VS("djid"), P("v1"), P("v2")});
    b.M("Save_HyXs", {VS("djid"), P("v1"), P("v2")});
    // No djid from here on: these entries report back through Result_Str alone.
    b.M("Save_Temp_Dj", {P("v1"), P("v2")});
    b.M("Update_Kcpd_Temp", {P("v1"), P("v2")});
    b.M("Update_Fjz_Ckd", {P("v1")});
    b.M("Update_Delete_Ckd", {P("v1")});
    b.M("Update_Fjz_Rkd", {P("v1")});
    b.M("Update_Delete_Rkd", {P("v1")});
    b.M("Update_Khzw", {P("v1"), P("v2")});
    b.M("Delete_Skd", {S("id"), S("U_Name")});
    b.M("Update_Ghszw", {P("v1"), P("v2")});
    b.M("Delete_Fkd", {S("id"), S("U_Name")});
    b.M("Update_GhsJb", {P("v1"), P("v2")});

    b.family = MethodFamily::MasterData;
    // The id comes back in the var argument, so varCount is 2; Get_AutoKhid, Get_AutoGhsid and
    // Get_AutoYgid have the same shape.
    b.M("Get_AutoSpid", {VS("P_id")});
    b.M("Update_Spxx", {P("spxx"), I("zt")});
    // the goods import: many new goods in one call, v1 the answer of each row
    noPos(b.M("Update_Spxx_Pl", {P("spxx"), VP("v1")}));
    b.M("Delete_Spxx", {S("p_id")});
    noPos(b.M("Delete_Spxx_Pl", {P("p_id_List")}));
    b.M("jy_Spxx", {S("p_id")});
    b.M("Update_Spxx_lb", {S("lbid"), P("v0")});
    noPos(b.M("Update_ChangeSpid", {S("Spid_Old"), S("Spid_New"), S("U_Name")}));
    b.M("Get_dwxx", {VP("v1"), I("zt")});
    b.M("Spxx_Qcjz", {P("v0"), P("v1")});
    b.M("Update_cxsptj", {P("v1"), P("v_hydj")});
    b.M("Update_Pltj", {P("v1")});
    // v0 goes in and v1 comes back: the P and VP forms tell the direction, the names do not.
    b.M("Select_sptjmx", {P("v0"), VP("v1")});
    b.M("Update_cxfa_m1s1", {P("v_dj"), P("v_mx")});
    b.M("Delete_M1s1", {S("id")});
    b.M("Get_AutoKhid", {VS("C_id")});
    b.M("Update_Khxx", {P("khxx"), I("zt")});
    b.M("Delete_KHxx", {S("c_id")});
    noPos(b.M("Delete_Khxx_Pl", {P("C_id_List")}));
    b.M("Update_Khxx_lb", {S("lbid"), P("v0")});
    b.M("Get_AutoGhsid", {VS("P_id")});
    b.M("Update_Ghsxx", {P("ghsxx"), I("zt")});
    b.M("Delete_Ghsxx", {S("p_id")});
    noPos(b.M("Delete_Ghsxx_Pl", {P("C_id_List")}));
    b.M("Update_Ghsxx_lb", {S("lbid"), P("v0")});
    b.M("Get_AutoYgid", {VS("YG_id")});
    b.M("Update_ygxx", {P("ygxx"), I("zt")});
    b.M("Update_ygxx_tc", {P("v0"), P("v1")});
    b.M("Update_Ware", {S("Ware_Name"), S("Ware_Name_Old"), I("zt")});
    b.M("Delete_Ware", {S("Ware_name")});
    b.M("Update_Chain", {P("v0")});
    b.M("Update_User", {P("v0"), P("v1")});
    b.M("Delete_User", {S("u_name")});
    b.M("Update_User_qx", {P("v0")});
    b.M("Update_Settlement", {P("v0")});
    // Six strings and a packet, nine arguments with the two that M adds. The strings share one
    // kind, so two of them swapped would still match by kind.
    b.M("Update_Company", {S("C_Name"), S("C_Address"), S("C_PostalCode"), S("C_Fax"), S("C_Tel"), S("C_Net"), P("v0")});

    b.family = MethodFamily::MembersMoneyRepair;
    b.M("Get_Autohyid", {VS("hy_id")});
    b.M("Update_hyxx", {P("hyxx"), I("zt")});
    b.M("Delete_hyxx", {S("hy_id")});
    noPos(b.M("Delete_Hyxx_Pl", {P("C_id_List")}));
    b.M("Update_hylx", {P("hylx"), I("zt")});
    b.M("Delete_hylx", {S("lx_id")});
    b.M("hyxx_hycz", {VS("djid"), P("v1")});
    b.M("Update_Hyjf_BD", {P("v1")});
    // Two Booleans side by side: only their order tells them apart.
    b.M("Delete_Hy_jf_je", {B("jf"), B("je")});
    b.M("Update_Hyhk", {S("x_hykh"), S("j_hykh"), S("u_name"), S("bz")});
    noPos(b.M("Select_wxSelectUser", {S("str"), I("wxSelect"), VP("v0")}));
    b.M("Update_Money_FyZc", {P("v1")});
    b.M("Update_Money_FyZc_Mc", {S("mc"), S("zt"), S("bz"), S("o_mc"), I("id")});
    b.M("Update_Money_XjYh", {P("v1")});
    b.M("Update_Money_XjYh_zz", {P("v1")});
    noPos(b.M("Update_Wxjldj", {P("v0")}));
    noPos(b.M("Update_Wxxm", {P("v0")}));
    noPos(b.M("Update_WxPj", {VS("djid"), P("v_Spxx"), P("v_Dj")}));
    // the undo carries the posting key as the postings do: a resend after a lost answer is answered 0
    noPos(b.M("Delete_WxPj", {S("Wxjl_ID"), S("Client_Key")}));
    b.M("Update_ChangeCB", {P("v1")});

    b.family = MethodFamily::Uncalled;
    // lists, searches and checks
    b.M("Get_Settlement", {VP("v1")});
    b.M("Select_Mrghs", {VP("v1")});
    b.M("Select_Mrkh", {VP("v1")});
    b.M("Select_ckxx", {VP("v1")});
    b.M("Select_Czyxx", {VP("v1")});
    b.M("Get_Use", {VP("v1")});
    b.M("Get_Splx", {VP("v1")});
    b.M("Get_khlx", {VP("v1")});
    b.M("Get_hylx", {VP("v1")});
    // Answers with a string in ys, unlike the entries above it, which answer with a packet.
    b.M("Select_Ysxx", {VS("ys")});
    // The answer packet v1 stands before the criteria here, while the date queries further down
    // have it last.
    b.M("Get_Spxx", {VP("v1"), S("str"), S("splx"), B("jy"), I("Update_Sl")});
    b.M("Get_Khxx", {VP("v1"), S("str"), S("splx"), B("jy"), I("Update_Sl")});
    b.M("Get_hyxx", {VP("v1"), S("str"), S("hylx"), B("jy"), I("Update_Sl")});
    b.M("Get_ghsxx", {VP("v1"), S("str"), B("jy")});
    b.M("Getygxx", {VP("v1"), S("str"), B("jy")});
    b.M("Get_ygxx", {VP("v1"), I("zt")});
    b.M("Get_Spxx_XSorTH", {VP("v1"), S("str"), S("ckmc"), I("zt"), I("Update_Sl")});
    b.M("Get_sptmcf", {VS("P_tm"), S("p_id")});
    // p_id is a var argument here, but the similar checks below take their id by value.
    b.M("Get_spIDcf", {VS("p_id")});
    b.M("Get_KhIDcf", {S("C_id")});
    b.M("Get_GhsIDcf", {S("P_id")});
    b.M("Get_ygIDcf", {S("yg_id")});
    b.M("Get_hyIDcf", {S("hy_id")});
    b.M("Get_mrKh", {S("C_ID")});
    b.M("Get_mrGhs", {S("P_ID")});
    b.M("Delete_cgdd", {S("id")});
    b.M("Delete_xsdd", {S("id")});
    b.M("jy_Khxx", {S("c_id")});
    b.M("Delete_ygxx", {S("yg_id")});
    // Three settings come back in separate var arguments, two Integers and a Boolean, instead of a
    // packet.
    b.M("Get_SetUp", {VI("xfjf"), VI("POSws"), VB("POSws_zt")});
    b.M("Get_Hyyhje", {C("czje"), VC("yhje")});
    // queries: rows come back in the last argument
    b.M("Select_BS", {S("rq1"), S("rq2"), S("t_str"), S("Chain_ID"), VP("v1")});
    b.M("Select_BY", {S("rq1"), S("rq2"), S("t_str"), S("Chain_ID"), VP("v1")});
    b.M("Select_Kcpd", {S("rq1"), S("rq2"), S("Chain_ID"), VP("v1")});
    b.M("Select_cgdd", {S("rq1"), S("rq2"), S("Chain_ID"), VP("v1")});
    b.M("Select_XSdd", {S("rq1"), S("rq2"), S("Chain_ID"), VP("v1")});
    b.M("Select_cgdd_mx", {S("id"), VP("v1")});
    b.M("Select_XSdd_mx", {S("id"), VP("v1")});
    // For these four queries args keeps W_Name and posArgs lacks it. W_Name is not a var argument,
    // so both lists hold the same number of var arguments.
    posWithoutWName(b.M("Select_jthcx", {S("rq1"), S("rq2"), S("t_str"), S("Chain_ID"), S("W_Name"), I("dj_zt"), VP("v1")}));
    posWithoutWName(b.M("Select_jthcx_mx", {S("rq1"), S("rq2"), S("t_str"), S("W_Name"), I("dj_zt"), VP("v1")}));
    posWithoutWName(b.M("Select_xscx", {S("rq1"), S("rq2"), S("t_str"), S("Chain_ID"), S("W_Name"), I("xszt"), VP("v1")}));
    posWithoutWName(b.M("Select_xscx_mx", {S("rq1"), S("rq2"), S("t_str"), S("Chain_ID"), S("W_Name"), I("xszt"), VP("v1")}));
    b.M("Select_Ghszw", {S("rq1"), S("rq2"), S("t_str"), S("Chain_ID"), VP("v1")});
    b.M("Select_Ghszw_mx", {S("rq1"), S("rq2"), S("t_str"), VP("v1")});
    b.M("Select_Khzw", {S("rq1"), S("rq2"), S("t_str"), S("Chain_ID"), VP("v1")});
    b.M("Select_Khzw_mx", {S("rq1"), S("rq2"), S("t_str"), S("Chain_ID"), VP("v1")});
    b.M("Select_Hycz", {S("rq1"), S("rq2"), S("t_str"), S("Chain_ID"), VP("v1")});
    b.M("Select_Sphz", {S("rq1"), S("rq2"), S("t_str"), S("Chain_ID"), VP("v1")});
    b.M("Select_Splxhz", {S("rq1"), S("rq2"), S("t_str"), S("Chain_ID"), VP("v1")});
    b.M("Select_Ghshz", {S("rq1"), S("rq2"), S("t_str"), S("Chain_ID"), VP("v1")});
    b.M("Select_spxshz", {S("rq1"), S("rq2"), S("t_str"), S("Chain_ID"), VP("v1")});
    b.M("Select_Splxxshz", {S("rq1"), S("rq2"), S("t_str"), S("Chain_ID"), VP("v1")});
    b.M("Select_KhXshz", {S("rq1"), S("rq2"), S("t_str"), S("Chain_ID"), VP("v1")});
    b.M("Select_YgXshz", {S("rq1"), S("rq2"), S("t_str"), S("Chain_ID"), VP("v1")});
    // This entry and the next take rq1 and rq2 as DateTime, where the other date queries take
    // strings.
    b.M("Select_Xsrb", {D("rq1"), D("rq2"), S("t_str"), S("Chain_ID"), VP("v1")});
    b.M("Select_Xsyb", {D("rq1"), D("rq2"), S("t_str"), S("Chain_ID"), VP("v1")});
    b.M("Select_KcBj", {I("zt"), S("T_Str"), VP("v1")});
    b.M("Select_KcCx_Hz", {S("ckmc"), S("splx"), VP("v1")});
    b.M("Select_kcch", {S("p_id"), S("w_name"), VP("v1")});
    b.M("Select_Thch", {S("p_id"), VP("v1")});
    b.M("Select_bych", {S("p_id"), VP("v1")});
    // queries with a criteria packet
    b.M("Select_KcDb", {P("v2"), VP("v1")});
    // Here v1 is not the last argument: Update_Sl follows it.
    b.M("Select_KcCx", {P("v2"), VP("v1"), I("Update_Sl")});
    b.M("Select_KcCx_CH", {P("v2"), VP("v1"), I("Update_Sl")});
    // server-side print requests: no message argument
    b.O("Print_Cgdd", {S("Client_Database"), S("id")});
    b.O("Print_Cgjh", {S("Client_Database"), S("id")});
    b.O("Print_Cgth", {S("Client_Database"), S("id")});
    b.O("Print_Xsdd", {S("Client_Database"), S("id")});
    b.O("Print_Pfxs", {S("Client_Database"), S("id")});
    b.O("Print_Xsth", {S("Client_Database"), S("id")});
    // The one print request with a further argument, a Currency by value.
    b.O("Print_Lsxs", {S("Client_Database"), S("id"), C("zl")});
    b.O("Print_Hycz", {S("Client_Database"), S("id")});
    b.O("Print_Kcbs", {S("Client_Database"), S("id")});
    b.O("Print_Kcby", {S("Client_Database"), S("id")});
    b.O("Print_Kcdb", {S("Client_Database"), S("id")});
    b.O("Print_Kcpd", {S("Client_Database"), S("id")});
    // document data for a mobile printer
    b.M("BluetoothPrint_Cgdd", {VP("v_dj"), VP("v_mx"), S("djid")});
    b.M("BluetoothPrint_Cgjh", {VP("v_dj"), VP("v_mx"), S("djid")});
    b.M("BluetoothPrint_Cgth", {VP("v_dj"), VP("v_mx"), S("djid")});
    b.M("BluetoothPrint_Xsdd", {VP("v_dj"), VP("v_mx"), S("djid")});
    b.M("BluetoothPrint_Pfxs", {VP("v_dj"), VP("v_mx"), S("djid")});
    b.M("BluetoothPrint_Xsth", {VP("v_dj"), VP("v_mx"), S("djid")});
    b.M("BluetoothPrint_KcDB", {VP("v_dj"), VP("v_mx"), S("djid")});
    b.M("BluetoothPrint_Hyxs", {VP("v_dj"), VP("v_mx"), VP("v_hy"), S("djid")});
    b.M("BluetoothPrint_Hycz", {VP("v_dj"), S("djid")});
    b.M("BluetoothPrint_Kcbs", {VP("v_dj"), S("djid")});
    b.M("BluetoothPrint_Kcby", {VP("v_dj"), S("djid")});
    b.M("BluetoothPrint_Kcpd", {VP("v_dj"), S("djid")});
    // goods pictures
    noPos(b.M("Clear_Image", {S("p_id")}));
    noPos(b.M("Update_Image", {S("p_id"), P("v1")}));
    noPos(b.M("Read_Image", {S("p_id"), VP("v1")}));

    // A member of a local is not moved on return by itself; without std::move the whole table
    // would be copied.
    return std::move(b.table);
}

// Built at the first look-up, which builds the table first if need be. Names must be unique:
// insert replaces an earlier entry, so of two equal names only the later could be found.
const QHash<QString, int>& nameIndex()
{
    static const QHash<QString, int> index = [] {
        QHash<QString, int> h;
        const auto& t = methodTable();
        for (int i = 0; i < int(t.size()); ++i) h.insert(QString::fromLatin1(t[size_t(i)].name), i);
        return h;
    }();
    return index;
}

} // namespace

// A static inside the function is built at first use, so the table can be used even while other
// static objects are being initialized. It does not change afterwards, which keeps references and
// positions valid.
const std::vector<MethodDef>& methodTable()
{
    static const std::vector<MethodDef> table = buildTable();
    return table;
}

// Takes a name with or without kClassPrefix, which is removed at most once. Case counts: "jy_spxx"
// does not find "jy_Spxx". The result is a position in methodTable(), 0 for Get_Account, or -1 for
// an unknown name.
int methodIndex(QStringView name)
{
    const QLatin1String prefix(kClassPrefix);
    if (name.startsWith(prefix)) name = name.mid(prefix.size());
    const auto& idx = nameIndex();
    auto it = idx.constFind(name.toString());
    return it == idx.constEnd() ? -1 : it.value();
}

// The pointer leads into the static table, so the caller does not own it and must not delete it;
// nullptr means the name is unknown.
const MethodDef* findMethod(QStringView name)
{
    const int i = methodIndex(name);
    return i < 0 ? nullptr : &methodTable()[size_t(i)];
}

} // namespace tp
