/*
 * Gives C++ callers typed functions for remote server methods, so argument count and types are
 * checked at compile time instead of on the server. Inputs go in as const references or plain
 * values; results come back through non-const references beside the int return. The state declared
 * here is a set of private command objects, empty until the matching method runs and then kept for
 * later calls. TP_POS_BUILD changes both the signatures and the size of the class, so source files
 * linked into one program must all be compiled with the same setting.
 */
#pragma once
// The server proxy: one typed operation per method of TServerMethods1, arguments in wire order.
// Each method's command is made on its first call and reused. The terminal's build (TP_POS_BUILD)
// leaves out the methods it does not have and declares four report queries without W_Name.
#include "TDSAdminClient.h"
#include <QDateTime>
#include <QString>
#include <memory>

// An object of this class can be neither copied nor moved: the unique_ptr members rule out
// copying, and the declared destructor stops the compiler from adding a move. Share it by pointer
// or reference. Since a method reuses its one command object, overlapping calls of the same method
// on the same instance would work on the same command and its arguments.
class TServerMethods1Client : public tp::TDSAdminClient {
public:
    // explicit keeps a bare connection pointer from turning silently into a proxy when it is
    // passed to a function that expects one. The class declares no connection field of its own, so
    // keeping hold of the pointer is left to the base class.
    explicit TServerMethods1Client(tp::DSConnection* ADBXConnection);
    // AInstanceOwner has no default value, so a call with the connection alone selects the other
    // constructor; a caller who cares about the flag has to pass it.
    TServerMethods1Client(tp::DSConnection* ADBXConnection, bool AInstanceOwner);
    // After the destructor body, the command members are released in reverse order of declaration,
    // and the base class part goes last. Whatever the base holds therefore still exists while the
    // commands are being freed.
    ~TServerMethods1Client() override;

    // Login, account sets and generic calls
    int Get_Account(QString& Result_Str, tp::OleVariant& v1);
    // Result_Str sits between inputs here, with U_Name, AppID and Client_Ver after it. As in the
    // other methods that have it, it is a non-const reference, so the caller must supply a QString
    // variable; a literal or temporary does not compile.
    int czydl(const QString& Client_Database, QString& Result_Str, const QString& U_Name, const QString& AppID, qint32 Client_Ver);
    // Result_Str comes fourth in this method, after U_Name and U_mm, whereas the neighbouring
    // calls place it second. All four leading arguments are strings, so a call copied from a
    // neighbour with the usual order can still compile and put values in the wrong places.
    int Yz_use(const QString& Client_Database, const QString& U_Name, const QString& U_mm, QString& Result_Str, tp::OleVariant& v0);
    // Takes nothing but the database name as input; v1 is filled by the call. Get_PosHy has the
    // identical parameter list, so only the method name separates the two.
    int Get_PosCzy(const QString& Client_Database, QString& Result_Str, tp::OleVariant& v1);
    int Get_PosHy(const QString& Client_Database, QString& Result_Str, tp::OleVariant& v1);
    int Yz_hymm(const QString& Client_Database, QString& Result_Str, const QString& M_ID, const QString& M_mm);
    // The one method here that returns its text directly instead of an int, and it takes neither a
    // database name nor a Result_Str. Code that treats the proxy's methods uniformly has to handle
    // it separately.
    QString EchoString(const QString& T_Str);
    // The query text goes in as SqlStr and the data comes back in V1, which needs an OleVariant
    // variable of the caller's. Use this form when rows are wanted; Exe_SQL takes the same text
    // but has no variant to return them in.
    int GetSearchData(const QString& Client_Database, QString& Result_Str, const QString& SqlStr, tp::OleVariant& V1);
    // Only the int and Result_Str come back, so a statement whose rows matter belongs in
    // GetSearchData.
    int Exe_SQL(const QString& Client_Database, QString& Result_Str, const QString& SqlStr);
    int InsertLog_Sys(const QString& Client_Database, QString& Result_Str, const QString& Content, const QString& U_Name);
#ifndef TP_POS_BUILD
    // Three strings in a row: the user, U_mm, then U_mm_New. The compiler can't notice if the last
    // two are swapped. The guard means that code shared with the terminal's build can't call this
    // method without a guard of its own.
    int Update_Pass(const QString& Client_Database, QString& Result_Str, const QString& U_Name, const QString& U_mm, const QString& U_mm_New);
#endif
    // The output zjsj comes before the inputs P_id, C_id and zt, so don't assume that results
    // trail the arguments. It is a reference to tp::Currency, and a double variable will not bind
    // to it; declare a Currency and convert afterwards.
    int Get_Zjsj(const QString& Client_Database, QString& Result_Str, tp::Currency& zjsj, const QString& P_id, const QString& C_id, qint32 zt);
    // One input variant and three outputs: dzl and xsdj as Currency, sptj as bool. The two
    // Currency references are interchangeable to the compiler, so check their order at the call:
    // dzl first, then xsdj.
    int Getxsje(const QString& Client_Database, QString& Result_Str, const tp::OleVariant& v1, tp::Currency& dzl, tp::Currency& xsdj, bool& sptj);
    int Update_Data(const QString& Client_Database, QString& Result_Str);
    // zt precedes the two date strings. rq1 and rq2 are plain text here, so the caller does the
    // formatting and a badly formed date is not caught at compile time.
    int Update_Initialization(const QString& Client_Database, QString& Result_Str, qint32 zt, const QString& rq1, const QString& rq2, const QString& U_Name);

