#pragma once
// The write statements of the members forms: the points scheme, the points presets, the card
// settings, the top-up bonus tiers and the SMS window's settings and log.
#include "Statements.h"

namespace tp::Statements::members {

// points scheme (积分方案设置)
extern const Statement pointsBasis;      // jf_zt, jf_je, jf_jf, jf_tjsp
extern const Statement pointsBonusDays;  // jf_Double_zt, rq1, rq2, rq3, jf_Double_sr, jf_Double_sl
extern const Statement pointsRedemption; // jfxf
extern const Statement categoryPoints;   // jf, id
extern const Statement goodsPoints;      // p_jf_zt, p_jf, p_id
// the remarks offered by the points add and take-off dialogs
extern const Statement pointsAddPresets; // the text
extern const Statement pointsDecPresets; // the text
// card settings (会员IC卡设置): IC, IC_LX, IC_DK, IC_MM
extern const Statement cardSettings;
// top-up bonus tiers
extern const Statement topUpTierAdd;    // mc, czje, yhje, bz
extern const Statement topUpTierChange; // mc, czje, yhje, bz, id
extern const Statement topUpTierDelete; // id
// the SMS window
extern const Statement smsAccount;  // SMS_Name, SMS_Pass, net
extern const Statement smsPassword; // SMS_Pass
extern const Statement smsAutoLogin;
// the four reminders: switch (0 or 1) and template text, in the window's order
extern const Statement smsBirthdaySwitch, smsBirthdayText;
extern const Statement smsTopUpSwitch, smsTopUpText;
extern const Statement smsMemberSaleSwitch, smsMemberSaleText;
extern const Statement smsCustomerSaleSwitch, smsCustomerSaleText;
extern const Statement smsLogClear;

// The rule of the points factors: each amount slot at most two decimals, as the scheme's boxes take.
inline constexpr const char* kPointsFactorRule = "members.pointsFactor";

// Every statement declared here, for the catalogue.
QList<const Statement*> all();

} // namespace tp::Statements::members
