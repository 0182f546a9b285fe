/*
 * Declares the write statements of the members forms as constant data, each pairing an SQL shape
 * with one field per question mark in the same order. The points scheme and its remarks need a
 * rights item, while the card settings, bonus tiers and SMS window state a reason for being open.
 * Most statements update a settings table without a where clause and each touches only its own
 * columns, so saving one part of a form leaves the rest alone. The extern declarations in the
 * header make these constants visible to other files, and all() lists them for the catalogue.
 */
#include "StatementsMembers.h"

namespace tp::Statements::members {

namespace R = tp::Rights;
using K = Kind;

// ---- points scheme: its own item; factors as the boxes take them, whole points within theirs ----

// the whole-number boxes of the scheme take 0 .. 999999999
constexpr double kLargestPoints = 999999999;

// The server rule adds what the Money kind alone does not state here: jf_je and jf_jf may have at
// most two decimals, so 1.25 passes and 1.255 does not. The mode and the flag are not amounts and
// are bounded by their fields.
const Statement pointsBasis{
    .name = "members.pointsBasis",
    .shape = "update Member_JF set jf_zt=?, jf_je=?, jf_jf=?, jf_tjsp=?",
    .fields = {{.column = "Member_JF.jf_zt", .kind = K::Integer, .max = 2, .caption = "积分方式"},
               {.column = "Member_JF.jf_je", .kind = K::Money, .caption = "每消费金额"},
               {.column = "Member_JF.jf_jf", .kind = K::Money, .caption = "积分数"},
               {.column = "Member_JF.jf_tjsp", .kind = K::Flag, .caption = "特价商品不参与积分"}},
    .right = {.anyOf = {R::PointsScheme}},
    .serverRule = kPointsFactorRule,
};

// Writes to the same table as pointsBasis but to other columns, so the two can be saved in either
// order. rq3 is Text, unlike the dates rq1 and rq2, because it holds chosen weekdays. The
// multiplier is a whole number and needs no decimals rule.
const Statement pointsBonusDays{
    .name = "members.pointsBonusDays",
    .shape = "update Member_JF set jf_Double_zt=?, rq1=?, rq2=?, rq3=?, jf_Double_sr=?, jf_Double_sl=?",
    .fields = {{.column = "Member_JF.jf_Double_zt", .kind = K::Integer, .max = 2, .caption = "双倍积分方式"},
               {.column = "Member_JF.rq1", .kind = K::Date, .caption = "双倍积分开始日期"},
               {.column = "Member_JF.rq2", .kind = K::Date, .caption = "双倍积分结束日期"},
               {.column = "Member_JF.rq3", .kind = K::Text, .caption = "指定星期"},
               {.column = "Member_JF.jf_Double_sr", .kind = K::Flag, .caption = "会员生日成倍积分"},
               {.column = "Member_JF.jf_Double_sl", .kind = K::Integer, .max = kLargestPoints, .caption = "积分倍数"}},
    .right = {.anyOf = {R::PointsScheme}},
};

// The value is how many points are worth one yuan: 100 means that 100 points take one yuan off. It
// is a whole number, so the decimals rule is not needed.
const Statement pointsRedemption{
    .name = "members.pointsRedemption",
    .shape = "update Member_JF set jfxf=?",
    .fields = {{.column = "Member_JF.jfxf", .kind = K::Integer, .max = kLargestPoints, .caption = "积分抵一元"}},
    .right = {.anyOf = {R::PointsScheme}},
};

// The value is the spending that earns one point, so 10 means one point for ten yuan. Only the row
// with this id changes; child categories keep their own value. mustExist refuses an id that is no
// longer in Part_Class, where the update would match nothing.
const Statement categoryPoints{
    .name = "members.categoryPoints",
    .shape = "update Part_Class set jf=? where id=?",
    .fields = {{.column = "Part_Class.jf", .kind = K::Money, .caption = "多少元积一分"},
               {.column = "Part_Class.id", .kind = K::Integer, .mustExist = "Part_Class.id", .caption = "商品类型"}},
    .right = {.anyOf = {R::PointsScheme}},
    .serverRule = kPointsFactorRule,
};

// Flag and points are written together, so switching the special points off must still send the
// number that is to be kept. Here the value is points per piece, a whole number, not an amount per
// point as in categoryPoints.
const Statement goodsPoints{
    .name = "members.goodsPoints",
    .shape = "update PartBasic set p_jf_zt=?, p_jf=? where p_id=?",
    .fields = {{.column = "PartBasic.p_jf_zt", .kind = K::Flag, .caption = "启用特殊积分"},
               {.column = "PartBasic.p_jf", .kind = K::Integer, .max = kLargestPoints, .caption = "消费一件积分"},
               {.column = "PartBasic.P_ID", .kind = K::Text, .mustExist = "PartBasic.P_ID", .caption = "商品编号"}},
    .right = {.anyOf = {R::PointsScheme}},
};

// ---- the points dialogs' remarks --------------------------------------------------------------

const Statement pointsAddPresets{
    .name = "members.pointsAddPresets",
    .shape = "update Sys_Setup set jfbz_add=?",
    .fields = {{.column = "Sys_Setup.jfbz_add", .kind = K::Text, .caption = "积分备注"}},
    .right = {.anyOf = {R::PointsManagement}},
};

// Has its own column beside jfbz_add, so the remarks for adding and for taking off points are kept
// apart. The text sent replaces the old one entirely.
const Statement pointsDecPresets{
    .name = "members.pointsDecPresets",
    .shape = "update Sys_Setup set jfbz_dec=?",
    .fields = {{.column = "Sys_Setup.jfbz_dec", .kind = K::Text, .caption = "积分备注"}},
    .right = {.anyOf = {R::PointsManagement}},
};

// ---- card settings ------------------------------------------------------------------------------

const Statement cardSettings{
    .name = "members.cardSettings",
    .shape = "update Sys_Setup set IC=?, IC_LX=?, IC_DK=?, IC_MM=?",
    .fields = {{.column = "Sys_Setup.IC", .kind = K::Flag, .caption = "启用IC卡"},
               {.column = "Sys_Setup.IC_LX", .kind = K::Integer, .max = 1, .caption = "IC卡类型"},
               {.column = "Sys_Setup.IC_DK", .kind = K::Integer, .max = 3, .caption = "读卡器端口"},
               {.column = "Sys_Setup.IC_MM", .kind = K::Text, .caption = "IC卡密码"}},
    .right = {.open = "the card reader settings open without a rights item, on their own and in the member centre"},
};

// ---- top-up bonus tiers: no rights item; amounts as a top-up takes them -------------------------

const char* const kTierOpen = "the bonus tier list of the member centre has no rights item";

// No id is sent, so the table has to supply it; topUpTierChange and topUpTierDelete find the tier
// by that id.
const Statement topUpTierAdd{
    .name = "members.topUpTierAdd",
    .shape = "insert into hyczyh (mc, czje, yhje, bz) values (?, ?, ?, ?)",
    .fields = {{.column = "hyczyh.mc", .kind = K::Text, .caption = "优惠名称"},
               {.column = "hyczyh.czje", .kind = K::Money, .caption = "储值金额"},
               {.column = "hyczyh.yhje", .kind = K::Money, .caption = "赠送金额"},
               {.column = "hyczyh.bz", .kind = K::Text, .caption = "备注"}},
    .right = {.open = kTierOpen},
};

// The id comes last because its question mark stands in the where clause. All four values are
// written each time, so unchanged ones must be sent as well.
const Statement topUpTierChange{
    .name = "members.topUpTierChange",
    .shape = "update hyczyh set mc=?, czje=?, yhje=?, bz=? where id=?",
    .fields = {{.column = "hyczyh.mc", .kind = K::Text, .caption = "优惠名称"},
               {.column = "hyczyh.czje", .kind = K::Money, .caption = "储值金额"},
               {.column = "hyczyh.yhje", .kind = K::Money, .caption = "赠送金额"},
               {.column = "hyczyh.bz", .kind = K::Text, .caption = "备注"},
               {.column = "hyczyh.id", .kind = K::Integer, .caption = "储值优惠"}},
    .right = {.open = kTierOpen},
};

// If the tier is already gone, the where clause matches nothing and no other tier is affected.
const Statement topUpTierDelete{
    .name = "members.topUpTierDelete",
    .shape = "delete from hyczyh where id=?",
    .fields = {{.column = "hyczyh.id", .kind = K::Integer, .caption = "储值优惠"}},
    .right = {.open = kTierOpen},
};

// ---- the SMS window: no rights item ---------------------------------------------------------------

const char* const kSmsOpen = "the SMS window opens without a rights item";

// Replaces name, password and network together. To change the password alone use smsPassword,
// which leaves the other two as they are.
const Statement smsAccount{
    .name = "members.smsAccount",
    .shape = "update SMS_SYS set SMS_Name=?, SMS_Pass=?, net=?",
    .fields = {{.column = "SMS_SYS.SMS_Name", .kind = K::Text, .caption = "用户名称"},
               {.column = "SMS_SYS.SMS_Pass", .kind = K::Text, .caption = "用户密码"},
               {.column = "SMS_SYS.net", .kind = K::Integer, .max = 1, .caption = "网络"}},
    .right = {.open = kSmsOpen},
};

// Writes the same column as smsAccount, so whichever of the two runs last decides the password.
const Statement smsPassword{
    .name = "members.smsPassword",
    .shape = "update SMS_SYS set SMS_Pass=?",
    .fields = {{.column = "SMS_SYS.SMS_Pass", .kind = K::Text, .caption = "用户密码"}},
    .right = {.open = kSmsOpen},
};

// Kept apart from the account so that ticking the box does not require sending the password again.
const Statement smsAutoLogin{
    .name = "members.smsAutoLogin",
    .shape = "update SMS_SYS set Auto_dl=?",
    .fields = {{.column = "SMS_SYS.Auto_dl", .kind = K::Flag, .caption = "自动登录"}},
    .right = {.open = kSmsOpen},
};

// Each reminder has one statement for its switch and one for its text. Turning a reminder off
// therefore keeps the template for later.
const Statement smsBirthdaySwitch{
    .name = "members.smsBirthdaySwitch",
    .shape = "update SMS_SYS set hysr=?",
    .fields = {{.column = "SMS_SYS.hysr", .kind = K::Flag, .caption = "会员生日提醒"}},
    .right = {.open = kSmsOpen},
};

// Replaces the template without looking at the switch, so a text can be prepared while the
// reminder is off.
const Statement smsBirthdayText{
    .name = "members.smsBirthdayText",
    .shape = "update SMS_SYS set hysr_nr=?",
    .fields = {{.column = "SMS_SYS.hysr_nr", .kind = K::Text, .caption = "短信内容"}},
    .right = {.open = kSmsOpen},
};

// The pair hyjf and hyjf_nr follows the birthday pair: the plain column is the switch, the one
// ending in _nr the text.
const Statement smsTopUpSwitch{
    .name = "members.smsTopUpSwitch",
    .shape = "update SMS_SYS set hyjf=?",
    .fields = {{.column = "SMS_SYS.hyjf", .kind = K::Flag, .caption = "会员交费提醒"}},
    .right = {.open = kSmsOpen},
};

const Statement smsTopUpText{
    .name = "members.smsTopUpText",
    .shape = "update SMS_SYS set hyjf_nr=?",
    .fields = {{.column = "SMS_SYS.hyjf_nr", .kind = K::Text, .caption = "短信内容"}},
    .right = {.open = kSmsOpen},
};

// This switch concerns sales to members; sales to customers have their own in khxf, so one can be
// on while the other is off.
const Statement smsMemberSaleSwitch{
    .name = "members.smsMemberSaleSwitch",
    .shape = "update SMS_SYS set hyxf=?",
    .fields = {{.column = "SMS_SYS.hyxf", .kind = K::Flag, .caption = "会员消费提醒"}},
    .right = {.open = kSmsOpen},
};

const Statement smsMemberSaleText{
    .name = "members.smsMemberSaleText",
    .shape = "update SMS_SYS set hyxf_nr=?",
    .fields = {{.column = "SMS_SYS.hyxf_nr", .kind = K::Text, .caption = "短信内容"}},
    .right = {.open = kSmsOpen},
};

// The last of the four reminders here. The repair template in khwx and khwx_nr is in the same
// table but is written by repair.smsTemplate, which does need a rights item.
const Statement smsCustomerSaleSwitch{
    .name = "members.smsCustomerSaleSwitch",
    .shape = "update SMS_SYS set khxf=?",
    .fields = {{.column = "SMS_SYS.khxf", .kind = K::Flag, .caption = "客户消费提醒"}},
    .right = {.open = kSmsOpen},
};

const Statement smsCustomerSaleText{
    .name = "members.smsCustomerSaleText",
    .shape = "update SMS_SYS set khxf_nr=?",
    .fields = {{.column = "SMS_SYS.khxf_nr", .kind = K::Text, .caption = "短信内容"}},
    .right = {.open = kSmsOpen},
};

// Deletes all records at once; there is no slot to limit it by date or receiver.
const Statement smsLogClear{
    .name = "members.smsLogClear",
    .shape = "delete from SMS_Record",
    .fields = {},
    .right = {.open = kSmsOpen},
};

// A statement added above must be entered here too: the extern declaration alone makes it usable
// in code but does not put it in the catalogue.
QList<const Statement*> all()
{
    return {&pointsBasis,       &pointsBonusDays,     &pointsRedemption, &categoryPoints,        &goodsPoints,
            &pointsAddPresets,  &pointsDecPresets,    &cardSettings,     &topUpTierAdd,          &topUpTierChange,
            &topUpTierDelete,   &smsAccount,          &smsPassword,      &smsAutoLogin,          &smsBirthdaySwitch,
            &smsBirthdayText,   &smsTopUpSwitch,      &smsTopUpText,     &smsMemberSaleSwitch,   &smsMemberSaleText,
            &smsCustomerSaleSwitch, &smsCustomerSaleText, &smsLogClear};
}

} // namespace tp::Statements::members
