#pragma once
// The heap settings every program of the system makes once, first thing in its main.
//
// An answer of 100,000 rows is some 10 MB on the wire and twice that decoded, allocated and freed
// on every query. With the allocator's defaults each such block is mapped afresh and handed back
// when freed (or the heap's top is trimmed), so every query pays the first touch of each page again
// and each trim sends the other cores a TLB flush. The settings keep freed memory for the next
// query, up to a bound: at most kTrimThreshold of free memory at the top of each arena; a block of
// kMmapThreshold or more that the free memory cannot hold gets pages of its own, given back when freed.
//
// The same values as a GLIBC_TUNABLES text, for processes this code does not start itself (the test
// programs under CTest): kGlibcTunables.
namespace tp::heap {

// Free memory at the top of an arena that is kept instead of handed back.
inline constexpr long kTrimThreshold = 128L << 20;
// Blocks at least this large are mapped on their own (the allocator's upper bound for the setting).
inline constexpr long kMmapThreshold = 32L << 20;
// Extra memory asked for whenever an arena grows, so that growing in steps is not a call each.
inline constexpr long kTopPad = 16L << 20;

inline constexpr char kGlibcTunables[] =
    "glibc.malloc.trim_threshold=134217728:glibc.malloc.mmap_threshold=33554432:glibc.malloc.top_pad=16777216";

// Applies the three settings; false when the allocator refused one (another C library).
bool tune();

} // namespace tp::heap
