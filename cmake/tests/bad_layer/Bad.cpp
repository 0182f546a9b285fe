// A library beneath the shell that reaches above it: each of these is refused.
#include <client_shell/U_Public_Session.h>
#include "../../../client_shell/F_Main.h"
#include "Other.h"
