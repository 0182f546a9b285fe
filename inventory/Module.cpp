#include "Module.h"

#include "TF_KcPd.h"

#include "client_shell/FormNames.h"
#include "client_shell/FormRegistry.h"

void registerInventoryForms()
{
    namespace n = tp::forms;
    FormRegistry::Register(n::TF_KcPd, QStringLiteral("库存盘点"), FormRegistry::docked<::TF_KcPd>(QStringLiteral("F_KcPd")));
}
