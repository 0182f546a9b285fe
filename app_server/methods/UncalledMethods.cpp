#include "Call.h"

namespace srv {

void registerUncalledMethods(MethodRegistry&) {}

} // namespace srv
