#include "TimeZone.h"

#include <cstdlib>
#include <ctime>
#include <unistd.h>

namespace tp::timezone {

bool pin()
{
    if (std::getenv("TZ")) return false;
    if (::access("/etc/localtime", R_OK) != 0) return false;
    // the value the C library and Qt both read as "the machine's zone", not as a zone's name
    ::setenv("TZ", ":/etc/localtime", 0);
    ::tzset();
    return true;
}

} // namespace tp::timezone
