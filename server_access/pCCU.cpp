/*
 * Turns each method of TServerMethods1Client into one remote call. A method lists its arguments in
 * signature order, marks each as In (sent) or Var (a caller's variable that can take an answer
 * back), and hands the list to invoke with a command member and the server method's name. The
 * status from invoke is returned unchanged; U_Public::ServerCall takes 0 as success. Nothing here
 * locks, tests the connection or catches an exception: the ServerCall pattern around these methods
 * holds ServerLock, runs Test_Net and then calls the current proxy.
 */
#include "pCCU.h"

using tp::In;
using tp::Var;

// Passes the connection to the base and adds no state of its own. A proxy made on Con1 cannot
// outlive it, because Con1 lives until the program ends. After a reconnect a new proxy is
// constructed on the same component instead of this one being repaired.
TServerMethods1Client::TServerMethods1Client(tp::DSConnection* ADBXConnection) : tp::TDSAdminClient(ADBXConnection) {}
// Same as the one-argument form, but the caller chooses the base's AInstanceOwner flag instead of
// leaving it to the base. The flag is forwarded untouched and no method below consults it.
TServerMethods1Client::TServerMethods1Client(tp::DSConnection* ADBXConnection, bool AInstanceOwner)
    : tp::TDSAdminClient(ADBXConnection, AInstanceOwner)
{
}

// The default body destroys the command members first and the base after them. A reconnect does
// not come through here: U_Public abandons the previous proxy and keeps it alive until the program
// ends, so a pointer still held to it does not dangle.
TServerMethods1Client::~TServerMethods1Client() = default;

// Login, account sets and generic calls
int TServerMethods1Client::Get_Account(QString& Result_Str, tp::OleVariant& v1)
{ return invoke(FGet_AccountCommand, "Get_Account", {Var(Result_Str), Var(v1)}); }
// Shows the layout that most methods below follow: the account set first, Result_Str second as
// Var, then the method's own values. Client_Ver is the one number here; U_Name and AppID are
// neighbouring texts, so exchanging them compiles and is not noticed before the server answers.
int TServerMethods1Client::czydl(const QString& Client_Database, QString& Result_Str, const QString& U_Name, const QString& AppID, qint32 Client_Ver)
{ return invoke(FczydlCommand, "czydl", {In(Client_Database), Var(Result_Str), In(U_Name), In(AppID), In(Client_Ver)}); }
// Result_Str comes fourth here, after the three input texts, not second as in czydl. A call form
// that puts the account set and the message text in the first two places does not fit this
// signature. Since all four are QString, an argument list in the usual order still compiles when
// its values are variables, and the message would then land in the wrong one.
int TServerMethods1Client::Yz_use(const QString& Client_Database, const QString& U_Name, const QString& U_mm, QString& Result_Str, tp::OleVariant& v0)
{ return invoke(FYz_useCommand, "Yz_use", {In(Client_Database), In(U_Name), In(U_mm), Var(Result_Str), Var(v0)}); }
// The answer comes back in v1, which must be a named variable: a temporary does not bind to the
// non-const reference. The method stands outside the TP_POS_BUILD blocks, so both builds have it.
int TServerMethods1Client::Get_PosCzy(const QString& Client_Database, QString& Result_Str, tp::OleVariant& v1)
{ return invoke(FGet_PosCzyCommand, "Get_PosCzy", {In(Client_Database), Var(Result_Str), Var(v1)}); }
int TServerMethods1Client::Get_PosHy(const QString& Client_Database, QString& Result_Str, tp::OleVariant& v1)
{ return invoke(FGet_PosHyCommand, "Get_PosHy", {In(Client_Database), Var(Result_Str), Var(v1)}); }
// Sends two texts and gets no data back, so the outcome is only the status and Result_Str. Keep
// M_ID before M_mm; the compiler cannot tell them apart.
int TServerMethods1Client::Yz_hymm(const QString& Client_Database, QString& Result_Str, const QString& M_ID, const QString& M_mm)
{ return invoke(FYz_hymmCommand, "Yz_hymm", {In(Client_Database), Var(Result_Str), In(M_ID), In(M_mm)}); }
// The one method that returns text instead of a status, hence invokeString in place of invoke. It
// has no account set and no Result_Str, so it can run before Client_Database is chosen. Test_Net
// uses it as its probe: when the probe fails, Test_Net reconnects once and makes a new proxy, so
// the probe must stay free of effects that matter when it is repeated before call after call.
QString TServerMethods1Client::EchoString(const QString& T_Str)
{ return invokeString(FEchoStringCommand, "EchoString", {In(T_Str)}); }
// Sends a complete SQL text and receives the rows in V1. No values travel beside the text, so
// typed text must already be quoted by the caller: QuotedStr turns O'Neil into 'O''Neil', and
// LikeStr needs LikeEscape after it. Select_SQL replaces its dataset's data with V1 only when the
// status is 0.
int TServerMethods1Client::GetSearchData(const QString& Client_Database, QString& Result_Str, const QString& SqlStr, tp::OleVariant& V1)
{ return invoke(FGetSearchDataCommand, "GetSearchData", {In(Client_Database), Var(Result_Str), In(SqlStr), Var(V1)}); }
// Like GetSearchData without the answer variant: a statement reports only its status and
// Result_Str. In the back office, forms come here through Exec_SQL, which takes a declared
// statement of the catalogue and its values, so that a form does not put SQL text together itself.
int TServerMethods1Client::Exe_SQL(const QString& Client_Database, QString& Result_Str, const QString& SqlStr)
{ return invoke(FExe_SQLCommand, "Exe_SQL", {In(Client_Database), Var(Result_Str), In(SqlStr)}); }
// Content goes before U_Name, while many other methods also end with the user's name. Both are
// plain texts, so a swapped pair is sent without complaint.
int TServerMethods1Client::InsertLog_Sys(const QString& Client_Database, QString& Result_Str, const QString& Content, const QString& U_Name)
{ return invoke(FInsertLog_SysCommand, "InsertLog_Sys", {In(Client_Database), Var(Result_Str), In(Content), In(U_Name)}); }
#ifndef TP_POS_BUILD
// Sends the present U_mm before U_mm_New; the three texts after Result_Str have the same type, so
// only their order tells them apart. The terminal build leaves the method out, and the same
// condition must hold around its declaration and its command member.
int TServerMethods1Client::Update_Pass(const QString& Client_Database, QString& Result_Str, const QString& U_Name, const QString& U_mm, const QString& U_mm_New)
{ return invoke(FUpdate_PassCommand, "Update_Pass", {In(Client_Database), Var(Result_Str), In(U_Name), In(U_mm), In(U_mm_New)}); }
#endif
// The result zjsj stands third, in front of the inputs P_id, C_id and zt. The list keeps that
// order because it follows the signature, not a rule of inputs first and answers last.
int TServerMethods1Client::Get_Zjsj(const QString& Client_Database, QString& Result_Str, tp::Currency& zjsj, const QString& P_id, const QString& C_id, qint32 zt)
{ return invoke(FGet_ZjsjCommand, "Get_Zjsj", {In(Client_Database), Var(Result_Str), Var(zjsj), In(P_id), In(C_id), In(zt)}); }
// One call with three separate answers: two amounts and a bool, each marked Var. v1 is the sole
// input besides the account set. If one of the three were marked In, the call would still compile,
// but the caller's variable would keep its old value.
int TServerMethods1Client::Getxsje(const QString& Client_Database, QString& Result_Str, const tp::OleVariant& v1, tp::Currency& dzl, tp::Currency& xsdj, bool& sptj)
{ return invoke(FGetxsjeCommand, "Getxsje", {In(Client_Database), Var(Result_Str), In(v1), Var(dzl), Var(xsdj), Var(sptj)}); }
// The smallest of the usual layout: nothing but the account set goes out, and nothing but the
// status and message returns.
int TServerMethods1Client::Update_Data(const QString& Client_Database, QString& Result_Str)
{ return invoke(FUpdate_DataCommand, "Update_Data", {In(Client_Database), Var(Result_Str)}); }
// rq1 and rq2 are texts here, and this layer passes them on without parsing or checking their
// form. The caller settles the format; compare Select_Xsrb, which sends QDateTime values.
int TServerMethods1Client::Update_Initialization(const QString& Client_Database, QString& Result_Str, qint32 zt, const QString& rq1, const QString& rq2, const QString& U_Name)
{ return invoke(FUpdate_InitializationCommand, "Update_Initialization", {In(Client_Database), Var(Result_Str), In(zt), In(rq1), In(rq2), In(U_Name)}); }

