#include "Module.h"

#include "TF_P_cghz.h"

#include "client_shell/FormNames.h"
#include "client_shell/FormRegistry.h"

void registerReportForms()
{
    namespace n = tp::forms;
    FormRegistry::Register(n::TF_P_cghz, QStringLiteral("采购汇总报表"), FormRegistry::docked<::TF_P_cghz>(QStringLiteral("F_P_cghz")));
}
