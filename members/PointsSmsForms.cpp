#include "Registration.h"

#include "TF_SMS.h"

#include "client_shell/FormNames.h"
#include "client_shell/FormRegistry.h"

void registerPointsSmsForms()
{
    FormRegistry::Register(tp::forms::TF_SMS, QStringLiteral("短信群发"), FormRegistry::modal<TF_SMS>(true), FormRegistry::maker<TF_SMS>());
}