// Postings and temporary documents
int TServerMethods1Client::Save_PfXs(const QString& Client_Database, QString& Result_Str, QString& djid, const tp::OleVariant& v1, const tp::OleVariant& v2)
{ return invoke(FSave_PfXsCommand, "Save_PfXs", {In(Client_Database), Var(Result_Str), Var(djid), In(v1), In(v2)}); }
// Same shape as Save_PfXs, whose sample call in U_Public_Net.h passes the lines as v1 and the head
// as v2. Both variants have one type, so an exchanged pair compiles. djid is Var, so the caller's
// text may differ after the call; keep a copy if the old value is still needed.
int TServerMethods1Client::Save_XsTh(const QString& Client_Database, QString& Result_Str, QString& djid, const tp::OleVariant& v1, const tp::OleVariant& v2)
{ return invoke(FSave_XsThCommand, "Save_XsTh", {In(Client_Database), Var(Result_Str), Var(djid), In(v1), In(v2)}); }
// As djid is a non-const reference, a literal or a temporary text is rejected by the compiler. A
// caller with nothing to send still needs an empty QString variable to receive into.
int TServerMethods1Client::Save_Xsdd(const QString& Client_Database, QString& Result_Str, QString& djid, const tp::OleVariant& v1, const tp::OleVariant& v2)
{ return invoke(FSave_XsddCommand, "Save_Xsdd", {In(Client_Database), Var(Result_Str), Var(djid), In(v1), In(v2)}); }
// Takes a third input variant after the usual pair. Its member pointer therefore has a type of its
// own and cannot be exchanged by accident with the two-variant postings around it.
int TServerMethods1Client::Update_Xshh(const QString& Client_Database, QString& Result_Str, QString& djid, const tp::OleVariant& v1, const tp::OleVariant& v2, const tp::OleVariant& v3)
{ return invoke(FUpdate_XshhCommand, "Update_Xshh", {In(Client_Database), Var(Result_Str), Var(djid), In(v1), In(v2), In(v3)}); }
// When a method is copied to make a new one, three things must change together: the method's name,
// the command member and the quoted name. The compiler does not check the quoted name against the
// method, so a forgotten one builds and calls the other server method.
int TServerMethods1Client::Update_Khjh(const QString& Client_Database, QString& Result_Str, QString& djid, const tp::OleVariant& v1, const tp::OleVariant& v2)
{ return invoke(FUpdate_KhjhCommand, "Update_Khjh", {In(Client_Database), Var(Result_Str), Var(djid), In(v1), In(v2)}); }
int TServerMethods1Client::Update_Khhh(const QString& Client_Database, QString& Result_Str, QString& djid, const tp::OleVariant& v1, const tp::OleVariant& v2)
{ return invoke(FUpdate_KhhhCommand, "Update_Khhh", {In(Client_Database), Var(Result_Str), Var(djid), In(v1), In(v2)}); }
// Retrying after an exception needs care: invoke may have failed after the request went out, and
// this layer cannot tell whether the server had already acted. The caller has to settle that
// before it sends the same data again.
int TServerMethods1Client::Save_JzXs(const QString& Client_Database, QString& Result_Str, QString& djid, const tp::OleVariant& v1, const tp::OleVariant& v2)
{ return invoke(FSave_JzXsCommand, "Save_JzXs", {In(Client_Database), Var(Result_Str), Var(djid), In(v1), In(v2)}); }
// This method has the same signature as the other two-variant postings with a djid. A call site
// that names the wrong one passes the type check, so the method name at the call is what decides
// which kind of document is posted.
int TServerMethods1Client::Save_cgjh(const QString& Client_Database, QString& Result_Str, QString& djid, const tp::OleVariant& v1, const tp::OleVariant& v2)
{ return invoke(FSave_cgjhCommand, "Save_cgjh", {In(Client_Database), Var(Result_Str), Var(djid), In(v1), In(v2)}); }
int TServerMethods1Client::Save_cgth(const QString& Client_Database, QString& Result_Str, QString& djid, const tp::OleVariant& v1, const tp::OleVariant& v2)
{ return invoke(FSave_cgthCommand, "Save_cgth", {In(Client_Database), Var(Result_Str), Var(djid), In(v1), In(v2)}); }
int TServerMethods1Client::Save_cgdd(const QString& Client_Database, QString& Result_Str, QString& djid, const tp::OleVariant& v1, const tp::OleVariant& v2)
{ return invoke(FSave_cgddCommand, "Save_cgdd", {In(Client_Database), Var(Result_Str), Var(djid), In(v1), In(v2)}); }
// Differs from Save_KcBy by a single letter and has identical parameters. Check the whole name at
// a call site, because the compiler accepts either.
int TServerMethods1Client::Save_KcBs(const QString& Client_Database, QString& Result_Str, QString& djid, const tp::OleVariant& v1, const tp::OleVariant& v2)
{ return invoke(FSave_KcBsCommand, "Save_KcBs", {In(Client_Database), Var(Result_Str), Var(djid), In(v1), In(v2)}); }
int TServerMethods1Client::Save_KcBy(const QString& Client_Database, QString& Result_Str, QString& djid, const tp::OleVariant& v1, const tp::OleVariant& v2)
{ return invoke(FSave_KcByCommand, "Save_KcBy", {In(Client_Database), Var(Result_Str), Var(djid), In(v1), In(v2)}); }
int TServerMethods1Client::Save_KcDb(const QString& Client_Database, QString& Result_Str, QString& djid, const tp::OleVariant& v1, const tp::OleVariant& v2)
{ return invoke(FSave_KcDbCommand, "Save_KcDb", {In(Client_Database), Var(Result_Str), Var(djid), In(v1), In(v2)}); }
// The variants are const inputs: the posting hands back only the status, Result_Str and djid. A
// caller that wants to show figures the server has changed must fetch them with another call.
int TServerMethods1Client::Save_KcPd(const QString& Client_Database, QString& Result_Str, QString& djid, const tp::OleVariant& v1, const tp::OleVariant& v2)
{ return invoke(FSave_KcPdCommand, "Save_KcPd", {In(Client_Database), Var(Result_Str), Var(djid), In(v1), In(v2)}); }
int TServerMethods1Client::Save_HyXs(const QString& Client_Database, QString& Result_Str, QString& djid, const tp::OleVariant& v1, const tp::OleVariant& v2)
{ return invoke(FSave_HyXsCommand, "Save_HyXs", {In(Client_Database), Var(Result_Str), Var(djid), In(v1), In(v2)}); }
// Has no djid, unlike the Save_ methods above it. A call site changed from one of those to this
// one must drop the argument, and no document number comes back.
int TServerMethods1Client::Save_Temp_Dj(const QString& Client_Database, QString& Result_Str, const tp::OleVariant& v1, const tp::OleVariant& v2)
{ return invoke(FSave_Temp_DjCommand, "Save_Temp_Dj", {In(Client_Database), Var(Result_Str), In(v1), In(v2)}); }
// Same four arguments as Save_Temp_Dj, but another server method and another command member. The
// two variants are passed through unopened, so their layout is an agreement between the caller and
// the server alone.
int TServerMethods1Client::Update_Kcpd_Temp(const QString& Client_Database, QString& Result_Str, const tp::OleVariant& v1, const tp::OleVariant& v2)
{ return invoke(FUpdate_Kcpd_TempCommand, "Update_Kcpd_Temp", {In(Client_Database), Var(Result_Str), In(v1), In(v2)}); }
// The four calls from here to Update_Delete_Rkd share one signature and take one variant. Ckd and
// Rkd differ by one letter, and so do two pairs of these names, so a wrong choice shows only in
// what the server does.
int TServerMethods1Client::Update_Fjz_Ckd(const QString& Client_Database, QString& Result_Str, const tp::OleVariant& v1)
{ return invoke(FUpdate_Fjz_CkdCommand, "Update_Fjz_Ckd", {In(Client_Database), Var(Result_Str), In(v1)}); }
int TServerMethods1Client::Update_Delete_Ckd(const QString& Client_Database, QString& Result_Str, const tp::OleVariant& v1)
{ return invoke(FUpdate_Delete_CkdCommand, "Update_Delete_Ckd", {In(Client_Database), Var(Result_Str), In(v1)}); }
// The Rkd counterpart of Update_Fjz_Ckd, with the same argument list. The packed contents of v1
// are not examined here, so a variant built for the other method would be sent as it is.
int TServerMethods1Client::Update_Fjz_Rkd(const QString& Client_Database, QString& Result_Str, const tp::OleVariant& v1)
{ return invoke(FUpdate_Fjz_RkdCommand, "Update_Fjz_Rkd", {In(Client_Database), Var(Result_Str), In(v1)}); }
int TServerMethods1Client::Update_Delete_Rkd(const QString& Client_Database, QString& Result_Str, const tp::OleVariant& v1)
{ return invoke(FUpdate_Delete_RkdCommand, "Update_Delete_Rkd", {In(Client_Database), Var(Result_Str), In(v1)}); }
// Sends two variants without a djid. Its undo-like neighbour Delete_Skd works from an id text
// instead, so the caller must have the id from elsewhere: this call does not return one.
int TServerMethods1Client::Update_Khzw(const QString& Client_Database, QString& Result_Str, const tp::OleVariant& v1, const tp::OleVariant& v2)
{ return invoke(FUpdate_KhzwCommand, "Update_Khzw", {In(Client_Database), Var(Result_Str), In(v1), In(v2)}); }
// Names the entry by id and adds the user name. Both are texts in fixed order, id first; the same
// order holds in Delete_Fkd.
int TServerMethods1Client::Delete_Skd(const QString& Client_Database, QString& Result_Str, const QString& id, const QString& U_Name)
{ return invoke(FDelete_SkdCommand, "Delete_Skd", {In(Client_Database), Var(Result_Str), In(id), In(U_Name)}); }
int TServerMethods1Client::Update_Ghszw(const QString& Client_Database, QString& Result_Str, const tp::OleVariant& v1, const tp::OleVariant& v2)
{ return invoke(FUpdate_GhszwCommand, "Update_Ghszw", {In(Client_Database), Var(Result_Str), In(v1), In(v2)}); }
int TServerMethods1Client::Delete_Fkd(const QString& Client_Database, QString& Result_Str, const QString& id, const QString& U_Name)
{ return invoke(FDelete_FkdCommand, "Delete_Fkd", {In(Client_Database), Var(Result_Str), In(id), In(U_Name)}); }
// Same shape as Update_Ghszw, so the types do not protect against calling one for the other.
int TServerMethods1Client::Update_GhsJb(const QString& Client_Database, QString& Result_Str, const tp::OleVariant& v1, const tp::OleVariant& v2)
{ return invoke(FUpdate_GhsJbCommand, "Update_GhsJb", {In(Client_Database), Var(Result_Str), In(v1), In(v2)}); }

