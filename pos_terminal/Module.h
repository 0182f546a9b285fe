#pragma once
// The point-of-sale terminal: its forms are registered by the program's main, which then runs the
// terminal (single instance, data module, sale window with its start-up wizard, message loop).
void registerPosTerminalForms();
// The program after the application object exists; answers the exit code.
int runPosTerminal();