    // Postings and temporary documents
    int Save_PfXs(const QString& Client_Database, QString& Result_Str, QString& djid, const tp::OleVariant& v1, const tp::OleVariant& v2);
    // The postings from Save_PfXs to Save_HyXs share this shape, apart from the extra variant of
    // Update_Xshh: djid is a non-const reference the call can rewrite, and the variants are
    // read-only inputs. Because the lists match, calling the wrong posting method with the right
    // data still compiles. Keep djid in a variable and read it again after the call, not from a
    // copy taken before.
    int Save_XsTh(const QString& Client_Database, QString& Result_Str, QString& djid, const tp::OleVariant& v1, const tp::OleVariant& v2);
    int Save_Xsdd(const QString& Client_Database, QString& Result_Str, QString& djid, const tp::OleVariant& v1, const tp::OleVariant& v2);
    // Differs from the other postings by a third input variant. A call with only v1 and v2 is
    // rejected at compile time, which makes this the one method of the group that can't be
    // confused with its neighbours.
    int Update_Xshh(const QString& Client_Database, QString& Result_Str, QString& djid, const tp::OleVariant& v1, const tp::OleVariant& v2, const tp::OleVariant& v3);
    int Update_Khjh(const QString& Client_Database, QString& Result_Str, QString& djid, const tp::OleVariant& v1, const tp::OleVariant& v2);
    int Update_Khhh(const QString& Client_Database, QString& Result_Str, QString& djid, const tp::OleVariant& v1, const tp::OleVariant& v2);
    int Save_JzXs(const QString& Client_Database, QString& Result_Str, QString& djid, const tp::OleVariant& v1, const tp::OleVariant& v2);
    int Save_cgjh(const QString& Client_Database, QString& Result_Str, QString& djid, const tp::OleVariant& v1, const tp::OleVariant& v2);
    int Save_cgth(const QString& Client_Database, QString& Result_Str, QString& djid, const tp::OleVariant& v1, const tp::OleVariant& v2);
    int Save_cgdd(const QString& Client_Database, QString& Result_Str, QString& djid, const tp::OleVariant& v1, const tp::OleVariant& v2);
    int Save_KcBs(const QString& Client_Database, QString& Result_Str, QString& djid, const tp::OleVariant& v1, const tp::OleVariant& v2);
    int Save_KcBy(const QString& Client_Database, QString& Result_Str, QString& djid, const tp::OleVariant& v1, const tp::OleVariant& v2);
    int Save_KcDb(const QString& Client_Database, QString& Result_Str, QString& djid, const tp::OleVariant& v1, const tp::OleVariant& v2);
    int Save_KcPd(const QString& Client_Database, QString& Result_Str, QString& djid, const tp::OleVariant& v1, const tp::OleVariant& v2);
    int Save_HyXs(const QString& Client_Database, QString& Result_Str, QString& djid, const tp::OleVariant& v1, const tp::OleVariant& v2);
    // No djid in this list, unlike the postings above: a temporary document's number can't come
    // back through a parameter of its own. Update_Kcpd_Temp has the same shape.
    int Save_Temp_Dj(const QString& Client_Database, QString& Result_Str, const tp::OleVariant& v1, const tp::OleVariant& v2);
    int Update_Kcpd_Temp(const QString& Client_Database, QString& Result_Str, const tp::OleVariant& v1, const tp::OleVariant& v2);
    // A single input variant describes the request. Update_Delete_Ckd, Update_Fjz_Rkd and
    // Update_Delete_Rkd have the same signature, so check the method name with care: Ckd against
    // Rkd, and Fjz against Delete, is all that tells the calls apart.
    int Update_Fjz_Ckd(const QString& Client_Database, QString& Result_Str, const tp::OleVariant& v1);
    int Update_Delete_Ckd(const QString& Client_Database, QString& Result_Str, const tp::OleVariant& v1);
    int Update_Fjz_Rkd(const QString& Client_Database, QString& Result_Str, const tp::OleVariant& v1);
    int Update_Delete_Rkd(const QString& Client_Database, QString& Result_Str, const tp::OleVariant& v1);
    // Both variants are inputs and nothing but the int and Result_Str comes back; the same goes
    // for Update_Ghszw and Update_GhsJb.
    int Update_Khzw(const QString& Client_Database, QString& Result_Str, const tp::OleVariant& v1, const tp::OleVariant& v2);
    // Deletes by a single id and also takes U_Name, which the master data deletes do not.
    // Delete_Fkd matches it argument for argument; id comes before U_Name in both.
    int Delete_Skd(const QString& Client_Database, QString& Result_Str, const QString& id, const QString& U_Name);
    int Update_Ghszw(const QString& Client_Database, QString& Result_Str, const tp::OleVariant& v1, const tp::OleVariant& v2);
    int Delete_Fkd(const QString& Client_Database, QString& Result_Str, const QString& id, const QString& U_Name);
    int Update_GhsJb(const QString& Client_Database, QString& Result_Str, const tp::OleVariant& v1, const tp::OleVariant& v2);

    // Master data
    int Get_AutoSpid(const QString& Client_Database, QString& Result_Str, QString& P_id);
    // The record travels as one variant followed by zt, a shape repeated by Update_Khxx,
    // Update_Ghsxx, Update_ygxx, Update_hyxx and Update_hylx. A variant hides what it contains, so
    // handing one kind of record to another kind's method compiles; the mismatch can only show up
    // at run time.
    int Update_Spxx(const QString& Client_Database, QString& Result_Str, const tp::OleVariant& spxx, qint32 zt);
#ifndef TP_POS_BUILD
    // Two variants with opposite directions: spxx is the const input, v1 is written by the call.
    // If both are non-const variables at the call site, swapping them compiles, so the order must
    // be checked by eye.
    int Update_Spxx_Pl(const QString& Client_Database, QString& Result_Str, const tp::OleVariant& spxx, tp::OleVariant& v1);
#endif
    // Takes one id as a string. This form exists in both builds, while the list form below is
    // guarded, so code shared with the terminal can only delete items one by one.
    int Delete_Spxx(const QString& Client_Database, QString& Result_Str, const QString& p_id);
#ifndef TP_POS_BUILD
    // The ids travel together in one variant, so a whole selection costs a single call instead of
    // one Delete_Spxx per item.
    int Delete_Spxx_Pl(const QString& Client_Database, QString& Result_Str, const tp::OleVariant& p_id_List);
#endif
    int jy_Spxx(const QString& Client_Database, QString& Result_Str, const QString& p_id);
    // lbid is a separate string in front of the variant. Update_Khxx_lb and Update_Ghsxx_lb repeat
    // the shape for the other two record kinds.
    int Update_Spxx_lb(const QString& Client_Database, QString& Result_Str, const QString& lbid, const tp::OleVariant& v0);
#ifndef TP_POS_BUILD
    // The old id comes first and the new one second. Update_Ware has its pair the other way round,
    // new name before old, so don't carry the order over from one call to the other.
    int Update_ChangeSpid(const QString& Client_Database, QString& Result_Str, const QString& Spid_Old, const QString& Spid_New, const QString& U_Name);
#endif
    // The output v1 stands before the input zt, as in Get_ygxx further down.
    int Get_dwxx(const QString& Client_Database, QString& Result_Str, tp::OleVariant& v1, qint32 zt);
    int Spxx_Qcjz(const QString& Client_Database, QString& Result_Str, const tp::OleVariant& v0, const tp::OleVariant& v1);
    // Both variants are inputs: v1 first, then v_hydj. Update_Pltj takes v1 alone, so dropping the
    // second variant means choosing the other method, not passing fewer arguments.
    int Update_cxsptj(const QString& Client_Database, QString& Result_Str, const tp::OleVariant& v1, const tp::OleVariant& v_hydj);
    int Update_Pltj(const QString& Client_Database, QString& Result_Str, const tp::OleVariant& v1);
    // v0 is the input and v1 the result. They differ only by const, so a caller with two non-const
    // variants can swap them without a compile error, overwriting the criteria and reading an
    // unfilled result.
    int Select_sptjmx(const QString& Client_Database, QString& Result_Str, const tp::OleVariant& v0, tp::OleVariant& v1);
    // v_dj and v_mx are read-only inputs here. The BluetoothPrint methods use the same two names
    // for outputs, so the direction has to be read from the const, not from the name.
    int Update_cxfa_m1s1(const QString& Client_Database, QString& Result_Str, const tp::OleVariant& v_dj, const tp::OleVariant& v_mx);
    int Delete_M1s1(const QString& Client_Database, QString& Result_Str, const QString& id);
    // Hands back an id through C_id, which must be a QString variable. Get_AutoSpid,
    // Get_AutoGhsid, Get_AutoYgid and Get_Autohyid work the same way. The later Update call takes
    // no id argument of its own, so a new id reaches it only if the caller puts it into the record
    // variant.
    int Get_AutoKhid(const QString& Client_Database, QString& Result_Str, QString& C_id);
    int Update_Khxx(const QString& Client_Database, QString& Result_Str, const tp::OleVariant& khxx, qint32 zt);
    int Delete_KHxx(const QString& Client_Database, QString& Result_Str, const QString& c_id);
#ifndef TP_POS_BUILD
    int Delete_Khxx_Pl(const QString& Client_Database, QString& Result_Str, const tp::OleVariant& C_id_List);
#endif
    int Update_Khxx_lb(const QString& Client_Database, QString& Result_Str, const QString& lbid, const tp::OleVariant& v0);
    // The output is named P_id, just as in Get_AutoSpid. The parameter name does not tell which
    // kind of id comes back; the method name does.
    int Get_AutoGhsid(const QString& Client_Database, QString& Result_Str, QString& P_id);
    int Update_Ghsxx(const QString& Client_Database, QString& Result_Str, const tp::OleVariant& ghsxx, qint32 zt);
    int Delete_Ghsxx(const QString& Client_Database, QString& Result_Str, const QString& p_id);
#ifndef TP_POS_BUILD
    // The parameter name C_id_List is shared with Delete_Khxx_Pl and Delete_Hyxx_Pl. It gives no
    // hint of which records are meant, and as all three accept a variant, the compiler won't
    // notice a list sent to the wrong one.
    int Delete_Ghsxx_Pl(const QString& Client_Database, QString& Result_Str, const tp::OleVariant& C_id_List);
#endif
    int Update_Ghsxx_lb(const QString& Client_Database, QString& Result_Str, const QString& lbid, const tp::OleVariant& v0);
    int Get_AutoYgid(const QString& Client_Database, QString& Result_Str, QString& YG_id);
    int Update_ygxx(const QString& Client_Database, QString& Result_Str, const tp::OleVariant& ygxx, qint32 zt);
    // Takes two input variants and no zt, so despite the similar name it can't be called with the
    // arguments of Update_ygxx.
    int Update_ygxx_tc(const QString& Client_Database, QString& Result_Str, const tp::OleVariant& v0, const tp::OleVariant& v1);
    // The new name goes first and the old one second, followed by zt. To rename A to B the call
    // passes B, then A; the reverse compiles just as well, since both are strings.
    int Update_Ware(const QString& Client_Database, QString& Result_Str, const QString& Ware_Name, const QString& Ware_Name_Old, qint32 zt);
    int Delete_Ware(const QString& Client_Database, QString& Result_Str, const QString& Ware_name);
    int Update_Chain(const QString& Client_Database, QString& Result_Str, const tp::OleVariant& v0);
    // Two variants are passed here, while Update_User_qx just below takes one. The differing count
    // makes the compiler catch a mix-up between these two.
    int Update_User(const QString& Client_Database, QString& Result_Str, const tp::OleVariant& v0, const tp::OleVariant& v1);
    int Delete_User(const QString& Client_Database, QString& Result_Str, const QString& u_name);
    int Update_User_qx(const QString& Client_Database, QString& Result_Str, const tp::OleVariant& v0);
    int Update_Settlement(const QString& Client_Database, QString& Result_Str, const tp::OleVariant& v0);
    // Six strings in a row before the variant, in the order name, address, postal code, fax,
    // telephone, net. Fax comes before telephone, which is easy to get wrong, and a swap of any
    // two goes unnoticed by the compiler.
    int Update_Company(const QString& Client_Database, QString& Result_Str, const QString& C_Name, const QString& C_Address, const QString& C_PostalCode, const QString& C_Fax, const QString& C_Tel, const QString& C_Net, const tp::OleVariant& v0);

