#pragma once
// Every name the form registry knows, written once: the shell's frames, menus, toolbar and timers
// bind and open forms by these names, and the modules register their forms under them. A form
// name is the form's class name; a few names are actions of a module ("Send_Hysr": the birthday
// text run). A name that is new is added here, in its group.
#include <QLatin1String>
#include <QString>
#include <QStringList>

// X(name) for each name.
#define TP_FORM_NAMES(X) \
    /* purchasing */ \
    X(TF_P_Purchase) X(TF_P_TH) X(TF_P_RKTH) X(TF_FK) X(TF_p_DD) X(TF_P_cghz) X(TF_p_ghsspxs) \
    X(TF_p_ghssjgz) X(TF_p_jjfx) X(TF_p_jhyfx) X(TFzhcx) X(TF_Ghsjb) X(TF_ghschkc) X(TF_ghschxsqk) \
    X(TF_Temp_dj) \
    /* sales */ \
    X(TF_S_XS) X(TF_S_XSTH) X(TF_S_XS_TH) X(TF_SK) X(TF_S_HH) X(TF_S_DD) X(TF_khjh) X(TF_spxsfx) \
    X(TF_s_khxsfx) X(TF_hygztj) X(TF_s_khsjgz) X(TF_s_khxfnl) X(TF_s_ygxsfx) X(TF_s_zxsptj) \
    X(TF_s_xsrb) X(TF_s_xsyb) X(TF_s_xsyfx) X(TF_s_xshz) X(TF_chcx) X(TF_POS_xscx) \
    /* stock */ \
    X(TF_KC_Change) X(TF_Kc_ChangeSh) X(TF_KC_ChangeCX) X(TF_Bsd) X(TF_Byd) X(TF_KcPd) X(TF_chbg) \
    X(TF_BsByCX) X(TF_kc_chkcqk) X(TF_kc_kcfbqk) X(TF_kc_jxcbdqk) X(TF_KC_BJ) \
    /* members */ \
    X(TF_member_hylx) X(TF_member_jffa) X(TF_ic) X(TF_Member) X(TF_member_hycz) X(TF_member_hyjf) \
    X(TF_MemberXF) \
    /* points, SMS, reminders */ \
    X(TF_Integral_Add) X(TF_Integral_Dec) \
    /* members: the member record, types, top-up, cards and import dialogs */ \
    X(TF_MemberBasic) X(TF_M_BasicMoney) X(TF_M_TypeBasic) X(TF_M_Money) X(TF_hyczyh) X(TF_Print_Setup) \
    X(TF_M_Change) X(TF_M_InputMerber_New) \
    /* finance */ \
    X(TF_Money_Out) X(TF_Money_In) X(TF_Money_Yh) X(TF_Money_Jyqk) X(TF_Money_OutAdd) X(TF_Money_InAdd) \
    X(TF_Set_Fy_Sr) \
    /* repair */ \
    X(TF_Wx_Wxdj) X(TF_Wx_Fcwx) X(TF_Wx_Scfh) X(TF_Wx_Gjpg) X(TF_Wx_Pg) X(TF_Wx_Wxwc) X(TF_Wx_Khqj) \
    X(TF_Wx_Wxxm) X(TF_Wx_Wxd) X(TF_Wx_Wxjscx) X(TF_Wx_Ygwxtj) X(TF_Wxxm_Add) X(TF_Wx_WxdAdd) X(TF_Wx_Sms) X(TF_Wxdj_Add) X(TF_Wx_KhqjAdd) \
    X(TF_Wx_KhqjAdd1) X(TF_Wx_GjAdd) X(TF_Wx_PgAdd) X(TF_Wx_WxwcAdd) X(TF_Wx_FcwxAdd) X(TF_Wx_Plfc) X(TF_Wx_Fcfh) \
    /* settings and master data */ \
    X(TF_Part) X(TF_Set_Provide) X(TF_Set_Customer) X(TF_Set_WareHouse) X(TF_Set_Personnel) \
    X(TF_Set_Use) X(TF_Set_Other) X(TF_cxfa) X(TF_PartBegin) X(TF_Set_Parameter) X(TF_Report) \
    X(TF_Set_Settlement) X(TF_Log) \
    /* record dialogs opened from the pickers */ \
    X(TF_PartBasic) X(TF_Set_CustomerAdd) X(TF_Set_ProvideAdd) X(TF_Set_SettlementAdd) X(TF_Set_PersonnelAdd) \
    /* toolbar, menus, timers */ \
    X(TF_KC_Stock) X(TF_yybb) X(TF_Remind) X(TF_jb) X(TF_SMS) X(TF_Chain) X(TF_Ys_Set) \
    X(TF_ChangePassword) X(TF_Company) X(TF_Set_Initialization) X(TF_SET_UpdateDB) X(TF_Set_BarCode) \
    X(Send_Hysr) \
    /* the terminal's dialogs opened by its keys */ \
    X(TF_bdxp) X(TF_xsjl) X(TF_xp) X(TF_POS_th) X(TF_Net_ZT) X(TF_Data_Update) X(TF_Update_Server) \
    X(TF_PaySetup)

namespace tp::forms {

#define TP_FORM_NAME_CONSTANT(n) inline constexpr QLatin1String n{#n};
TP_FORM_NAMES(TP_FORM_NAME_CONSTANT)
#undef TP_FORM_NAME_CONSTANT

// All the names, in the order above.
inline QStringList all()
{
#define TP_FORM_NAME_ITEM(n) QString(n),
    return {TP_FORM_NAMES(TP_FORM_NAME_ITEM)};
#undef TP_FORM_NAME_ITEM
}

inline bool known(const QString& name) { return all().contains(name); }

} // namespace tp::forms
