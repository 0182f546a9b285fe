/*
 * Enters the sample form in the registry, docked under the name F_S_XS.
 */
#include "Module.h"
#include "F_Sample.h"

#include "client_shell/FormNames.h"
#include "client_shell/FormRegistry.h"

void registerSampleModuleForms()
{
    FormRegistry::Register(tp::forms::TF_S_XS, QStringLiteral("商品销售"), FormRegistry::docked<TF_Sample>(QStringLiteral("F_S_XS")));
}
