#include "Registration.h"

void registerMemberRecordForms()
{
}