    // Members, money, repair and stock cost
    int Get_Autohyid(const QString& Client_Database, QString& Result_Str, QString& hy_id);
    int Update_hyxx(const QString& Client_Database, QString& Result_Str, const tp::OleVariant& hyxx, qint32 zt);
    int Delete_hyxx(const QString& Client_Database, QString& Result_Str, const QString& hy_id);
#ifndef TP_POS_BUILD
    int Delete_Hyxx_Pl(const QString& Client_Database, QString& Result_Str, const tp::OleVariant& C_id_List);
#endif
    // zt accompanies the record as in Update_hyxx, and the signatures are the same. hyxx and hylx
    // differ by two letters, so look twice at which of the two is being called.
    int Update_hylx(const QString& Client_Database, QString& Result_Str, const tp::OleVariant& hylx, qint32 zt);
    int Delete_hylx(const QString& Client_Database, QString& Result_Str, const QString& lx_id);
    // Has the djid reference of the posting methods but just one input variant. Read djid after
    // the call, since the call can replace what was passed in.
    int hyxx_hycz(const QString& Client_Database, QString& Result_Str, QString& djid, const tp::OleVariant& v1);
    int Update_Hyjf_BD(const QString& Client_Database, QString& Result_Str, const tp::OleVariant& v1);
    // Two adjacent flags, jf and then je. Passing true, false sets jf alone; false, true sets je
    // alone. Named variables at the call site are easier to check than bare literals.
    int Delete_Hy_jf_je(const QString& Client_Database, QString& Result_Str, bool jf, bool je);
    // x_hykh comes before j_hykh, and both are strings, as are the u_name and bz that follow. A
    // wrong order therefore compiles and is sent as it stands.
    int Update_Hyhk(const QString& Client_Database, QString& Result_Str, const QString& x_hykh, const QString& j_hykh, const QString& u_name, const QString& bz);
#ifndef TP_POS_BUILD
    // v0 is the output here, although in most of the list that name marks an input. The text str
    // and the number wxSelect are the inputs.
    int Select_wxSelectUser(const QString& Client_Database, QString& Result_Str, const QString& str, qint32 wxSelect, tp::OleVariant& v0);
#endif
    int Update_Money_FyZc(const QString& Client_Database, QString& Result_Str, const tp::OleVariant& v1);
    // zt is a string in this method, not the qint32 found in the record updates. The name mc comes
    // first and o_mc fourth, with the numeric id at the end, so the two names are not next to each
    // other.
    int Update_Money_FyZc_Mc(const QString& Client_Database, QString& Result_Str, const QString& mc, const QString& zt, const QString& bz, const QString& o_mc, qint32 id);
    int Update_Money_XjYh(const QString& Client_Database, QString& Result_Str, const tp::OleVariant& v1);
    // Its signature equals that of Update_Money_XjYh, with only the suffix to tell them apart. The
    // two variants need not have the same layout, and the compiler can't check that.
    int Update_Money_XjYh_zz(const QString& Client_Database, QString& Result_Str, const tp::OleVariant& v1);
#ifndef TP_POS_BUILD
    int Update_Wxjldj(const QString& Client_Database, QString& Result_Str, const tp::OleVariant& v0);
    int Update_Wxxm(const QString& Client_Database, QString& Result_Str, const tp::OleVariant& v0);
    // djid can be rewritten by the call, as with the postings, so keep it in a variable. v_Spxx
    // comes before v_Dj, which is the opposite of the header-first order v_dj, v_mx used by
    // Update_cxfa_m1s1.
    int Update_WxPj(const QString& Client_Database, QString& Result_Str, QString& djid, const tp::OleVariant& v_Spxx, const tp::OleVariant& v_Dj);
    // Needs two strings, Wxjl_ID and then Client_Key, where most single deletes need one id. Both
    // are plain strings and can be swapped unnoticed.
    int Delete_WxPj(const QString& Client_Database, QString& Result_Str, const QString& Wxjl_ID, const QString& Client_Key);
#endif
    // Declared outside the guard above, so unlike the four methods before it this one can be
    // called from both builds.
    int Update_ChangeCB(const QString& Client_Database, QString& Result_Str, const tp::OleVariant& v1);

