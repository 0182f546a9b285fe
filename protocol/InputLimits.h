#pragma once
// The largest amount, price or quantity a user enters: the entry boxes refuse more, and the server
// refuses it from any client.
#include "Currency.h"

namespace tp {

inline constexpr qint64 kLargestEntryUnits = 999999999;
inline constexpr double kLargestEntry = double(kLargestEntryUnits);
// Within ±kLargestEntry.
inline bool entryFits(Currency c) { return c <= Currency::fromInt(kLargestEntryUnits) && c >= Currency::fromInt(-kLargestEntryUnits); }
inline bool entryFits(double v) { return v <= kLargestEntry && v >= -kLargestEntry; }

} // namespace tp
