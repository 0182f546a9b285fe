/*
 * Registers the module's forms by running both groups in turn.
 */
#include "Module.h"

#include "Registration.h"

void registerMembersForms()
{
    registerMemberRecordForms();
    registerPointsSmsForms();
}
