/*
 * Calls the registration function of each business module in turn, after the SMS actions, so that
 * one call fills the registry from which FormRegistry later lists and opens windows by name.
 */
#include "ClientModules.h"

#include "client_shell/F_Set_BarCode.h"
#include "client_shell/U_SMS.h"
#include "finance/Module.h"
#include "master_data/Module.h"
#include "members/Module.h"
#include "sales/Module.h"
#include "purchasing/Module.h"
#include "inventory/Module.h"
#include "repair/Module.h"
#include "reports/Module.h"

void registerClientModules()
{
    U_Public::registerSmsActions();
    registerPrintForms();
    registerMasterDataForms();
    registerSalesForms();
    registerPurchasingForms();
    registerInventoryForms();
    registerFinanceForms();
    registerMembersForms();
    registerRepairForms();
    registerReportForms();
}
