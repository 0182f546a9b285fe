#include "ClientModules.h"

#include "master_data/Module.h"

void registerClientModules()
{
    registerMasterDataForms();
}
