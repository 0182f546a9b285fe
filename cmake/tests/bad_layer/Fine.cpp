// What a library over the widgets may include.
#include "client_shell/widgets/DBGridEh.h"
#include "server_access/MsgService.h"
#include "Local.h"
#include <QString>
