#include "Call.h"

namespace srv {

void registerMemberMoneyRepairMethods(MethodRegistry&) {}

} // namespace srv
