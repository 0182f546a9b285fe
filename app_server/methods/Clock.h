#pragma once
// The server's clock: the time every row a method writes is stamped with (defined in Cells.cpp).
#include <QDate>
#include <QDateTime>
#include <QString>

namespace srv::clock {
QDateTime current();
QDate date();
QString now();   // "yyyy-mm-dd hh:mm:ss"
QString today(); // "yyyy-mm-dd"
} // namespace srv::clock
