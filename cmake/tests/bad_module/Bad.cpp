// A module file that reaches into another module: the include check must refuse it.
#include "sales/F_S_XS.h"