// Master data
int TServerMethods1Client::Get_AutoSpid(const QString& Client_Database, QString& Result_Str, QString& P_id)
{ return invoke(FGet_AutoSpidCommand, "Get_AutoSpid", {In(Client_Database), Var(Result_Str), Var(P_id)}); }
// A single method serves several cases, which zt selects. The number is passed on unchanged and
// without a range check; what each value means is settled between caller and server.
int TServerMethods1Client::Update_Spxx(const QString& Client_Database, QString& Result_Str, const tp::OleVariant& spxx, qint32 zt)
{ return invoke(FUpdate_SpxxCommand, "Update_Spxx", {In(Client_Database), Var(Result_Str), In(spxx), In(zt)}); }
#ifndef TP_POS_BUILD
// Here v1 is an answer, although in many neighbours a variant of that name is an input. It is
// marked Var for that reason, and the caller must read it after the call in addition to the
// status. The terminal build has no such method.
int TServerMethods1Client::Update_Spxx_Pl(const QString& Client_Database, QString& Result_Str, const tp::OleVariant& spxx, tp::OleVariant& v1)
{ return invoke(FUpdate_Spxx_PlCommand, "Update_Spxx_Pl", {In(Client_Database), Var(Result_Str), In(spxx), Var(v1)}); }
#endif
// Takes one code by value of its text; p_id is In, so the caller's variable is untouched whether
// the call succeeds or not.
int TServerMethods1Client::Delete_Spxx(const QString& Client_Database, QString& Result_Str, const QString& p_id)
{ return invoke(FDelete_SpxxCommand, "Delete_Spxx", {In(Client_Database), Var(Result_Str), In(p_id)}); }
#ifndef TP_POS_BUILD
// Passes a variant where Delete_Spxx passes a text, so a whole list goes in one request and gets
// one status. A non-zero status does not say which entry caused it, except as far as Result_Str
// does.
int TServerMethods1Client::Delete_Spxx_Pl(const QString& Client_Database, QString& Result_Str, const tp::OleVariant& p_id_List)
{ return invoke(FDelete_Spxx_PlCommand, "Delete_Spxx_Pl", {In(Client_Database), Var(Result_Str), In(p_id_List)}); }
#endif
int TServerMethods1Client::jy_Spxx(const QString& Client_Database, QString& Result_Str, const QString& p_id)
{ return invoke(Fjy_SpxxCommand, "jy_Spxx", {In(Client_Database), Var(Result_Str), In(p_id)}); }
// lbid travels as its own text beside the variant. It is sent even when empty; this layer makes no
// distinction between an empty and a filled value.
int TServerMethods1Client::Update_Spxx_lb(const QString& Client_Database, QString& Result_Str, const QString& lbid, const tp::OleVariant& v0)
{ return invoke(FUpdate_Spxx_lbCommand, "Update_Spxx_lb", {In(Client_Database), Var(Result_Str), In(lbid), In(v0)}); }
#ifndef TP_POS_BUILD
// The old code comes first, the new one second, the user name last. With A1 to become B2 the call
// is (..., "A1", "B2", user). Three neighbouring texts let a reversed pair through, which would
// ask the server for the opposite change.
int TServerMethods1Client::Update_ChangeSpid(const QString& Client_Database, QString& Result_Str, const QString& Spid_Old, const QString& Spid_New, const QString& U_Name)
{ return invoke(FUpdate_ChangeSpidCommand, "Update_ChangeSpid", {In(Client_Database), Var(Result_Str), In(Spid_Old), In(Spid_New), In(U_Name)}); }
#endif
// The answer v1 precedes the input zt, so the call reads (database, message, answer, number). Keep
// zt last when adding an argument, or existing positional calls change their meaning.
int TServerMethods1Client::Get_dwxx(const QString& Client_Database, QString& Result_Str, tp::OleVariant& v1, qint32 zt)
{ return invoke(FGet_dwxxCommand, "Get_dwxx", {In(Client_Database), Var(Result_Str), Var(v1), In(zt)}); }
// v0 and v1 are both inputs here. In Select_sptjmx the same two names are an input and an answer,
// so the marks must be taken from each signature and not copied from a neighbour.
int TServerMethods1Client::Spxx_Qcjz(const QString& Client_Database, QString& Result_Str, const tp::OleVariant& v0, const tp::OleVariant& v1)
{ return invoke(FSpxx_QcjzCommand, "Spxx_Qcjz", {In(Client_Database), Var(Result_Str), In(v0), In(v1)}); }
int TServerMethods1Client::Update_cxsptj(const QString& Client_Database, QString& Result_Str, const tp::OleVariant& v1, const tp::OleVariant& v_hydj)
{ return invoke(FUpdate_cxsptjCommand, "Update_cxsptj", {In(Client_Database), Var(Result_Str), In(v1), In(v_hydj)}); }
int TServerMethods1Client::Update_Pltj(const QString& Client_Database, QString& Result_Str, const tp::OleVariant& v1)
{ return invoke(FUpdate_PltjCommand, "Update_Pltj", {In(Client_Database), Var(Result_Str), In(v1)}); }
// v0 goes out and v1 comes back. The const on v0 documents the direction; marking v1 as In would
// build but leave the caller with the variant it had before the call.
int TServerMethods1Client::Select_sptjmx(const QString& Client_Database, QString& Result_Str, const tp::OleVariant& v0, tp::OleVariant& v1)
{ return invoke(FSelect_sptjmxCommand, "Select_sptjmx", {In(Client_Database), Var(Result_Str), In(v0), Var(v1)}); }
// Sends v_dj first and v_mx second, the reverse of the Save_PfXs sample, where the lines precede
// the head. The parameter names are the only guard, as both are tp::OleVariant.
int TServerMethods1Client::Update_cxfa_m1s1(const QString& Client_Database, QString& Result_Str, const tp::OleVariant& v_dj, const tp::OleVariant& v_mx)
{ return invoke(FUpdate_cxfa_m1s1Command, "Update_cxfa_m1s1", {In(Client_Database), Var(Result_Str), In(v_dj), In(v_mx)}); }
int TServerMethods1Client::Delete_M1s1(const QString& Client_Database, QString& Result_Str, const QString& id)
{ return invoke(FDelete_M1s1Command, "Delete_M1s1", {In(Client_Database), Var(Result_Str), In(id)}); }
// The new code arrives in C_id, which the caller must not use before the status has been found to
// be 0. The Get_Auto methods for the other kinds of master data return theirs through a Var text
// in the same way.
int TServerMethods1Client::Get_AutoKhid(const QString& Client_Database, QString& Result_Str, QString& C_id)
{ return invoke(FGet_AutoKhidCommand, "Get_AutoKhid", {In(Client_Database), Var(Result_Str), Var(C_id)}); }
int TServerMethods1Client::Update_Khxx(const QString& Client_Database, QString& Result_Str, const tp::OleVariant& khxx, qint32 zt)
{ return invoke(FUpdate_KhxxCommand, "Update_Khxx", {In(Client_Database), Var(Result_Str), In(khxx), In(zt)}); }
// Spelled with a capital KH, while Update_Khxx and Delete_Khxx_Pl are not. C++ names are
// case-sensitive, so the declaration, the command member and the calls must keep this spelling,
// and the quoted name repeats it.
int TServerMethods1Client::Delete_KHxx(const QString& Client_Database, QString& Result_Str, const QString& c_id)
{ return invoke(FDelete_KHxxCommand, "Delete_KHxx", {In(Client_Database), Var(Result_Str), In(c_id)}); }
#ifndef TP_POS_BUILD
// The list form of Delete_KHxx. It exists in the back office build only, so code shared with the
// terminal has to remove entries one call at a time.
int TServerMethods1Client::Delete_Khxx_Pl(const QString& Client_Database, QString& Result_Str, const tp::OleVariant& C_id_List)
{ return invoke(FDelete_Khxx_PlCommand, "Delete_Khxx_Pl", {In(Client_Database), Var(Result_Str), In(C_id_List)}); }
#endif
int TServerMethods1Client::Update_Khxx_lb(const QString& Client_Database, QString& Result_Str, const QString& lbid, const tp::OleVariant& v0)
{ return invoke(FUpdate_Khxx_lbCommand, "Update_Khxx_lb", {In(Client_Database), Var(Result_Str), In(lbid), In(v0)}); }
// Returns through a parameter called P_id, as Get_AutoSpid does, yet it is a different server
// method. The two have the same type, so a mix-up yields a code from the wrong series without a
// compile error.
int TServerMethods1Client::Get_AutoGhsid(const QString& Client_Database, QString& Result_Str, QString& P_id)
{ return invoke(FGet_AutoGhsidCommand, "Get_AutoGhsid", {In(Client_Database), Var(Result_Str), Var(P_id)}); }
int TServerMethods1Client::Update_Ghsxx(const QString& Client_Database, QString& Result_Str, const tp::OleVariant& ghsxx, qint32 zt)
{ return invoke(FUpdate_GhsxxCommand, "Update_Ghsxx", {In(Client_Database), Var(Result_Str), In(ghsxx), In(zt)}); }
int TServerMethods1Client::Delete_Ghsxx(const QString& Client_Database, QString& Result_Str, const QString& p_id)
{ return invoke(FDelete_GhsxxCommand, "Delete_Ghsxx", {In(Client_Database), Var(Result_Str), In(p_id)}); }
#ifndef TP_POS_BUILD
int TServerMethods1Client::Delete_Ghsxx_Pl(const QString& Client_Database, QString& Result_Str, const tp::OleVariant& C_id_List)
{ return invoke(FDelete_Ghsxx_PlCommand, "Delete_Ghsxx_Pl", {In(Client_Database), Var(Result_Str), In(C_id_List)}); }
#endif
// Same layout as Update_Spxx_lb and Update_Khxx_lb: the text lbid, then one variant. Only the
// method named at the call decides which of the three groups is changed.
int TServerMethods1Client::Update_Ghsxx_lb(const QString& Client_Database, QString& Result_Str, const QString& lbid, const tp::OleVariant& v0)
{ return invoke(FUpdate_Ghsxx_lbCommand, "Update_Ghsxx_lb", {In(Client_Database), Var(Result_Str), In(lbid), In(v0)}); }
int TServerMethods1Client::Get_AutoYgid(const QString& Client_Database, QString& Result_Str, QString& YG_id)
{ return invoke(FGet_AutoYgidCommand, "Get_AutoYgid", {In(Client_Database), Var(Result_Str), Var(YG_id)}); }
int TServerMethods1Client::Update_ygxx(const QString& Client_Database, QString& Result_Str, const tp::OleVariant& ygxx, qint32 zt)
{ return invoke(FUpdate_ygxxCommand, "Update_ygxx", {In(Client_Database), Var(Result_Str), In(ygxx), In(zt)}); }
// Two input variants, where Update_ygxx takes one variant and a number. The similar names do not
// make the calls interchangeable, and here the compiler does object to the wrong arguments.
int TServerMethods1Client::Update_ygxx_tc(const QString& Client_Database, QString& Result_Str, const tp::OleVariant& v0, const tp::OleVariant& v1)
{ return invoke(FUpdate_ygxx_tcCommand, "Update_ygxx_tc", {In(Client_Database), Var(Result_Str), In(v0), In(v1)}); }
// Ware_Name goes before Ware_Name_Old, so the old name comes second. That is the reverse of
// Update_ChangeSpid, where the old value leads. To rename A to B the call is (..., "B", "A", zt).
int TServerMethods1Client::Update_Ware(const QString& Client_Database, QString& Result_Str, const QString& Ware_Name, const QString& Ware_Name_Old, qint32 zt)
{ return invoke(FUpdate_WareCommand, "Update_Ware", {In(Client_Database), Var(Result_Str), In(Ware_Name), In(Ware_Name_Old), In(zt)}); }
int TServerMethods1Client::Delete_Ware(const QString& Client_Database, QString& Result_Str, const QString& Ware_name)
{ return invoke(FDelete_WareCommand, "Delete_Ware", {In(Client_Database), Var(Result_Str), In(Ware_name)}); }
int TServerMethods1Client::Update_Chain(const QString& Client_Database, QString& Result_Str, const tp::OleVariant& v0)
{ return invoke(FUpdate_ChainCommand, "Update_Chain", {In(Client_Database), Var(Result_Str), In(v0)}); }
// Both variants are required by the signature; a caller with nothing for one of them still has to
// pass a tp::OleVariant in its place.
int TServerMethods1Client::Update_User(const QString& Client_Database, QString& Result_Str, const tp::OleVariant& v0, const tp::OleVariant& v1)
{ return invoke(FUpdate_UserCommand, "Update_User", {In(Client_Database), Var(Result_Str), In(v0), In(v1)}); }
int TServerMethods1Client::Delete_User(const QString& Client_Database, QString& Result_Str, const QString& u_name)
{ return invoke(FDelete_UserCommand, "Delete_User", {In(Client_Database), Var(Result_Str), In(u_name)}); }
// A separate call from Update_User, so saving both takes two requests with two statuses. Nothing
// here ties them together: the first can succeed and the second fail.
int TServerMethods1Client::Update_User_qx(const QString& Client_Database, QString& Result_Str, const tp::OleVariant& v0)
{ return invoke(FUpdate_User_qxCommand, "Update_User_qx", {In(Client_Database), Var(Result_Str), In(v0)}); }
int TServerMethods1Client::Update_Settlement(const QString& Client_Database, QString& Result_Str, const tp::OleVariant& v0)
{ return invoke(FUpdate_SettlementCommand, "Update_Settlement", {In(Client_Database), Var(Result_Str), In(v0)}); }
// Nine values, of which the six after Result_Str are texts in a row: name, address, postal code,
// fax, telephone, net. Fax comes before telephone. An exchange inside this run compiles, so
// compare a call with the signature position by position.
int TServerMethods1Client::Update_Company(const QString& Client_Database, QString& Result_Str, const QString& C_Name, const QString& C_Address, const QString& C_PostalCode, const QString& C_Fax, const QString& C_Tel, const QString& C_Net, const tp::OleVariant& v0)
{ return invoke(FUpdate_CompanyCommand, "Update_Company", {In(Client_Database), Var(Result_Str), In(C_Name), In(C_Address), In(C_PostalCode), In(C_Fax), In(C_Tel), In(C_Net), In(v0)}); }

