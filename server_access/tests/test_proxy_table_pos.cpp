// The same checks against the terminal's build of the proxy (this target defines TP_POS_BUILD):
// 170 operations, four of them without W_Name.
#include "test_proxy_table.cpp"
