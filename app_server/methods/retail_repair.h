#pragma once
// The terminal's sale posting, the repair order methods and the average-cost change
// (registered by registerMemberMoneyRepairMethods).

namespace srv {
class MethodRegistry;
void registerRetailSaleMethods(MethodRegistry& r); // Save_HyXs
void registerRepairMethods(MethodRegistry& r);     // Update_Wxjldj, Update_Wxxm, Update_WxPj, Delete_WxPj
void registerCostChangeMethods(MethodRegistry& r); // Update_ChangeCB
} // namespace srv
