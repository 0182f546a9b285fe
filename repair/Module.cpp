#include "Module.h"

#include "client_shell/FormNames.h"
#include "client_shell/FormRegistry.h"

void registerRepairForms()
{
}
