#include "F_Form1.h"
#include "U_Pos_Sale.h"

namespace pos {

void checkout() {}
void Gd_Qd(TForm1&) {}

} // namespace pos
