/*
 * Gives the docked sample form its only content, a window title.
 */
#include "F_Sample.h"

TF_Sample::TF_Sample() { setWindowTitle(QStringLiteral("商品销售")); }
