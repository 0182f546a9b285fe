#include "Module.h"

#include "TF_FK.h"
#include "TF_Ghsjb.h"
#include "TF_P_Purchase.h"
#include "TF_P_RKTH.h"
#include "TF_P_TH.h"
#include "TF_p_DD.h"

#include "client_shell/FormNames.h"
#include "client_shell/FormRegistry.h"

void registerPurchasingForms()
{
    namespace n = tp::forms;
    // docked from the purchase frame; the register, the order form and the query make them by name
    FormRegistry::Register(n::TF_P_Purchase, QStringLiteral("商品入库单"),
                           FormRegistry::docked<::TF_P_Purchase>(QStringLiteral("F_P_Purchase")), FormRegistry::maker<::TF_P_Purchase>());
    FormRegistry::Register(n::TF_P_TH, QStringLiteral("商品退货"), FormRegistry::docked<::TF_P_TH>(QStringLiteral("F_p_th")),
                           FormRegistry::maker<::TF_P_TH>());
    FormRegistry::Register(n::TF_P_RKTH, QStringLiteral("进退货查询"), FormRegistry::docked<::TF_P_RKTH>(QStringLiteral("F_P_RKTH")),
                           FormRegistry::maker<::TF_P_RKTH>());
    // docked from the purchase frame after right 2.6
    FormRegistry::Register(n::TF_FK, QStringLiteral("付款账务"), FormRegistry::docked<::TF_FK>(QStringLiteral("f_fk")));
    // docked after right 2.12; the receipt makes it by name as its order chooser
    FormRegistry::Register(n::TF_p_DD, QStringLiteral("采购订单"), FormRegistry::docked<::TF_p_DD>(QStringLiteral("F_p_DD")),
                           FormRegistry::maker<::TF_p_DD>());
    // docked from the purchase frame after right 2.23
    FormRegistry::Register(n::TF_Ghsjb, QStringLiteral("供货商价保"), FormRegistry::docked<::TF_Ghsjb>(QStringLiteral("F_Ghsjb")));
}
