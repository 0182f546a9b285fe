#include "HeapTuning.h"

#include <cstdlib> // defines __GLIBC__ on glibc
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace tp::heap {

static_assert(kTrimThreshold == 134217728 && kMmapThreshold == 33554432 && kTopPad == 16777216,
              "kGlibcTunables spells the same values");

bool tune()
{
#if defined(__GLIBC__)
    // a fixed mmap threshold also stops the allocator from moving it (and the trim threshold) itself
    bool ok = mallopt(M_MMAP_THRESHOLD, int(kMmapThreshold)) == 1;
    ok = mallopt(M_TRIM_THRESHOLD, int(kTrimThreshold)) == 1 && ok;
    ok = mallopt(M_TOP_PAD, int(kTopPad)) == 1 && ok;
    return ok;
#else
    return false;
#endif
}

} // namespace tp::heap