// Members, money, repair and stock cost
int TServerMethods1Client::Get_Autohyid(const QString& Client_Database, QString& Result_Str, QString& hy_id)
{ return invoke(FGet_AutohyidCommand, "Get_Autohyid", {In(Client_Database), Var(Result_Str), Var(hy_id)}); }
// Follows the pattern of Update_Khxx: one variant and the number zt, which is forwarded as given.
int TServerMethods1Client::Update_hyxx(const QString& Client_Database, QString& Result_Str, const tp::OleVariant& hyxx, qint32 zt)
{ return invoke(FUpdate_hyxxCommand, "Update_hyxx", {In(Client_Database), Var(Result_Str), In(hyxx), In(zt)}); }
int TServerMethods1Client::Delete_hyxx(const QString& Client_Database, QString& Result_Str, const QString& hy_id)
{ return invoke(FDelete_hyxxCommand, "Delete_hyxx", {In(Client_Database), Var(Result_Str), In(hy_id)}); }
#ifndef TP_POS_BUILD
// Its variant parameter is called C_id_List, the same as in the list calls for other master data,
// so the parameter name does not tell which codes belong in it; the method name does.
int TServerMethods1Client::Delete_Hyxx_Pl(const QString& Client_Database, QString& Result_Str, const tp::OleVariant& C_id_List)
{ return invoke(FDelete_Hyxx_PlCommand, "Delete_Hyxx_Pl", {In(Client_Database), Var(Result_Str), In(C_id_List)}); }
#endif
int TServerMethods1Client::Update_hylx(const QString& Client_Database, QString& Result_Str, const tp::OleVariant& hylx, qint32 zt)
{ return invoke(FUpdate_hylxCommand, "Update_hylx", {In(Client_Database), Var(Result_Str), In(hylx), In(zt)}); }
int TServerMethods1Client::Delete_hylx(const QString& Client_Database, QString& Result_Str, const QString& lx_id)
{ return invoke(FDelete_hylxCommand, "Delete_hylx", {In(Client_Database), Var(Result_Str), In(lx_id)}); }
// Combines a Var djid with a single variant, so the caller gets a document id back as from the
// two-variant postings. It cannot stand in for one of those, since the argument count differs.
int TServerMethods1Client::hyxx_hycz(const QString& Client_Database, QString& Result_Str, QString& djid, const tp::OleVariant& v1)
{ return invoke(Fhyxx_hyczCommand, "hyxx_hycz", {In(Client_Database), Var(Result_Str), Var(djid), In(v1)}); }
int TServerMethods1Client::Update_Hyjf_BD(const QString& Client_Database, QString& Result_Str, const tp::OleVariant& v1)
{ return invoke(FUpdate_Hyjf_BDCommand, "Update_Hyjf_BD", {In(Client_Database), Var(Result_Str), In(v1)}); }
// Two bools choose what the call affects, and they are independent: (true, false) names only jf,
// (true, true) names both, and (false, false) is sent as well. A literal call is hard to read, so
// named variables help to keep jf before je.
int TServerMethods1Client::Delete_Hy_jf_je(const QString& Client_Database, QString& Result_Str, bool jf, bool je)
{ return invoke(FDelete_Hy_jf_jeCommand, "Delete_Hy_jf_je", {In(Client_Database), Var(Result_Str), In(jf), In(je)}); }
// Four texts follow Result_Str: x_hykh, j_hykh, u_name, bz. The user name is third, not last as in
// Delete_Skd, and no type difference shows a misplaced one.
int TServerMethods1Client::Update_Hyhk(const QString& Client_Database, QString& Result_Str, const QString& x_hykh, const QString& j_hykh, const QString& u_name, const QString& bz)
{ return invoke(FUpdate_HyhkCommand, "Update_Hyhk", {In(Client_Database), Var(Result_Str), In(x_hykh), In(j_hykh), In(u_name), In(bz)}); }
#ifndef TP_POS_BUILD
// The answer v0 comes last, after the text and the number. In the Update_ methods a variant of
// this name is an input, so it is easy to mark wrongly when lines are copied from them.
int TServerMethods1Client::Select_wxSelectUser(const QString& Client_Database, QString& Result_Str, const QString& str, qint32 wxSelect, tp::OleVariant& v0)
{ return invoke(FSelect_wxSelectUserCommand, "Select_wxSelectUser", {In(Client_Database), Var(Result_Str), In(str), In(wxSelect), Var(v0)}); }
#endif
int TServerMethods1Client::Update_Money_FyZc(const QString& Client_Database, QString& Result_Str, const tp::OleVariant& v1)
{ return invoke(FUpdate_Money_FyZcCommand, "Update_Money_FyZc", {In(Client_Database), Var(Result_Str), In(v1)}); }
// Here zt is a text, while in the other methods that have a zt it is a qint32. The only number is
// id, at the end. The four texts run mc, zt, bz, o_mc, so mc and o_mc are not next to each other.
int TServerMethods1Client::Update_Money_FyZc_Mc(const QString& Client_Database, QString& Result_Str, const QString& mc, const QString& zt, const QString& bz, const QString& o_mc, qint32 id)
{ return invoke(FUpdate_Money_FyZc_McCommand, "Update_Money_FyZc_Mc", {In(Client_Database), Var(Result_Str), In(mc), In(zt), In(bz), In(o_mc), In(id)}); }
int TServerMethods1Client::Update_Money_XjYh(const QString& Client_Database, QString& Result_Str, const tp::OleVariant& v1)
{ return invoke(FUpdate_Money_XjYhCommand, "Update_Money_XjYh", {In(Client_Database), Var(Result_Str), In(v1)}); }
// Same single-variant signature as Update_Money_XjYh. The suffix is the whole difference at a call
// site, and it selects another server method.
int TServerMethods1Client::Update_Money_XjYh_zz(const QString& Client_Database, QString& Result_Str, const tp::OleVariant& v1)
{ return invoke(FUpdate_Money_XjYh_zzCommand, "Update_Money_XjYh_zz", {In(Client_Database), Var(Result_Str), In(v1)}); }
#ifndef TP_POS_BUILD
// From here to Delete_WxPj the methods are compiled only without TP_POS_BUILD. A member left
// outside the condition in one place and inside it in the other stops one of the two builds, so
// both should be compiled after a change.
int TServerMethods1Client::Update_Wxjldj(const QString& Client_Database, QString& Result_Str, const tp::OleVariant& v0)
{ return invoke(FUpdate_WxjldjCommand, "Update_Wxjldj", {In(Client_Database), Var(Result_Str), In(v0)}); }
int TServerMethods1Client::Update_Wxxm(const QString& Client_Database, QString& Result_Str, const tp::OleVariant& v0)
{ return invoke(FUpdate_WxxmCommand, "Update_Wxxm", {In(Client_Database), Var(Result_Str), In(v0)}); }
// v_Spxx goes before v_Dj, and djid can be changed by the call. The caller should keep the
// returned djid only after a status of 0.
int TServerMethods1Client::Update_WxPj(const QString& Client_Database, QString& Result_Str, QString& djid, const tp::OleVariant& v_Spxx, const tp::OleVariant& v_Dj)
{ return invoke(FUpdate_WxPjCommand, "Update_WxPj", {In(Client_Database), Var(Result_Str), Var(djid), In(v_Spxx), In(v_Dj)}); }
// Identifies the entry by two texts, Wxjl_ID and then Client_Key. Both are sent as they are,
// including when one is empty.
int TServerMethods1Client::Delete_WxPj(const QString& Client_Database, QString& Result_Str, const QString& Wxjl_ID, const QString& Client_Key)
{ return invoke(FDelete_WxPjCommand, "Delete_WxPj", {In(Client_Database), Var(Result_Str), In(Wxjl_ID), In(Client_Key)}); }
#endif
// Available in both builds, as it stands after the end of the conditional block. One variant goes
// out and no data comes back.
int TServerMethods1Client::Update_ChangeCB(const QString& Client_Database, QString& Result_Str, const tp::OleVariant& v1)
{ return invoke(FUpdate_ChangeCBCommand, "Update_ChangeCB", {In(Client_Database), Var(Result_Str), In(v1)}); }

