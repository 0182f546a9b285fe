#include "Call.h"

namespace srv {

void registerMasterDataMethods(MethodRegistry&) {}

} // namespace srv
