// Layers beneath and the module's own headers are fine.
#include "Fine.h"
#include "client_shell/FormRegistry.h"
#include "sub/Own.h"
#include "../bad_module/Fine.h"
