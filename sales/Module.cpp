#include "Module.h"

#include "TF_S_XS_TH.h"

#include "client_shell/FormNames.h"
#include "client_shell/FormRegistry.h"

void registerSalesForms()
{
    namespace n = tp::forms;
    FormRegistry::Register(n::TF_S_XS_TH, QStringLiteral("销售及退货查询"), FormRegistry::docked<::TF_S_XS_TH>(QStringLiteral("F_S_XS_TH")));
}