// Methods no client calls
int TServerMethods1Client::Get_Settlement(const QString& Client_Database, QString& Result_Str, tp::OleVariant& v1)
{ return invoke(FGet_SettlementCommand, "Get_Settlement", {In(Client_Database), Var(Result_Str), Var(v1)}); }
// The plain fetch calls from here to Get_hylx take the account set alone and fill v1. Having no
// filter argument, they leave any narrowing of the result to the caller.
int TServerMethods1Client::Select_Mrghs(const QString& Client_Database, QString& Result_Str, tp::OleVariant& v1)
{ return invoke(FSelect_MrghsCommand, "Select_Mrghs", {In(Client_Database), Var(Result_Str), Var(v1)}); }
int TServerMethods1Client::Select_Mrkh(const QString& Client_Database, QString& Result_Str, tp::OleVariant& v1)
{ return invoke(FSelect_MrkhCommand, "Select_Mrkh", {In(Client_Database), Var(Result_Str), Var(v1)}); }
int TServerMethods1Client::Select_ckxx(const QString& Client_Database, QString& Result_Str, tp::OleVariant& v1)
{ return invoke(FSelect_ckxxCommand, "Select_ckxx", {In(Client_Database), Var(Result_Str), Var(v1)}); }
int TServerMethods1Client::Select_Czyxx(const QString& Client_Database, QString& Result_Str, tp::OleVariant& v1)
{ return invoke(FSelect_CzyxxCommand, "Select_Czyxx", {In(Client_Database), Var(Result_Str), Var(v1)}); }
int TServerMethods1Client::Get_Use(const QString& Client_Database, QString& Result_Str, tp::OleVariant& v1)
{ return invoke(FGet_UseCommand, "Get_Use", {In(Client_Database), Var(Result_Str), Var(v1)}); }
int TServerMethods1Client::Get_Splx(const QString& Client_Database, QString& Result_Str, tp::OleVariant& v1)
{ return invoke(FGet_SplxCommand, "Get_Splx", {In(Client_Database), Var(Result_Str), Var(v1)}); }
int TServerMethods1Client::Get_khlx(const QString& Client_Database, QString& Result_Str, tp::OleVariant& v1)
{ return invoke(FGet_khlxCommand, "Get_khlx", {In(Client_Database), Var(Result_Str), Var(v1)}); }
int TServerMethods1Client::Get_hylx(const QString& Client_Database, QString& Result_Str, tp::OleVariant& v1)
{ return invoke(FGet_hylxCommand, "Get_hylx", {In(Client_Database), Var(Result_Str), Var(v1)}); }
// Returns a text in ys where the fetches above it return a variant, so the answer is read directly
// and not loaded into a dataset.
int TServerMethods1Client::Select_Ysxx(const QString& Client_Database, QString& Result_Str, QString& ys)
{ return invoke(FSelect_YsxxCommand, "Select_Ysxx", {In(Client_Database), Var(Result_Str), Var(ys)}); }
// The last two inputs are a bool and a qint32, which convert to each other silently. Called
// directly with (..., 20, false) in place of (..., false, 20), jy arrives as true and Update_Sl as
// 0.
int TServerMethods1Client::Get_Spxx(const QString& Client_Database, QString& Result_Str, tp::OleVariant& v1, const QString& str, const QString& splx, bool jy, qint32 Update_Sl)
{ return invoke(FGet_SpxxCommand, "Get_Spxx", {In(Client_Database), Var(Result_Str), Var(v1), In(str), In(splx), In(jy), In(Update_Sl)}); }
// Has the same parameter types as Get_Spxx and even the parameter name splx, so a call copied from
// there needs its method name changed and will compile either way.
int TServerMethods1Client::Get_Khxx(const QString& Client_Database, QString& Result_Str, tp::OleVariant& v1, const QString& str, const QString& splx, bool jy, qint32 Update_Sl)
{ return invoke(FGet_KhxxCommand, "Get_Khxx", {In(Client_Database), Var(Result_Str), Var(v1), In(str), In(splx), In(jy), In(Update_Sl)}); }
int TServerMethods1Client::Get_hyxx(const QString& Client_Database, QString& Result_Str, tp::OleVariant& v1, const QString& str, const QString& hylx, bool jy, qint32 Update_Sl)
{ return invoke(FGet_hyxxCommand, "Get_hyxx", {In(Client_Database), Var(Result_Str), Var(v1), In(str), In(hylx), In(jy), In(Update_Sl)}); }
// Shorter than Get_Khxx: it has no type filter and no Update_Sl, so the bool jy is the last
// argument.
int TServerMethods1Client::Get_ghsxx(const QString& Client_Database, QString& Result_Str, tp::OleVariant& v1, const QString& str, bool jy)
{ return invoke(FGet_ghsxxCommand, "Get_ghsxx", {In(Client_Database), Var(Result_Str), Var(v1), In(str), In(jy)}); }
// Not the same as Get_ygxx below, although the names differ by one underscore. This one filters
// with a text and a bool; the other takes one number. The argument lists keep a mix-up from
// compiling.
int TServerMethods1Client::Getygxx(const QString& Client_Database, QString& Result_Str, tp::OleVariant& v1, const QString& str, bool jy)
{ return invoke(FGetygxxCommand, "Getygxx", {In(Client_Database), Var(Result_Str), Var(v1), In(str), In(jy)}); }
int TServerMethods1Client::Get_ygxx(const QString& Client_Database, QString& Result_Str, tp::OleVariant& v1, qint32 zt)
{ return invoke(FGet_ygxxCommand, "Get_ygxx", {In(Client_Database), Var(Result_Str), Var(v1), In(zt)}); }
// Two numbers close the list, zt and then Update_Sl. Both are qint32, so (1, 50) and (50, 1) are
// equally acceptable to the compiler.
int TServerMethods1Client::Get_Spxx_XSorTH(const QString& Client_Database, QString& Result_Str, tp::OleVariant& v1, const QString& str, const QString& ckmc, qint32 zt, qint32 Update_Sl)
{ return invoke(FGet_Spxx_XSorTHCommand, "Get_Spxx_XSorTH", {In(Client_Database), Var(Result_Str), Var(v1), In(str), In(ckmc), In(zt), In(Update_Sl)}); }
// The first text, P_tm, is Var and may be altered by the call; p_id is sent only. Pass a copy if
// P_tm comes from an edit field whose content must survive.
int TServerMethods1Client::Get_sptmcf(const QString& Client_Database, QString& Result_Str, QString& P_tm, const QString& p_id)
{ return invoke(FGet_sptmcfCommand, "Get_sptmcf", {In(Client_Database), Var(Result_Str), Var(P_tm), In(p_id)}); }
// p_id is Var here, while the similar calls from Get_KhIDcf to Get_hyIDcf take their code as In.
// This one therefore needs a variable and can change it; those accept a literal.
int TServerMethods1Client::Get_spIDcf(const QString& Client_Database, QString& Result_Str, QString& p_id)
{ return invoke(FGet_spIDcfCommand, "Get_spIDcf", {In(Client_Database), Var(Result_Str), Var(p_id)}); }
int TServerMethods1Client::Get_KhIDcf(const QString& Client_Database, QString& Result_Str, const QString& C_id)
{ return invoke(FGet_KhIDcfCommand, "Get_KhIDcf", {In(Client_Database), Var(Result_Str), In(C_id)}); }
int TServerMethods1Client::Get_GhsIDcf(const QString& Client_Database, QString& Result_Str, const QString& P_id)
{ return invoke(FGet_GhsIDcfCommand, "Get_GhsIDcf", {In(Client_Database), Var(Result_Str), In(P_id)}); }
int TServerMethods1Client::Get_ygIDcf(const QString& Client_Database, QString& Result_Str, const QString& yg_id)
{ return invoke(FGet_ygIDcfCommand, "Get_ygIDcf", {In(Client_Database), Var(Result_Str), In(yg_id)}); }
int TServerMethods1Client::Get_hyIDcf(const QString& Client_Database, QString& Result_Str, const QString& hy_id)
{ return invoke(FGet_hyIDcfCommand, "Get_hyIDcf", {In(Client_Database), Var(Result_Str), In(hy_id)}); }
// The code C_ID goes in and does not come back; what the server finds is told by the status and
// Result_Str. Select_Mrkh is the call of a similar name that returns a variant.
int TServerMethods1Client::Get_mrKh(const QString& Client_Database, QString& Result_Str, const QString& C_ID)
{ return invoke(FGet_mrKhCommand, "Get_mrKh", {In(Client_Database), Var(Result_Str), In(C_ID)}); }
int TServerMethods1Client::Get_mrGhs(const QString& Client_Database, QString& Result_Str, const QString& P_ID)
{ return invoke(FGet_mrGhsCommand, "Get_mrGhs", {In(Client_Database), Var(Result_Str), In(P_ID)}); }
// Takes only the id. Delete_Skd and Delete_Fkd also send the user name, so their calls have one
// argument more.
int TServerMethods1Client::Delete_cgdd(const QString& Client_Database, QString& Result_Str, const QString& id)
{ return invoke(FDelete_cgddCommand, "Delete_cgdd", {In(Client_Database), Var(Result_Str), In(id)}); }
int TServerMethods1Client::Delete_xsdd(const QString& Client_Database, QString& Result_Str, const QString& id)
{ return invoke(FDelete_xsddCommand, "Delete_xsdd", {In(Client_Database), Var(Result_Str), In(id)}); }
int TServerMethods1Client::jy_Khxx(const QString& Client_Database, QString& Result_Str, const QString& c_id)
{ return invoke(Fjy_KhxxCommand, "jy_Khxx", {In(Client_Database), Var(Result_Str), In(c_id)}); }
int TServerMethods1Client::Delete_ygxx(const QString& Client_Database, QString& Result_Str, const QString& yg_id)
{ return invoke(FDelete_ygxxCommand, "Delete_ygxx", {In(Client_Database), Var(Result_Str), In(yg_id)}); }
// Three answers in a row: xfjf and POSws are numbers, POSws_zt is a bool. The references bind only
// to variables of exactly these types, so a plain bool cannot stand in for one of the numbers.
int TServerMethods1Client::Get_SetUp(const QString& Client_Database, QString& Result_Str, qint32& xfjf, qint32& POSws, bool& POSws_zt)
{ return invoke(FGet_SetUpCommand, "Get_SetUp", {In(Client_Database), Var(Result_Str), Var(xfjf), Var(POSws), Var(POSws_zt)}); }
// czje is passed by value and marked In; yhje is the answer. With two Currency variables a swapped
// call compiles, and then the result overwrites the amount the caller meant to send.
int TServerMethods1Client::Get_Hyyhje(const QString& Client_Database, QString& Result_Str, tp::Currency czje, tp::Currency& yhje)
{ return invoke(FGet_HyyhjeCommand, "Get_Hyyhje", {In(Client_Database), Var(Result_Str), In(czje), Var(yhje)}); }
// Sets the form used by many queries below: period from rq1 to rq2 as texts, then t_str, then
// Chain_ID, and the answer last. Four neighbouring texts make the order worth checking at each
// call.
int TServerMethods1Client::Select_BS(const QString& Client_Database, QString& Result_Str, const QString& rq1, const QString& rq2, const QString& t_str, const QString& Chain_ID, tp::OleVariant& v1)
{ return invoke(FSelect_BSCommand, "Select_BS", {In(Client_Database), Var(Result_Str), In(rq1), In(rq2), In(t_str), In(Chain_ID), Var(v1)}); }
int TServerMethods1Client::Select_BY(const QString& Client_Database, QString& Result_Str, const QString& rq1, const QString& rq2, const QString& t_str, const QString& Chain_ID, tp::OleVariant& v1)
{ return invoke(FSelect_BYCommand, "Select_BY", {In(Client_Database), Var(Result_Str), In(rq1), In(rq2), In(t_str), In(Chain_ID), Var(v1)}); }
// Like Select_BS without t_str, so Chain_ID directly follows the two dates. A call copied from
// Select_BS has one argument too many and is rejected.
int TServerMethods1Client::Select_Kcpd(const QString& Client_Database, QString& Result_Str, const QString& rq1, const QString& rq2, const QString& Chain_ID, tp::OleVariant& v1)
{ return invoke(FSelect_KcpdCommand, "Select_Kcpd", {In(Client_Database), Var(Result_Str), In(rq1), In(rq2), In(Chain_ID), Var(v1)}); }
int TServerMethods1Client::Select_cgdd(const QString& Client_Database, QString& Result_Str, const QString& rq1, const QString& rq2, const QString& Chain_ID, tp::OleVariant& v1)
{ return invoke(FSelect_cgddCommand, "Select_cgdd", {In(Client_Database), Var(Result_Str), In(rq1), In(rq2), In(Chain_ID), Var(v1)}); }
int TServerMethods1Client::Select_XSdd(const QString& Client_Database, QString& Result_Str, const QString& rq1, const QString& rq2, const QString& Chain_ID, tp::OleVariant& v1)
{ return invoke(FSelect_XSddCommand, "Select_XSdd", {In(Client_Database), Var(Result_Str), In(rq1), In(rq2), In(Chain_ID), Var(v1)}); }
// Fetches by the id of one document, where Select_cgdd works with a period. The usual sequence is
// a list first and then this call with an id taken from it.
int TServerMethods1Client::Select_cgdd_mx(const QString& Client_Database, QString& Result_Str, const QString& id, tp::OleVariant& v1)
{ return invoke(FSelect_cgdd_mxCommand, "Select_cgdd_mx", {In(Client_Database), Var(Result_Str), In(id), Var(v1)}); }
int TServerMethods1Client::Select_XSdd_mx(const QString& Client_Database, QString& Result_Str, const QString& id, tp::OleVariant& v1)
{ return invoke(FSelect_XSdd_mxCommand, "Select_XSdd_mx", {In(Client_Database), Var(Result_Str), In(id), Var(v1)}); }
#ifdef TP_POS_BUILD
// The terminal's form has no W_Name and sends eight values; the back office form below sends nine.
// The quoted name is the same in both, so a build depends on a server method that accepts its own
// list. Choosing by #ifdef instead of overloading keeps the method name unique, which lets
// &TServerMethods1Client::Select_jthcx be taken without a cast.
int TServerMethods1Client::Select_jthcx(const QString& Client_Database, QString& Result_Str, const QString& rq1, const QString& rq2, const QString& t_str, const QString& Chain_ID, qint32 dj_zt, tp::OleVariant& v1)
{ return invoke(FSelect_jthcxCommand, "Select_jthcx", {In(Client_Database), Var(Result_Str), In(rq1), In(rq2), In(t_str), In(Chain_ID), In(dj_zt), Var(v1)}); }
#else
// W_Name is placed between Chain_ID and dj_zt, so dj_zt moves from the seventh to the eighth
// position. Code compiled for both builds needs a condition of its own around the call.
int TServerMethods1Client::Select_jthcx(const QString& Client_Database, QString& Result_Str, const QString& rq1, const QString& rq2, const QString& t_str, const QString& Chain_ID, const QString& W_Name, qint32 dj_zt, tp::OleVariant& v1)
{ return invoke(FSelect_jthcxCommand, "Select_jthcx", {In(Client_Database), Var(Result_Str), In(rq1), In(rq2), In(t_str), In(Chain_ID), In(W_Name), In(dj_zt), Var(v1)}); }
#endif
#ifdef TP_POS_BUILD
// Has no Chain_ID, unlike Select_jthcx. The number dj_zt follows t_str directly, and seven values
// are sent.
int TServerMethods1Client::Select_jthcx_mx(const QString& Client_Database, QString& Result_Str, const QString& rq1, const QString& rq2, const QString& t_str, qint32 dj_zt, tp::OleVariant& v1)
{ return invoke(FSelect_jthcx_mxCommand, "Select_jthcx_mx", {In(Client_Database), Var(Result_Str), In(rq1), In(rq2), In(t_str), In(dj_zt), Var(v1)}); }
#else
// W_Name takes the place after t_str, where other period queries have Chain_ID. Both are texts, so
// a call modelled on those would send the chain as W_Name.
int TServerMethods1Client::Select_jthcx_mx(const QString& Client_Database, QString& Result_Str, const QString& rq1, const QString& rq2, const QString& t_str, const QString& W_Name, qint32 dj_zt, tp::OleVariant& v1)
{ return invoke(FSelect_jthcx_mxCommand, "Select_jthcx_mx", {In(Client_Database), Var(Result_Str), In(rq1), In(rq2), In(t_str), In(W_Name), In(dj_zt), Var(v1)}); }
#endif
#ifdef TP_POS_BUILD
// Same positions as the terminal's Select_jthcx, with xszt as the number before the answer. Its
// values are a separate matter from those of dj_zt, though the types agree.
int TServerMethods1Client::Select_xscx(const QString& Client_Database, QString& Result_Str, const QString& rq1, const QString& rq2, const QString& t_str, const QString& Chain_ID, qint32 xszt, tp::OleVariant& v1)
{ return invoke(FSelect_xscxCommand, "Select_xscx", {In(Client_Database), Var(Result_Str), In(rq1), In(rq2), In(t_str), In(Chain_ID), In(xszt), Var(v1)}); }
#else
// Nine values, with Chain_ID before W_Name. These two neighbours are both texts; exchanging them
// gives a different query, not an error.
int TServerMethods1Client::Select_xscx(const QString& Client_Database, QString& Result_Str, const QString& rq1, const QString& rq2, const QString& t_str, const QString& Chain_ID, const QString& W_Name, qint32 xszt, tp::OleVariant& v1)
{ return invoke(FSelect_xscxCommand, "Select_xscx", {In(Client_Database), Var(Result_Str), In(rq1), In(rq2), In(t_str), In(Chain_ID), In(W_Name), In(xszt), Var(v1)}); }
#endif
#ifdef TP_POS_BUILD
// Keeps Chain_ID, unlike Select_jthcx_mx, so the detail query takes the same arguments as
// Select_xscx in this build.
int TServerMethods1Client::Select_xscx_mx(const QString& Client_Database, QString& Result_Str, const QString& rq1, const QString& rq2, const QString& t_str, const QString& Chain_ID, qint32 xszt, tp::OleVariant& v1)
{ return invoke(FSelect_xscx_mxCommand, "Select_xscx_mx", {In(Client_Database), Var(Result_Str), In(rq1), In(rq2), In(t_str), In(Chain_ID), In(xszt), Var(v1)}); }
#else
// Takes the same arguments as the back office Select_xscx. A caller can therefore use one set of
// filters for the totals and the details and have both cover the same selection.
int TServerMethods1Client::Select_xscx_mx(const QString& Client_Database, QString& Result_Str, const QString& rq1, const QString& rq2, const QString& t_str, const QString& Chain_ID, const QString& W_Name, qint32 xszt, tp::OleVariant& v1)
{ return invoke(FSelect_xscx_mxCommand, "Select_xscx_mx", {In(Client_Database), Var(Result_Str), In(rq1), In(rq2), In(t_str), In(Chain_ID), In(W_Name), In(xszt), Var(v1)}); }
#endif
// The common period query with seven values. The callers pass dates as text, and this layer sends
// them without comparing rq1 with rq2, so a reversed period reaches the server.
int TServerMethods1Client::Select_Ghszw(const QString& Client_Database, QString& Result_Str, const QString& rq1, const QString& rq2, const QString& t_str, const QString& Chain_ID, tp::OleVariant& v1)
{ return invoke(FSelect_GhszwCommand, "Select_Ghszw", {In(Client_Database), Var(Result_Str), In(rq1), In(rq2), In(t_str), In(Chain_ID), Var(v1)}); }
// Lacks the Chain_ID that Select_Ghszw takes, so six values are sent. The details cannot be
// limited by chain through an argument of this call.
int TServerMethods1Client::Select_Ghszw_mx(const QString& Client_Database, QString& Result_Str, const QString& rq1, const QString& rq2, const QString& t_str, tp::OleVariant& v1)
{ return invoke(FSelect_Ghszw_mxCommand, "Select_Ghszw_mx", {In(Client_Database), Var(Result_Str), In(rq1), In(rq2), In(t_str), Var(v1)}); }
int TServerMethods1Client::Select_Khzw(const QString& Client_Database, QString& Result_Str, const QString& rq1, const QString& rq2, const QString& t_str, const QString& Chain_ID, tp::OleVariant& v1)
{ return invoke(FSelect_KhzwCommand, "Select_Khzw", {In(Client_Database), Var(Result_Str), In(rq1), In(rq2), In(t_str), In(Chain_ID), Var(v1)}); }
// Does take Chain_ID, in contrast to Select_Ghszw_mx. Keep this difference in mind when code is
// carried over between the two detail queries.
int TServerMethods1Client::Select_Khzw_mx(const QString& Client_Database, QString& Result_Str, const QString& rq1, const QString& rq2, const QString& t_str, const QString& Chain_ID, tp::OleVariant& v1)
{ return invoke(FSelect_Khzw_mxCommand, "Select_Khzw_mx", {In(Client_Database), Var(Result_Str), In(rq1), In(rq2), In(t_str), In(Chain_ID), Var(v1)}); }
// From here to Select_YgXshz the signatures are identical. A report that picks its method at run
// time can keep a pointer to one of them and pass the same arguments.
int TServerMethods1Client::Select_Hycz(const QString& Client_Database, QString& Result_Str, const QString& rq1, const QString& rq2, const QString& t_str, const QString& Chain_ID, tp::OleVariant& v1)
{ return invoke(FSelect_HyczCommand, "Select_Hycz", {In(Client_Database), Var(Result_Str), In(rq1), In(rq2), In(t_str), In(Chain_ID), Var(v1)}); }
int TServerMethods1Client::Select_Sphz(const QString& Client_Database, QString& Result_Str, const QString& rq1, const QString& rq2, const QString& t_str, const QString& Chain_ID, tp::OleVariant& v1)
{ return invoke(FSelect_SphzCommand, "Select_Sphz", {In(Client_Database), Var(Result_Str), In(rq1), In(rq2), In(t_str), In(Chain_ID), Var(v1)}); }
int TServerMethods1Client::Select_Splxhz(const QString& Client_Database, QString& Result_Str, const QString& rq1, const QString& rq2, const QString& t_str, const QString& Chain_ID, tp::OleVariant& v1)
{ return invoke(FSelect_SplxhzCommand, "Select_Splxhz", {In(Client_Database), Var(Result_Str), In(rq1), In(rq2), In(t_str), In(Chain_ID), Var(v1)}); }
int TServerMethods1Client::Select_Ghshz(const QString& Client_Database, QString& Result_Str, const QString& rq1, const QString& rq2, const QString& t_str, const QString& Chain_ID, tp::OleVariant& v1)
{ return invoke(FSelect_GhshzCommand, "Select_Ghshz", {In(Client_Database), Var(Result_Str), In(rq1), In(rq2), In(t_str), In(Chain_ID), Var(v1)}); }
int TServerMethods1Client::Select_spxshz(const QString& Client_Database, QString& Result_Str, const QString& rq1, const QString& rq2, const QString& t_str, const QString& Chain_ID, tp::OleVariant& v1)
{ return invoke(FSelect_spxshzCommand, "Select_spxshz", {In(Client_Database), Var(Result_Str), In(rq1), In(rq2), In(t_str), In(Chain_ID), Var(v1)}); }
int TServerMethods1Client::Select_Splxxshz(const QString& Client_Database, QString& Result_Str, const QString& rq1, const QString& rq2, const QString& t_str, const QString& Chain_ID, tp::OleVariant& v1)
{ return invoke(FSelect_SplxxshzCommand, "Select_Splxxshz", {In(Client_Database), Var(Result_Str), In(rq1), In(rq2), In(t_str), In(Chain_ID), Var(v1)}); }
int TServerMethods1Client::Select_KhXshz(const QString& Client_Database, QString& Result_Str, const QString& rq1, const QString& rq2, const QString& t_str, const QString& Chain_ID, tp::OleVariant& v1)
{ return invoke(FSelect_KhXshzCommand, "Select_KhXshz", {In(Client_Database), Var(Result_Str), In(rq1), In(rq2), In(t_str), In(Chain_ID), Var(v1)}); }
int TServerMethods1Client::Select_YgXshz(const QString& Client_Database, QString& Result_Str, const QString& rq1, const QString& rq2, const QString& t_str, const QString& Chain_ID, tp::OleVariant& v1)
{ return invoke(FSelect_YgXshzCommand, "Select_YgXshz", {In(Client_Database), Var(Result_Str), In(rq1), In(rq2), In(t_str), In(Chain_ID), Var(v1)}); }
// rq1 and rq2 are QDateTime here, not text, so no date format has to be agreed. A text does not
// convert to QDateTime implicitly, so a call copied from the queries above fails to compile until
// its dates are changed.
int TServerMethods1Client::Select_Xsrb(const QString& Client_Database, QString& Result_Str, const QDateTime& rq1, const QDateTime& rq2, const QString& t_str, const QString& Chain_ID, tp::OleVariant& v1)
{ return invoke(FSelect_XsrbCommand, "Select_Xsrb", {In(Client_Database), Var(Result_Str), In(rq1), In(rq2), In(t_str), In(Chain_ID), Var(v1)}); }
// Shares the QDateTime parameters of Select_Xsrb. The values are sent as given: a time of day is
// not cut off here, so a caller who wants whole days has to set the bounds.
int TServerMethods1Client::Select_Xsyb(const QString& Client_Database, QString& Result_Str, const QDateTime& rq1, const QDateTime& rq2, const QString& t_str, const QString& Chain_ID, tp::OleVariant& v1)
{ return invoke(FSelect_XsybCommand, "Select_Xsyb", {In(Client_Database), Var(Result_Str), In(rq1), In(rq2), In(t_str), In(Chain_ID), Var(v1)}); }
// The number zt comes before the text T_Str, and the answer is last. No period is sent.
int TServerMethods1Client::Select_KcBj(const QString& Client_Database, QString& Result_Str, qint32 zt, const QString& T_Str, tp::OleVariant& v1)
{ return invoke(FSelect_KcBjCommand, "Select_KcBj", {In(Client_Database), Var(Result_Str), In(zt), In(T_Str), Var(v1)}); }
int TServerMethods1Client::Select_KcCx_Hz(const QString& Client_Database, QString& Result_Str, const QString& ckmc, const QString& splx, tp::OleVariant& v1)
{ return invoke(FSelect_KcCx_HzCommand, "Select_KcCx_Hz", {In(Client_Database), Var(Result_Str), In(ckmc), In(splx), Var(v1)}); }
// p_id and w_name are both texts, item first. Select_Thch and Select_bych take p_id only.
int TServerMethods1Client::Select_kcch(const QString& Client_Database, QString& Result_Str, const QString& p_id, const QString& w_name, tp::OleVariant& v1)
{ return invoke(FSelect_kcchCommand, "Select_kcch", {In(Client_Database), Var(Result_Str), In(p_id), In(w_name), Var(v1)}); }
int TServerMethods1Client::Select_Thch(const QString& Client_Database, QString& Result_Str, const QString& p_id, tp::OleVariant& v1)
{ return invoke(FSelect_ThchCommand, "Select_Thch", {In(Client_Database), Var(Result_Str), In(p_id), Var(v1)}); }
int TServerMethods1Client::Select_bych(const QString& Client_Database, QString& Result_Str, const QString& p_id, tp::OleVariant& v1)
{ return invoke(FSelect_bychCommand, "Select_bych", {In(Client_Database), Var(Result_Str), In(p_id), Var(v1)}); }
// The numbering of the names misleads: v2 is the input and v1 the answer, in that order. The const
// on v2 and the marks In and Var show the direction.
int TServerMethods1Client::Select_KcDb(const QString& Client_Database, QString& Result_Str, const tp::OleVariant& v2, tp::OleVariant& v1)
{ return invoke(FSelect_KcDbCommand, "Select_KcDb", {In(Client_Database), Var(Result_Str), In(v2), Var(v1)}); }
// Update_Sl stands behind the answer, so v1 is not the last argument as it is in Select_KcDb. The
// filter is packed in v2.
int TServerMethods1Client::Select_KcCx(const QString& Client_Database, QString& Result_Str, const tp::OleVariant& v2, tp::OleVariant& v1, qint32 Update_Sl)
{ return invoke(FSelect_KcCxCommand, "Select_KcCx", {In(Client_Database), Var(Result_Str), In(v2), Var(v1), In(Update_Sl)}); }
// Has the same signature as Select_KcCx, so one filter variant type-checks for both. Whether its
// contents suit both is decided on the server, not here.
int TServerMethods1Client::Select_KcCx_CH(const QString& Client_Database, QString& Result_Str, const tp::OleVariant& v2, tp::OleVariant& v1, qint32 Update_Sl)
{ return invoke(FSelect_KcCx_CHCommand, "Select_KcCx_CH", {In(Client_Database), Var(Result_Str), In(v2), Var(v1), In(Update_Sl)}); }
// The Print_ calls carry no Result_Str, so a failure is known by the status alone. After a
// non-zero answer the caller must not take the message variable for this call's reason: it still
// holds an earlier text.
int TServerMethods1Client::Print_Cgdd(const QString& Client_Database, const QString& id)
{ return invoke(FPrint_CgddCommand, "Print_Cgdd", {In(Client_Database), In(id)}); }
int TServerMethods1Client::Print_Cgjh(const QString& Client_Database, const QString& id)
{ return invoke(FPrint_CgjhCommand, "Print_Cgjh", {In(Client_Database), In(id)}); }
int TServerMethods1Client::Print_Cgth(const QString& Client_Database, const QString& id)
{ return invoke(FPrint_CgthCommand, "Print_Cgth", {In(Client_Database), In(id)}); }
int TServerMethods1Client::Print_Xsdd(const QString& Client_Database, const QString& id)
{ return invoke(FPrint_XsddCommand, "Print_Xsdd", {In(Client_Database), In(id)}); }
int TServerMethods1Client::Print_Pfxs(const QString& Client_Database, const QString& id)
{ return invoke(FPrint_PfxsCommand, "Print_Pfxs", {In(Client_Database), In(id)}); }
int TServerMethods1Client::Print_Xsth(const QString& Client_Database, const QString& id)
{ return invoke(FPrint_XsthCommand, "Print_Xsth", {In(Client_Database), In(id)}); }
// The only Print_ method with a third value, the amount zl, passed by value and marked In.
int TServerMethods1Client::Print_Lsxs(const QString& Client_Database, const QString& id, tp::Currency zl)
{ return invoke(FPrint_LsxsCommand, "Print_Lsxs", {In(Client_Database), In(id), In(zl)}); }
int TServerMethods1Client::Print_Hycz(const QString& Client_Database, const QString& id)
{ return invoke(FPrint_HyczCommand, "Print_Hycz", {In(Client_Database), In(id)}); }
int TServerMethods1Client::Print_Kcbs(const QString& Client_Database, const QString& id)
{ return invoke(FPrint_KcbsCommand, "Print_Kcbs", {In(Client_Database), In(id)}); }
int TServerMethods1Client::Print_Kcby(const QString& Client_Database, const QString& id)
{ return invoke(FPrint_KcbyCommand, "Print_Kcby", {In(Client_Database), In(id)}); }
int TServerMethods1Client::Print_Kcdb(const QString& Client_Database, const QString& id)
{ return invoke(FPrint_KcdbCommand, "Print_Kcdb", {In(Client_Database), In(id)}); }
int TServerMethods1Client::Print_Kcpd(const QString& Client_Database, const QString& id)
{ return invoke(FPrint_KcpdCommand, "Print_Kcpd", {In(Client_Database), In(id)}); }
// Returns two variants, v_dj and v_mx, and takes the id last. Both answers have the same type, so
// a caller who exchanges the variables gets each result under the other's name.
int TServerMethods1Client::BluetoothPrint_Cgdd(const QString& Client_Database, QString& Result_Str, tp::OleVariant& v_dj, tp::OleVariant& v_mx, const QString& djid)
{ return invoke(FBluetoothPrint_CgddCommand, "BluetoothPrint_Cgdd", {In(Client_Database), Var(Result_Str), Var(v_dj), Var(v_mx), In(djid)}); }
int TServerMethods1Client::BluetoothPrint_Cgjh(const QString& Client_Database, QString& Result_Str, tp::OleVariant& v_dj, tp::OleVariant& v_mx, const QString& djid)
{ return invoke(FBluetoothPrint_CgjhCommand, "BluetoothPrint_Cgjh", {In(Client_Database), Var(Result_Str), Var(v_dj), Var(v_mx), In(djid)}); }
int TServerMethods1Client::BluetoothPrint_Cgth(const QString& Client_Database, QString& Result_Str, tp::OleVariant& v_dj, tp::OleVariant& v_mx, const QString& djid)
{ return invoke(FBluetoothPrint_CgthCommand, "BluetoothPrint_Cgth", {In(Client_Database), Var(Result_Str), Var(v_dj), Var(v_mx), In(djid)}); }
int TServerMethods1Client::BluetoothPrint_Xsdd(const QString& Client_Database, QString& Result_Str, tp::OleVariant& v_dj, tp::OleVariant& v_mx, const QString& djid)
{ return invoke(FBluetoothPrint_XsddCommand, "BluetoothPrint_Xsdd", {In(Client_Database), Var(Result_Str), Var(v_dj), Var(v_mx), In(djid)}); }
int TServerMethods1Client::BluetoothPrint_Pfxs(const QString& Client_Database, QString& Result_Str, tp::OleVariant& v_dj, tp::OleVariant& v_mx, const QString& djid)
{ return invoke(FBluetoothPrint_PfxsCommand, "BluetoothPrint_Pfxs", {In(Client_Database), Var(Result_Str), Var(v_dj), Var(v_mx), In(djid)}); }
int TServerMethods1Client::BluetoothPrint_Xsth(const QString& Client_Database, QString& Result_Str, tp::OleVariant& v_dj, tp::OleVariant& v_mx, const QString& djid)
{ return invoke(FBluetoothPrint_XsthCommand, "BluetoothPrint_Xsth", {In(Client_Database), Var(Result_Str), Var(v_dj), Var(v_mx), In(djid)}); }
// Ends in a capital DB, while the matching print call is Print_Kcdb. Copy the spelling from here,
// as it also forms the command member and the quoted name.
int TServerMethods1Client::BluetoothPrint_KcDB(const QString& Client_Database, QString& Result_Str, tp::OleVariant& v_dj, tp::OleVariant& v_mx, const QString& djid)
{ return invoke(FBluetoothPrint_KcDBCommand, "BluetoothPrint_KcDB", {In(Client_Database), Var(Result_Str), Var(v_dj), Var(v_mx), In(djid)}); }
// Adds a third answer, v_hy, between v_mx and djid. A caller must supply a variable for it even
// when it has no use for the content.
int TServerMethods1Client::BluetoothPrint_Hyxs(const QString& Client_Database, QString& Result_Str, tp::OleVariant& v_dj, tp::OleVariant& v_mx, tp::OleVariant& v_hy, const QString& djid)
{ return invoke(FBluetoothPrint_HyxsCommand, "BluetoothPrint_Hyxs", {In(Client_Database), Var(Result_Str), Var(v_dj), Var(v_mx), Var(v_hy), In(djid)}); }
// Returns v_dj alone; the three calls after it do the same. A call copied from the two-variant
// form must lose its v_mx argument.
int TServerMethods1Client::BluetoothPrint_Hycz(const QString& Client_Database, QString& Result_Str, tp::OleVariant& v_dj, const QString& djid)
{ return invoke(FBluetoothPrint_HyczCommand, "BluetoothPrint_Hycz", {In(Client_Database), Var(Result_Str), Var(v_dj), In(djid)}); }
int TServerMethods1Client::BluetoothPrint_Kcbs(const QString& Client_Database, QString& Result_Str, tp::OleVariant& v_dj, const QString& djid)
{ return invoke(FBluetoothPrint_KcbsCommand, "BluetoothPrint_Kcbs", {In(Client_Database), Var(Result_Str), Var(v_dj), In(djid)}); }
int TServerMethods1Client::BluetoothPrint_Kcby(const QString& Client_Database, QString& Result_Str, tp::OleVariant& v_dj, const QString& djid)
{ return invoke(FBluetoothPrint_KcbyCommand, "BluetoothPrint_Kcby", {In(Client_Database), Var(Result_Str), Var(v_dj), In(djid)}); }
int TServerMethods1Client::BluetoothPrint_Kcpd(const QString& Client_Database, QString& Result_Str, tp::OleVariant& v_dj, const QString& djid)
{ return invoke(FBluetoothPrint_KcpdCommand, "BluetoothPrint_Kcpd", {In(Client_Database), Var(Result_Str), Var(v_dj), In(djid)}); }
#ifndef TP_POS_BUILD
// From here to the end the methods exist only without TP_POS_BUILD. Clearing sends no variant, so
// an empty variant given to Update_Image is a different request from this one.
int TServerMethods1Client::Clear_Image(const QString& Client_Database, QString& Result_Str, const QString& p_id)
{ return invoke(FClear_ImageCommand, "Clear_Image", {In(Client_Database), Var(Result_Str), In(p_id)}); }
// v1 is the input and carries the content as a variant. The direction is the opposite of
// Read_Image, whose arguments otherwise look alike.
int TServerMethods1Client::Update_Image(const QString& Client_Database, QString& Result_Str, const QString& p_id, const tp::OleVariant& v1)
{ return invoke(FUpdate_ImageCommand, "Update_Image", {In(Client_Database), Var(Result_Str), In(p_id), In(v1)}); }
// v1 is filled by the server. A const variant is refused here but accepted by Update_Image, which
// guards one direction of a mix-up; a modifiable variable fits both, so check the name.
int TServerMethods1Client::Read_Image(const QString& Client_Database, QString& Result_Str, const QString& p_id, tp::OleVariant& v1)
{ return invoke(FRead_ImageCommand, "Read_Image", {In(Client_Database), Var(Result_Str), In(p_id), Var(v1)}); }
#endif
