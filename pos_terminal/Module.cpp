#include "Module.h"

void registerPosTerminalForms() {}

int runPosTerminal() { return 0; }
