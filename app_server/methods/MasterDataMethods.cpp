// The master-data methods: goods, promotions, opening stock, parties, employees, warehouses,
// branches, operators, settlement methods and the company record (files master_*.cpp).
#include "app_server/Call.h"
#include "master_common.h"

namespace srv {

void registerMasterDataMethods(MethodRegistry& r)
{
    master::registerGoods(r);
    master::registerPromotions(r);
    master::registerParties(r);
    master::registerStaff(r);
    master::registerOrganisation(r);
}

} // namespace srv
