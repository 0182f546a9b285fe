#include "Module.h"

#include "client_shell/FormNames.h"
#include "client_shell/FormRegistry.h"

void registerMasterDataForms()
{
    // FormRegistry::Register(tp::forms::Goods, "商品资料", FormRegistry::docked<TF_Goods>("F_Goods"));
}
