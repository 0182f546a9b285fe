#include "Registration.h"

void registerPointsSmsForms()
{
}
