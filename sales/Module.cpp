#include "Module.h"

#include "TF_S_HH.h"
#include "TF_S_DD.h"
#include "TF_S_XS.h"
#include "TF_S_XSTH.h"
#include "TF_S_XS_TH.h"
#include "TF_SK.h"
#include "TF_khjh.h"
#include "TF_Temp_dj.h"

#include "client_shell/FormNames.h"
#include "client_shell/FormRegistry.h"

void registerSalesForms()
{
    namespace n = tp::forms;
    FormRegistry::Register(n::TF_S_XS, QStringLiteral("商品销售"), FormRegistry::docked<::TF_S_XS>(QStringLiteral("F_S_XS")),
                           FormRegistry::maker<::TF_S_XS>());
    FormRegistry::Register(n::TF_S_XSTH, QStringLiteral("销售退货"), FormRegistry::docked<::TF_S_XSTH>(QStringLiteral("F_S_XSTH")),
                           FormRegistry::maker<::TF_S_XSTH>());
    FormRegistry::Register(n::TF_S_HH, QStringLiteral("销售换货"), FormRegistry::docked<::TF_S_HH>(QStringLiteral("F_S_hh")));
    // docked after right 3.15 (the sales frame's row); the sale makes its own chooser
    FormRegistry::Register(n::TF_S_DD, QStringLiteral("销售订单"), FormRegistry::docked<::TF_S_DD>(QStringLiteral("F_S_DD")),
                           FormRegistry::maker<::TF_S_DD>());
    FormRegistry::Register(n::TF_khjh, QStringLiteral("客户借货管理"), FormRegistry::docked<::TF_khjh>(QStringLiteral("F_khjh")));
    FormRegistry::Register(n::TF_S_XS_TH, QStringLiteral("销售及退货查询"), FormRegistry::docked<::TF_S_XS_TH>(QStringLiteral("F_S_XS_TH")));
    // docked from the sales frame; the sale and the return make it by name and show it modally
    FormRegistry::Register(n::TF_SK, QStringLiteral("收款账务"), FormRegistry::docked<::TF_SK>(QStringLiteral("F_SK")),
                           FormRegistry::maker<::TF_SK>());
    // docked from the navigation frames; the document forms make it by name as their chooser
    FormRegistry::Register(n::TF_Temp_dj, QStringLiteral("查询临时保存单"), FormRegistry::docked<::TF_Temp_dj>(QStringLiteral("F_Temp_dj")),
                           FormRegistry::maker<::TF_Temp_dj>());
}
