// Reaches the server by a relative path: refused too.
#include "../../../../app_server/Server.h"
#include "../../client_shell/FormRegistry.h"
