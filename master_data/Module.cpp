#include "Module.h"

#include "F_PartBasic.h"

#include "client_shell/FormNames.h"
#include "client_shell/FormRegistry.h"

void registerMasterDataForms()
{
    FormRegistry::Register(tp::forms::TF_PartBasic, QStringLiteral("商品信息"), FormRegistry::modal<TF_PartBasic>(true));
}
