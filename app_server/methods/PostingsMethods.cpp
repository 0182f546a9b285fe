#include "Call.h"

namespace srv {

void registerPostingMethods(MethodRegistry&) {}

} // namespace srv
