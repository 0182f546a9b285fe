// A terminal file that takes a shell part the terminal does without: the include check must refuse it.
#include "client_shell/documents/PostingRoad.h"
#include <client_shell/queries/SalesQuery.h>
