// The rest of the shell is open to the terminal, also names that only begin like a refused folder.
#include "client_shell/widgets/DBGridEh.h"
#include "client_shell/U_Print.h"
#include "client_shell/documentsIndex.h"
#include "client_shell/queriesMenu.h"