    // Methods no client calls
    int Get_Settlement(const QString& Client_Database, QString& Result_Str, tp::OleVariant& v1);
    // The lookups from here to Get_hylx have one common shape: the database name in, v1 out, no
    // filter. They are interchangeable to the compiler, and any narrowing of the data has to be
    // done by the caller afterwards.
    int Select_Mrghs(const QString& Client_Database, QString& Result_Str, tp::OleVariant& v1);
    int Select_Mrkh(const QString& Client_Database, QString& Result_Str, tp::OleVariant& v1);
    int Select_ckxx(const QString& Client_Database, QString& Result_Str, tp::OleVariant& v1);
    int Select_Czyxx(const QString& Client_Database, QString& Result_Str, tp::OleVariant& v1);
    int Get_Use(const QString& Client_Database, QString& Result_Str, tp::OleVariant& v1);
    int Get_Splx(const QString& Client_Database, QString& Result_Str, tp::OleVariant& v1);
    int Get_khlx(const QString& Client_Database, QString& Result_Str, tp::OleVariant& v1);
    int Get_hylx(const QString& Client_Database, QString& Result_Str, tp::OleVariant& v1);
    // Breaks the pattern of the lookups above: the result is the string ys, not a variant, so the
    // receiving variable must be a QString.
    int Select_Ysxx(const QString& Client_Database, QString& Result_Str, QString& ys);
    // The result v1 stands before its filters str, splx, jy and Update_Sl. jy and Update_Sl are a
    // bool and an integer side by side, and C++ converts silently between those types, so swapping
    // them compiles: passing 2, false arrives as jy true and Update_Sl 0.
    int Get_Spxx(const QString& Client_Database, QString& Result_Str, tp::OleVariant& v1, const QString& str, const QString& splx, bool jy, qint32 Update_Sl);
    int Get_Khxx(const QString& Client_Database, QString& Result_Str, tp::OleVariant& v1, const QString& str, const QString& splx, bool jy, qint32 Update_Sl);
    int Get_hyxx(const QString& Client_Database, QString& Result_Str, tp::OleVariant& v1, const QString& str, const QString& hylx, bool jy, qint32 Update_Sl);
    // A shorter list than Get_Spxx: no type filter and no Update_Sl, only str and jy after the
    // result.
    int Get_ghsxx(const QString& Client_Database, QString& Result_Str, tp::OleVariant& v1, const QString& str, bool jy);
    // Not to be confused with Get_ygxx on the next line. This one, without the underscore, filters
    // by str and jy; the other takes a single zt. The compiler tells them apart by argument count,
    // not by intent.
    int Getygxx(const QString& Client_Database, QString& Result_Str, tp::OleVariant& v1, const QString& str, bool jy);
    int Get_ygxx(const QString& Client_Database, QString& Result_Str, tp::OleVariant& v1, qint32 zt);
    // Replaces the splx and jy of Get_Spxx with ckmc and zt. zt and Update_Sl are both qint32 and
    // adjacent, so keep zt first.
    int Get_Spxx_XSorTH(const QString& Client_Database, QString& Result_Str, tp::OleVariant& v1, const QString& str, const QString& ckmc, qint32 zt, qint32 Update_Sl);
    // P_tm is a non-const reference while p_id is read-only, so P_tm must be a variable and may
    // come back changed. Copy it first if the original text is still needed.
    int Get_sptmcf(const QString& Client_Database, QString& Result_Str, QString& P_tm, const QString& p_id);
    // p_id can be written by the call here, unlike the ids in the four checks below, which are
    // const. A literal or an expression is accepted there but not here.
    int Get_spIDcf(const QString& Client_Database, QString& Result_Str, QString& p_id);
    // Besides the int, Result_Str is the only thing that comes back, because the id is read-only.
    // Get_GhsIDcf, Get_ygIDcf and Get_hyIDcf follow the same pattern.
    int Get_KhIDcf(const QString& Client_Database, QString& Result_Str, const QString& C_id);
    int Get_GhsIDcf(const QString& Client_Database, QString& Result_Str, const QString& P_id);
    int Get_ygIDcf(const QString& Client_Database, QString& Result_Str, const QString& yg_id);
    int Get_hyIDcf(const QString& Client_Database, QString& Result_Str, const QString& hy_id);
    // Despite the Get prefix there is no output apart from the int and Result_Str: C_ID is a const
    // input. Get_mrGhs is built the same way.
    int Get_mrKh(const QString& Client_Database, QString& Result_Str, const QString& C_ID);
    int Get_mrGhs(const QString& Client_Database, QString& Result_Str, const QString& P_ID);
    int Delete_cgdd(const QString& Client_Database, QString& Result_Str, const QString& id);
    int Delete_xsdd(const QString& Client_Database, QString& Result_Str, const QString& id);
    int jy_Khxx(const QString& Client_Database, QString& Result_Str, const QString& c_id);
    int Delete_ygxx(const QString& Client_Database, QString& Result_Str, const QString& yg_id);
    // Returns three separate typed values instead of a variant: xfjf, POSws and the flag POSws_zt.
    // The two integers come first and can be swapped at the call without an error.
    int Get_SetUp(const QString& Client_Database, QString& Result_Str, qint32& xfjf, qint32& POSws, bool& POSws_zt);
    // czje is passed by value and goes in; yhje is a reference and comes out. Both are Currency,
    // so reversing two variables compiles and would overwrite the input amount.
    int Get_Hyyhje(const QString& Client_Database, QString& Result_Str, tp::Currency czje, tp::Currency& yhje);
    // The report queries follow a common order: rq1, rq2, the text t_str, Chain_ID, then the
    // result v1 last. The dates are strings except where noted, so the caller formats them.
    int Select_BS(const QString& Client_Database, QString& Result_Str, const QString& rq1, const QString& rq2, const QString& t_str, const QString& Chain_ID, tp::OleVariant& v1);
    int Select_BY(const QString& Client_Database, QString& Result_Str, const QString& rq1, const QString& rq2, const QString& t_str, const QString& Chain_ID, tp::OleVariant& v1);
    // Has no t_str, so Chain_ID directly follows the dates. Select_cgdd and Select_XSdd are the
    // same. Leaving t_str in when copying a call from Select_BS gives one argument too many and
    // fails to compile.
    int Select_Kcpd(const QString& Client_Database, QString& Result_Str, const QString& rq1, const QString& rq2, const QString& Chain_ID, tp::OleVariant& v1);
    int Select_cgdd(const QString& Client_Database, QString& Result_Str, const QString& rq1, const QString& rq2, const QString& Chain_ID, tp::OleVariant& v1);
    int Select_XSdd(const QString& Client_Database, QString& Result_Str, const QString& rq1, const QString& rq2, const QString& Chain_ID, tp::OleVariant& v1);
    // Fetches by a single id, with no dates or Chain_ID; Select_XSdd_mx mirrors it.
    int Select_cgdd_mx(const QString& Client_Database, QString& Result_Str, const QString& id, tp::OleVariant& v1);
    int Select_XSdd_mx(const QString& Client_Database, QString& Result_Str, const QString& id, tp::OleVariant& v1);
#ifdef TP_POS_BUILD
    // Eight arguments in this form, against nine in the other build. Exactly one of the two is
    // ever compiled, so they are not overloads, and a call site used by both builds needs the same
    // #ifdef around it.
    int Select_jthcx(const QString& Client_Database, QString& Result_Str, const QString& rq1, const QString& rq2, const QString& t_str, const QString& Chain_ID, qint32 dj_zt, tp::OleVariant& v1);
#else
    // W_Name goes between Chain_ID and dj_zt, not at the end. Since arguments are in wire order,
    // moving it would send it in the wrong position.
    int Select_jthcx(const QString& Client_Database, QString& Result_Str, const QString& rq1, const QString& rq2, const QString& t_str, const QString& Chain_ID, const QString& W_Name, qint32 dj_zt, tp::OleVariant& v1);
#endif
#ifdef TP_POS_BUILD
    // Lacks Chain_ID as well as W_Name, which leaves seven arguments, with dj_zt directly after
    // t_str. It is not simply Select_jthcx under another name.
    int Select_jthcx_mx(const QString& Client_Database, QString& Result_Str, const QString& rq1, const QString& rq2, const QString& t_str, qint32 dj_zt, tp::OleVariant& v1);
#else
    // Eight arguments, with W_Name straight after t_str. There is no Chain_ID, yet a call that
    // passes one in that place still compiles, because both are strings.
    int Select_jthcx_mx(const QString& Client_Database, QString& Result_Str, const QString& rq1, const QString& rq2, const QString& t_str, const QString& W_Name, qint32 dj_zt, tp::OleVariant& v1);
#endif
#ifdef TP_POS_BUILD
    // Same layout as the terminal's Select_jthcx, with xszt in the place of dj_zt.
    int Select_xscx(const QString& Client_Database, QString& Result_Str, const QString& rq1, const QString& rq2, const QString& t_str, const QString& Chain_ID, qint32 xszt, tp::OleVariant& v1);
#else
    // W_Name again precedes the integer, here xszt. Chain_ID and W_Name are neighbouring strings,
    // so their order is up to the caller to get right.
    int Select_xscx(const QString& Client_Database, QString& Result_Str, const QString& rq1, const QString& rq2, const QString& t_str, const QString& Chain_ID, const QString& W_Name, qint32 xszt, tp::OleVariant& v1);
#endif
#ifdef TP_POS_BUILD
    // Keeps Chain_ID, in contrast to Select_jthcx_mx. Here the detail query takes the same eight
    // arguments as its summary, Select_xscx, and one set of criteria fits both.
    int Select_xscx_mx(const QString& Client_Database, QString& Result_Str, const QString& rq1, const QString& rq2, const QString& t_str, const QString& Chain_ID, qint32 xszt, tp::OleVariant& v1);
#else
    // Takes the same nine arguments as Select_xscx in this build, so the criteria of the summary
    // can be passed on unchanged.
    int Select_xscx_mx(const QString& Client_Database, QString& Result_Str, const QString& rq1, const QString& rq2, const QString& t_str, const QString& Chain_ID, const QString& W_Name, qint32 xszt, tp::OleVariant& v1);
#endif
    int Select_Ghszw(const QString& Client_Database, QString& Result_Str, const QString& rq1, const QString& rq2, const QString& t_str, const QString& Chain_ID, tp::OleVariant& v1);
    // No Chain_ID here, though Select_Ghszw has one and so does the matching Select_Khzw_mx. Code
    // that handles both account kinds alike must drop that argument for this call.
    int Select_Ghszw_mx(const QString& Client_Database, QString& Result_Str, const QString& rq1, const QString& rq2, const QString& t_str, tp::OleVariant& v1);
    int Select_Khzw(const QString& Client_Database, QString& Result_Str, const QString& rq1, const QString& rq2, const QString& t_str, const QString& Chain_ID, tp::OleVariant& v1);
    int Select_Khzw_mx(const QString& Client_Database, QString& Result_Str, const QString& rq1, const QString& rq2, const QString& t_str, const QString& Chain_ID, tp::OleVariant& v1);
    int Select_Hycz(const QString& Client_Database, QString& Result_Str, const QString& rq1, const QString& rq2, const QString& t_str, const QString& Chain_ID, tp::OleVariant& v1);
    int Select_Sphz(const QString& Client_Database, QString& Result_Str, const QString& rq1, const QString& rq2, const QString& t_str, const QString& Chain_ID, tp::OleVariant& v1);
    int Select_Splxhz(const QString& Client_Database, QString& Result_Str, const QString& rq1, const QString& rq2, const QString& t_str, const QString& Chain_ID, tp::OleVariant& v1);
    int Select_Ghshz(const QString& Client_Database, QString& Result_Str, const QString& rq1, const QString& rq2, const QString& t_str, const QString& Chain_ID, tp::OleVariant& v1);
    int Select_spxshz(const QString& Client_Database, QString& Result_Str, const QString& rq1, const QString& rq2, const QString& t_str, const QString& Chain_ID, tp::OleVariant& v1);
    int Select_Splxxshz(const QString& Client_Database, QString& Result_Str, const QString& rq1, const QString& rq2, const QString& t_str, const QString& Chain_ID, tp::OleVariant& v1);
    int Select_KhXshz(const QString& Client_Database, QString& Result_Str, const QString& rq1, const QString& rq2, const QString& t_str, const QString& Chain_ID, tp::OleVariant& v1);
    int Select_YgXshz(const QString& Client_Database, QString& Result_Str, const QString& rq1, const QString& rq2, const QString& t_str, const QString& Chain_ID, tp::OleVariant& v1);
    // rq1 and rq2 are QDateTime values here and in Select_Xsyb, not strings. A date already
    // formatted as text for the other reports must be turned into a QDateTime first, as QString
    // does not convert to it implicitly.
    int Select_Xsrb(const QString& Client_Database, QString& Result_Str, const QDateTime& rq1, const QDateTime& rq2, const QString& t_str, const QString& Chain_ID, tp::OleVariant& v1);
    int Select_Xsyb(const QString& Client_Database, QString& Result_Str, const QDateTime& rq1, const QDateTime& rq2, const QString& t_str, const QString& Chain_ID, tp::OleVariant& v1);
    // The integer zt comes before the text T_Str, so the usual order of text first does not apply.
    int Select_KcBj(const QString& Client_Database, QString& Result_Str, qint32 zt, const QString& T_Str, tp::OleVariant& v1);
    // Two filter strings of different meaning, ckmc and then splx, precede the result; nothing but
    // their position distinguishes them.
    int Select_KcCx_Hz(const QString& Client_Database, QString& Result_Str, const QString& ckmc, const QString& splx, tp::OleVariant& v1);
    // Narrowed by p_id and w_name, while Select_Thch and Select_bych take p_id only.
    int Select_kcch(const QString& Client_Database, QString& Result_Str, const QString& p_id, const QString& w_name, tp::OleVariant& v1);
    int Select_Thch(const QString& Client_Database, QString& Result_Str, const QString& p_id, tp::OleVariant& v1);
    int Select_bych(const QString& Client_Database, QString& Result_Str, const QString& p_id, tp::OleVariant& v1);
    // The input v2 stands before the output v1, contrary to what the numbering suggests. With two
    // non-const variants the reverse compiles and overwrites the criteria.
    int Select_KcDb(const QString& Client_Database, QString& Result_Str, const tp::OleVariant& v2, tp::OleVariant& v1);
    // Same pair as Select_KcDb, criteria v2 and then result v1, with Update_Sl behind the result.
    // Select_KcCx_CH has an identical signature.
    int Select_KcCx(const QString& Client_Database, QString& Result_Str, const tp::OleVariant& v2, tp::OleVariant& v1, qint32 Update_Sl);
    int Select_KcCx_CH(const QString& Client_Database, QString& Result_Str, const tp::OleVariant& v2, tp::OleVariant& v1, qint32 Update_Sl);
    // The Print methods have no Result_Str and no output variant, so the int is all the caller
    // gets back. A failure can't be explained with a server text the way it can in most other
    // calls.
    int Print_Cgdd(const QString& Client_Database, const QString& id);
    int Print_Cgjh(const QString& Client_Database, const QString& id);
    int Print_Cgth(const QString& Client_Database, const QString& id);
    int Print_Xsdd(const QString& Client_Database, const QString& id);
    int Print_Pfxs(const QString& Client_Database, const QString& id);
    int Print_Xsth(const QString& Client_Database, const QString& id);
    // Carries one more input than the other Print methods: zl, a Currency passed by value after
    // the id.
    int Print_Lsxs(const QString& Client_Database, const QString& id, tp::Currency zl);
    int Print_Hycz(const QString& Client_Database, const QString& id);
    int Print_Kcbs(const QString& Client_Database, const QString& id);
    int Print_Kcby(const QString& Client_Database, const QString& id);
    int Print_Kcdb(const QString& Client_Database, const QString& id);
    int Print_Kcpd(const QString& Client_Database, const QString& id);
    // Instead of only an int, as with Print_Cgdd, the document itself comes back: v_dj and v_mx
    // are filled by the call for the client to use. djid is the input but stands last, and it is
    // const here, unlike the djid of the postings.
    int BluetoothPrint_Cgdd(const QString& Client_Database, QString& Result_Str, tp::OleVariant& v_dj, tp::OleVariant& v_mx, const QString& djid);
    int BluetoothPrint_Cgjh(const QString& Client_Database, QString& Result_Str, tp::OleVariant& v_dj, tp::OleVariant& v_mx, const QString& djid);
    int BluetoothPrint_Cgth(const QString& Client_Database, QString& Result_Str, tp::OleVariant& v_dj, tp::OleVariant& v_mx, const QString& djid);
    int BluetoothPrint_Xsdd(const QString& Client_Database, QString& Result_Str, tp::OleVariant& v_dj, tp::OleVariant& v_mx, const QString& djid);
    int BluetoothPrint_Pfxs(const QString& Client_Database, QString& Result_Str, tp::OleVariant& v_dj, tp::OleVariant& v_mx, const QString& djid);
    int BluetoothPrint_Xsth(const QString& Client_Database, QString& Result_Str, tp::OleVariant& v_dj, tp::OleVariant& v_mx, const QString& djid);
    int BluetoothPrint_KcDB(const QString& Client_Database, QString& Result_Str, tp::OleVariant& v_dj, tp::OleVariant& v_mx, const QString& djid);
    // Returns a third variant, v_hy, between v_mx and djid. The three outputs have the same type,
    // so their order at the call is what keeps the contents apart.
    int BluetoothPrint_Hyxs(const QString& Client_Database, QString& Result_Str, tp::OleVariant& v_dj, tp::OleVariant& v_mx, tp::OleVariant& v_hy, const QString& djid);
    // Only v_dj comes back from this method and from the Kcbs, Kcby and Kcpd ones below; there is
    // no v_mx. Code written for the two-variant methods can't be reused for these without a
    // change.
    int BluetoothPrint_Hycz(const QString& Client_Database, QString& Result_Str, tp::OleVariant& v_dj, const QString& djid);
    int BluetoothPrint_Kcbs(const QString& Client_Database, QString& Result_Str, tp::OleVariant& v_dj, const QString& djid);
    int BluetoothPrint_Kcby(const QString& Client_Database, QString& Result_Str, tp::OleVariant& v_dj, const QString& djid);
    int BluetoothPrint_Kcpd(const QString& Client_Database, QString& Result_Str, tp::OleVariant& v_dj, const QString& djid);
#ifndef TP_POS_BUILD
    int Clear_Image(const QString& Client_Database, QString& Result_Str, const QString& p_id);
    // v1 is const here and carries the image in, after p_id. Read_Image has the same parameter
    // list except that v1 is non-const there, so the direction hangs on that one word.
    int Update_Image(const QString& Client_Database, QString& Result_Str, const QString& p_id, const tp::OleVariant& v1);
    // Fills v1 for the given p_id. Pass a variable that holds nothing still needed, because the
    // call can overwrite it.
    int Read_Image(const QString& Client_Database, QString& Result_Str, const QString& p_id, tp::OleVariant& v1);
#endif

private:
    // Each field is named after its method: F, the method's exact name, then Command, so
    // Get_Account uses FGet_AccountCommand and czydl uses FczydlCommand. An empty pointer means
    // that the method has not run yet on this instance. Keep the letter case when adding one, as
    // the names mix cases freely and C++ distinguishes them.
    std::unique_ptr<tp::ServerMethodCommand> FGet_AccountCommand;
    std::unique_ptr<tp::ServerMethodCommand> FczydlCommand;
    std::unique_ptr<tp::ServerMethodCommand> FYz_useCommand;
    std::unique_ptr<tp::ServerMethodCommand> FGet_PosCzyCommand;
    std::unique_ptr<tp::ServerMethodCommand> FGet_PosHyCommand;
    std::unique_ptr<tp::ServerMethodCommand> FYz_hymmCommand;
    std::unique_ptr<tp::ServerMethodCommand> FEchoStringCommand;
    std::unique_ptr<tp::ServerMethodCommand> FGetSearchDataCommand;
    std::unique_ptr<tp::ServerMethodCommand> FExe_SQLCommand;
    std::unique_ptr<tp::ServerMethodCommand> FInsertLog_SysCommand;
    std::unique_ptr<tp::ServerMethodCommand> FUpdate_PassCommand;
    std::unique_ptr<tp::ServerMethodCommand> FGet_ZjsjCommand;
    std::unique_ptr<tp::ServerMethodCommand> FGetxsjeCommand;
    std::unique_ptr<tp::ServerMethodCommand> FUpdate_DataCommand;
    std::unique_ptr<tp::ServerMethodCommand> FUpdate_InitializationCommand;
    std::unique_ptr<tp::ServerMethodCommand> FSave_PfXsCommand;
    std::unique_ptr<tp::ServerMethodCommand> FSave_XsThCommand;
    std::unique_ptr<tp::ServerMethodCommand> FSave_XsddCommand;
    std::unique_ptr<tp::ServerMethodCommand> FUpdate_XshhCommand;
    std::unique_ptr<tp::ServerMethodCommand> FUpdate_KhjhCommand;
    std::unique_ptr<tp::ServerMethodCommand> FUpdate_KhhhCommand;
    std::unique_ptr<tp::ServerMethodCommand> FSave_JzXsCommand;
    std::unique_ptr<tp::ServerMethodCommand> FSave_cgjhCommand;
    std::unique_ptr<tp::ServerMethodCommand> FSave_cgthCommand;
    std::unique_ptr<tp::ServerMethodCommand> FSave_cgddCommand;
    std::unique_ptr<tp::ServerMethodCommand> FSave_KcBsCommand;
    std::unique_ptr<tp::ServerMethodCommand> FSave_KcByCommand;
    std::unique_ptr<tp::ServerMethodCommand> FSave_KcDbCommand;
    std::unique_ptr<tp::ServerMethodCommand> FSave_KcPdCommand;
    std::unique_ptr<tp::ServerMethodCommand> FSave_HyXsCommand;
    std::unique_ptr<tp::ServerMethodCommand> FSave_Temp_DjCommand;
    std::unique_ptr<tp::ServerMethodCommand> FUpdate_Kcpd_TempCommand;
    std::unique_ptr<tp::ServerMethodCommand> FUpdate_Fjz_CkdCommand;
    std::unique_ptr<tp::ServerMethodCommand> FUpdate_Delete_CkdCommand;
    std::unique_ptr<tp::ServerMethodCommand> FUpdate_Fjz_RkdCommand;
    std::unique_ptr<tp::ServerMethodCommand> FUpdate_Delete_RkdCommand;
    std::unique_ptr<tp::ServerMethodCommand> FUpdate_KhzwCommand;
    std::unique_ptr<tp::ServerMethodCommand> FDelete_SkdCommand;
    std::unique_ptr<tp::ServerMethodCommand> FUpdate_GhszwCommand;
    std::unique_ptr<tp::ServerMethodCommand> FDelete_FkdCommand;
    std::unique_ptr<tp::ServerMethodCommand> FUpdate_GhsJbCommand;
    std::unique_ptr<tp::ServerMethodCommand> FGet_AutoSpidCommand;
    std::unique_ptr<tp::ServerMethodCommand> FUpdate_SpxxCommand;
#ifndef TP_POS_BUILD
    // Guarded like its method, so the terminal's build does not carry a pointer for a call it
    // can't make. When a guarded method is added, put its field under the same condition.
    std::unique_ptr<tp::ServerMethodCommand> FUpdate_Spxx_PlCommand;
#endif
    std::unique_ptr<tp::ServerMethodCommand> FDelete_SpxxCommand;
#ifndef TP_POS_BUILD
    std::unique_ptr<tp::ServerMethodCommand> FDelete_Spxx_PlCommand;
#endif
    std::unique_ptr<tp::ServerMethodCommand> Fjy_SpxxCommand;
    std::unique_ptr<tp::ServerMethodCommand> FUpdate_Spxx_lbCommand;
#ifndef TP_POS_BUILD
    std::unique_ptr<tp::ServerMethodCommand> FUpdate_ChangeSpidCommand;
#endif
    std::unique_ptr<tp::ServerMethodCommand> FGet_dwxxCommand;
    std::unique_ptr<tp::ServerMethodCommand> FSpxx_QcjzCommand;
    std::unique_ptr<tp::ServerMethodCommand> FUpdate_cxsptjCommand;
    std::unique_ptr<tp::ServerMethodCommand> FUpdate_PltjCommand;
    std::unique_ptr<tp::ServerMethodCommand> FSelect_sptjmxCommand;
    std::unique_ptr<tp::ServerMethodCommand> FUpdate_cxfa_m1s1Command;
    std::unique_ptr<tp::ServerMethodCommand> FDelete_M1s1Command;
    std::unique_ptr<tp::ServerMethodCommand> FGet_AutoKhidCommand;
    std::unique_ptr<tp::ServerMethodCommand> FUpdate_KhxxCommand;
    std::unique_ptr<tp::ServerMethodCommand> FDelete_KHxxCommand;
#ifndef TP_POS_BUILD
    std::unique_ptr<tp::ServerMethodCommand> FDelete_Khxx_PlCommand;
#endif
    std::unique_ptr<tp::ServerMethodCommand> FUpdate_Khxx_lbCommand;
    std::unique_ptr<tp::ServerMethodCommand> FGet_AutoGhsidCommand;
    std::unique_ptr<tp::ServerMethodCommand> FUpdate_GhsxxCommand;
    std::unique_ptr<tp::ServerMethodCommand> FDelete_GhsxxCommand;
#ifndef TP_POS_BUILD
    std::unique_ptr<tp::ServerMethodCommand> FDelete_Ghsxx_PlCommand;
#endif
    std::unique_ptr<tp::ServerMethodCommand> FUpdate_Ghsxx_lbCommand;
    std::unique_ptr<tp::ServerMethodCommand> FGet_AutoYgidCommand;
    std::unique_ptr<tp::ServerMethodCommand> FUpdate_ygxxCommand;
    std::unique_ptr<tp::ServerMethodCommand> FUpdate_ygxx_tcCommand;
    std::unique_ptr<tp::ServerMethodCommand> FUpdate_WareCommand;
    std::unique_ptr<tp::ServerMethodCommand> FDelete_WareCommand;
    std::unique_ptr<tp::ServerMethodCommand> FUpdate_ChainCommand;
    std::unique_ptr<tp::ServerMethodCommand> FUpdate_UserCommand;
    std::unique_ptr<tp::ServerMethodCommand> FDelete_UserCommand;
    std::unique_ptr<tp::ServerMethodCommand> FUpdate_User_qxCommand;
    std::unique_ptr<tp::ServerMethodCommand> FUpdate_SettlementCommand;
    std::unique_ptr<tp::ServerMethodCommand> FUpdate_CompanyCommand;
    std::unique_ptr<tp::ServerMethodCommand> FGet_AutohyidCommand;
    std::unique_ptr<tp::ServerMethodCommand> FUpdate_hyxxCommand;
    std::unique_ptr<tp::ServerMethodCommand> FDelete_hyxxCommand;
#ifndef TP_POS_BUILD
    std::unique_ptr<tp::ServerMethodCommand> FDelete_Hyxx_PlCommand;
#endif
    std::unique_ptr<tp::ServerMethodCommand> FUpdate_hylxCommand;
    std::unique_ptr<tp::ServerMethodCommand> FDelete_hylxCommand;
    std::unique_ptr<tp::ServerMethodCommand> Fhyxx_hyczCommand;
    std::unique_ptr<tp::ServerMethodCommand> FUpdate_Hyjf_BDCommand;
    std::unique_ptr<tp::ServerMethodCommand> FDelete_Hy_jf_jeCommand;
    std::unique_ptr<tp::ServerMethodCommand> FUpdate_HyhkCommand;
#ifndef TP_POS_BUILD
    std::unique_ptr<tp::ServerMethodCommand> FSelect_wxSelectUserCommand;
#endif
    std::unique_ptr<tp::ServerMethodCommand> FUpdate_Money_FyZcCommand;
    std::unique_ptr<tp::ServerMethodCommand> FUpdate_Money_FyZc_McCommand;
    std::unique_ptr<tp::ServerMethodCommand> FUpdate_Money_XjYhCommand;
    std::unique_ptr<tp::ServerMethodCommand> FUpdate_Money_XjYh_zzCommand;
#ifndef TP_POS_BUILD
    // The four commands of the repair methods share one guard here because their methods share one
    // above; a method moved out of that block needs its field moved too.
    std::unique_ptr<tp::ServerMethodCommand> FUpdate_WxjldjCommand;
    std::unique_ptr<tp::ServerMethodCommand> FUpdate_WxxmCommand;
    std::unique_ptr<tp::ServerMethodCommand> FUpdate_WxPjCommand;
    std::unique_ptr<tp::ServerMethodCommand> FDelete_WxPjCommand;
#endif
    std::unique_ptr<tp::ServerMethodCommand> FUpdate_ChangeCBCommand;
    std::unique_ptr<tp::ServerMethodCommand> FGet_SettlementCommand;
    std::unique_ptr<tp::ServerMethodCommand> FSelect_MrghsCommand;
    std::unique_ptr<tp::ServerMethodCommand> FSelect_MrkhCommand;
    std::unique_ptr<tp::ServerMethodCommand> FSelect_ckxxCommand;
    std::unique_ptr<tp::ServerMethodCommand> FSelect_CzyxxCommand;
    std::unique_ptr<tp::ServerMethodCommand> FGet_UseCommand;
    std::unique_ptr<tp::ServerMethodCommand> FGet_SplxCommand;
    std::unique_ptr<tp::ServerMethodCommand> FGet_khlxCommand;
    std::unique_ptr<tp::ServerMethodCommand> FGet_hylxCommand;
    std::unique_ptr<tp::ServerMethodCommand> FSelect_YsxxCommand;
    std::unique_ptr<tp::ServerMethodCommand> FGet_SpxxCommand;
    std::unique_ptr<tp::ServerMethodCommand> FGet_KhxxCommand;
    std::unique_ptr<tp::ServerMethodCommand> FGet_hyxxCommand;
    std::unique_ptr<tp::ServerMethodCommand> FGet_ghsxxCommand;
    std::unique_ptr<tp::ServerMethodCommand> FGetygxxCommand;
    std::unique_ptr<tp::ServerMethodCommand> FGet_ygxxCommand;
    std::unique_ptr<tp::ServerMethodCommand> FGet_Spxx_XSorTHCommand;
    std::unique_ptr<tp::ServerMethodCommand> FGet_sptmcfCommand;
    std::unique_ptr<tp::ServerMethodCommand> FGet_spIDcfCommand;
    std::unique_ptr<tp::ServerMethodCommand> FGet_KhIDcfCommand;
    std::unique_ptr<tp::ServerMethodCommand> FGet_GhsIDcfCommand;
    std::unique_ptr<tp::ServerMethodCommand> FGet_ygIDcfCommand;
    std::unique_ptr<tp::ServerMethodCommand> FGet_hyIDcfCommand;
    std::unique_ptr<tp::ServerMethodCommand> FGet_mrKhCommand;
    std::unique_ptr<tp::ServerMethodCommand> FGet_mrGhsCommand;
    std::unique_ptr<tp::ServerMethodCommand> FDelete_cgddCommand;
    std::unique_ptr<tp::ServerMethodCommand> FDelete_xsddCommand;
    std::unique_ptr<tp::ServerMethodCommand> Fjy_KhxxCommand;
    std::unique_ptr<tp::ServerMethodCommand> FDelete_ygxxCommand;
    std::unique_ptr<tp::ServerMethodCommand> FGet_SetUpCommand;
    std::unique_ptr<tp::ServerMethodCommand> FGet_HyyhjeCommand;
    std::unique_ptr<tp::ServerMethodCommand> FSelect_BSCommand;
    std::unique_ptr<tp::ServerMethodCommand> FSelect_BYCommand;
    std::unique_ptr<tp::ServerMethodCommand> FSelect_KcpdCommand;
    std::unique_ptr<tp::ServerMethodCommand> FSelect_cgddCommand;
    std::unique_ptr<tp::ServerMethodCommand> FSelect_XSddCommand;
    std::unique_ptr<tp::ServerMethodCommand> FSelect_cgdd_mxCommand;
    std::unique_ptr<tp::ServerMethodCommand> FSelect_XSdd_mxCommand;
    // This field and the next three need no guard: each build compiles exactly one form of the
    // method, and either form uses the same name for its command. The command's parameter list,
    // however, must match the signature of the build, with or without W_Name.
    std::unique_ptr<tp::ServerMethodCommand> FSelect_jthcxCommand;
    std::unique_ptr<tp::ServerMethodCommand> FSelect_jthcx_mxCommand;
    std::unique_ptr<tp::ServerMethodCommand> FSelect_xscxCommand;
    std::unique_ptr<tp::ServerMethodCommand> FSelect_xscx_mxCommand;
    std::unique_ptr<tp::ServerMethodCommand> FSelect_GhszwCommand;
    std::unique_ptr<tp::ServerMethodCommand> FSelect_Ghszw_mxCommand;
    std::unique_ptr<tp::ServerMethodCommand> FSelect_KhzwCommand;
    std::unique_ptr<tp::ServerMethodCommand> FSelect_Khzw_mxCommand;
    std::unique_ptr<tp::ServerMethodCommand> FSelect_HyczCommand;
    std::unique_ptr<tp::ServerMethodCommand> FSelect_SphzCommand;
    std::unique_ptr<tp::ServerMethodCommand> FSelect_SplxhzCommand;
    std::unique_ptr<tp::ServerMethodCommand> FSelect_GhshzCommand;
    std::unique_ptr<tp::ServerMethodCommand> FSelect_spxshzCommand;
    std::unique_ptr<tp::ServerMethodCommand> FSelect_SplxxshzCommand;
    std::unique_ptr<tp::ServerMethodCommand> FSelect_KhXshzCommand;
    std::unique_ptr<tp::ServerMethodCommand> FSelect_YgXshzCommand;
    std::unique_ptr<tp::ServerMethodCommand> FSelect_XsrbCommand;
    std::unique_ptr<tp::ServerMethodCommand> FSelect_XsybCommand;
    std::unique_ptr<tp::ServerMethodCommand> FSelect_KcBjCommand;
    std::unique_ptr<tp::ServerMethodCommand> FSelect_KcCx_HzCommand;
    std::unique_ptr<tp::ServerMethodCommand> FSelect_kcchCommand;
    std::unique_ptr<tp::ServerMethodCommand> FSelect_ThchCommand;
    std::unique_ptr<tp::ServerMethodCommand> FSelect_bychCommand;
    std::unique_ptr<tp::ServerMethodCommand> FSelect_KcDbCommand;
    std::unique_ptr<tp::ServerMethodCommand> FSelect_KcCxCommand;
    std::unique_ptr<tp::ServerMethodCommand> FSelect_KcCx_CHCommand;
    std::unique_ptr<tp::ServerMethodCommand> FPrint_CgddCommand;
    std::unique_ptr<tp::ServerMethodCommand> FPrint_CgjhCommand;
    std::unique_ptr<tp::ServerMethodCommand> FPrint_CgthCommand;
    std::unique_ptr<tp::ServerMethodCommand> FPrint_XsddCommand;
    std::unique_ptr<tp::ServerMethodCommand> FPrint_PfxsCommand;
    std::unique_ptr<tp::ServerMethodCommand> FPrint_XsthCommand;
    std::unique_ptr<tp::ServerMethodCommand> FPrint_LsxsCommand;
    std::unique_ptr<tp::ServerMethodCommand> FPrint_HyczCommand;
    std::unique_ptr<tp::ServerMethodCommand> FPrint_KcbsCommand;
    std::unique_ptr<tp::ServerMethodCommand> FPrint_KcbyCommand;
    std::unique_ptr<tp::ServerMethodCommand> FPrint_KcdbCommand;
    std::unique_ptr<tp::ServerMethodCommand> FPrint_KcpdCommand;
    std::unique_ptr<tp::ServerMethodCommand> FBluetoothPrint_CgddCommand;
    std::unique_ptr<tp::ServerMethodCommand> FBluetoothPrint_CgjhCommand;
    std::unique_ptr<tp::ServerMethodCommand> FBluetoothPrint_CgthCommand;
    std::unique_ptr<tp::ServerMethodCommand> FBluetoothPrint_XsddCommand;
    std::unique_ptr<tp::ServerMethodCommand> FBluetoothPrint_PfxsCommand;
    std::unique_ptr<tp::ServerMethodCommand> FBluetoothPrint_XsthCommand;
    std::unique_ptr<tp::ServerMethodCommand> FBluetoothPrint_KcDBCommand;
    std::unique_ptr<tp::ServerMethodCommand> FBluetoothPrint_HyxsCommand;
    std::unique_ptr<tp::ServerMethodCommand> FBluetoothPrint_HyczCommand;
    std::unique_ptr<tp::ServerMethodCommand> FBluetoothPrint_KcbsCommand;
    std::unique_ptr<tp::ServerMethodCommand> FBluetoothPrint_KcbyCommand;
    std::unique_ptr<tp::ServerMethodCommand> FBluetoothPrint_KcpdCommand;
#ifndef TP_POS_BUILD
    // Last in declaration order, so in the build that has them these three commands are the first
    // to be released when the proxy is destroyed.
    std::unique_ptr<tp::ServerMethodCommand> FClear_ImageCommand;
    std::unique_ptr<tp::ServerMethodCommand> FUpdate_ImageCommand;
    std::unique_ptr<tp::ServerMethodCommand> FRead_ImageCommand;
#endif
};
