/*
 * Enters the master-data forms in the form registry. One call to registerMasterDataForms() ties
 * each form's name constant to a caption and to an opener built from the form's class, either
 * modal or docked. The openers are templates over the classes, which is why the header of each
 * form is included here.
 */
#include "Module.h"

#include "F_ChangePassword.h"
#include "F_Chain.h"
#include "F_Company.h"
#include "F_Log.h"
#include "F_Part.h"
#include "F_PartBasic.h"
#include "F_PartBegin.h"
#include "F_Set_Customer.h"
#include "F_Set_CustomerAdd.h"
#include "F_Set_Initialization.h"
#include "F_Set_Other.h"
#include "F_Set_Parameter.h"
#include "F_Set_Personnel.h"
#include "F_Set_Provide.h"
#include "F_Set_ProvideAdd.h"
#include "F_Set_Settlement.h"
#include "F_Set_Use.h"
#include "F_Set_WareHouse.h"
#include "F_Ys_Set.h"
#include "F_cxfa.h"

#include "client_shell/FormNames.h"
#include "client_shell/FormRegistry.h"

// In each entry n::TF_X is the registered name and ::TF_X the class, two different things with the
// same spelling. A new form needs its constant in tp::forms, its header above and one entry here.
void registerMasterDataForms()
{
    namespace n = tp::forms;
    // This caption is also used for TF_Part below, so a caption alone does not identify a form;
    // the name constant does.
    FormRegistry::Register(n::TF_PartBasic, QStringLiteral("商品信息"), FormRegistry::modal<::TF_PartBasic>(true));
    FormRegistry::Register(n::TF_Set_Parameter, QStringLiteral("参数设置"), FormRegistry::modal<::TF_Set_Parameter>(true));
    FormRegistry::Register(n::TF_Company, QStringLiteral("本单位基本信息"), FormRegistry::modal<::TF_Company>(true));
    FormRegistry::Register(n::TF_Ys_Set, QStringLiteral("手机颜色"), FormRegistry::modal<::TF_Ys_Set>());
    FormRegistry::Register(n::TF_Log, QStringLiteral("查看日志"), FormRegistry::modal<::TF_Log>(true));
    FormRegistry::Register(n::TF_Set_Initialization, QStringLiteral("系统初始化"), FormRegistry::modal<::TF_Set_Initialization>());
    // The constant and the class both write SET in capitals here, unlike the neighbouring entries.
    FormRegistry::Register(n::TF_SET_UpdateDB, QStringLiteral("升级数据库"), FormRegistry::modal<::TF_SET_UpdateDB>());
    FormRegistry::Register(n::TF_Set_Other, QStringLiteral("其它设置"), FormRegistry::modal<::TF_Set_Other>());
    FormRegistry::Register(n::TF_Set_WareHouse, QStringLiteral("仓库设置"), FormRegistry::modal<::TF_Set_WareHouse>(true));
    FormRegistry::Register(n::TF_Chain, QStringLiteral("分店设置"), FormRegistry::modal<::TF_Chain>());
    FormRegistry::Register(n::TF_Set_Settlement, QStringLiteral("付款方式(现金银行)设置"), FormRegistry::modal<::TF_Set_Settlement>(true));
    FormRegistry::Register(n::TF_Set_SettlementAdd, QStringLiteral("付款方式"), FormRegistry::modal<::TF_Set_SettlementAdd>());
    FormRegistry::Register(n::TF_Set_Use, QStringLiteral("操作员设置"), FormRegistry::modal<::TF_Set_Use>(true));
    // Docked forms also pass a string, which is the class name without its leading T. A
    // TMasterList window takes its objectName from Setup::form, where the same style of name is
    // used, such as "F_Part".
    FormRegistry::Register(n::TF_Set_Personnel, QStringLiteral("员工设置"), FormRegistry::docked<::TF_Set_Personnel>(QStringLiteral("F_Set_Personnel")));
    FormRegistry::Register(n::TF_Set_PersonnelAdd, QStringLiteral("添加员工"), FormRegistry::modal<::TF_Set_PersonnelAdd>());
    FormRegistry::Register(n::TF_ChangePassword, QStringLiteral("修改当前操作员密码"), FormRegistry::modal<::TF_ChangePassword>());
    FormRegistry::Register(n::TF_Part, QStringLiteral("商品信息"), FormRegistry::docked<::TF_Part>(QStringLiteral("F_Part")));
    FormRegistry::Register(n::TF_PartBegin, QStringLiteral("商品期初建账"), FormRegistry::modal<::TF_PartBegin>(true));
    FormRegistry::Register(n::TF_Set_CustomerAdd, QStringLiteral("添加客户"), FormRegistry::modal<::TF_Set_CustomerAdd>(true));
    FormRegistry::Register(n::TF_Set_Customer, QStringLiteral("客户信息"), FormRegistry::docked<::TF_Set_Customer>("F_Set_Customer"));
    FormRegistry::Register(n::TF_Set_ProvideAdd, QStringLiteral("添加供货商"), FormRegistry::modal<::TF_Set_ProvideAdd>(true));
    FormRegistry::Register(n::TF_Set_Provide, QStringLiteral("供货商设置"), FormRegistry::docked<::TF_Set_Provide>("F_Set_Provide"));
    FormRegistry::Register(n::TF_cxfa, QStringLiteral("促销方案"), FormRegistry::docked<::TF_cxfa>("F_cxfa"));
}
