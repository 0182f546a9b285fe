#include "F_Form1.h"
#include "U_Pos_Sale.h"

namespace pos {

void checkout() {}

} // namespace pos
