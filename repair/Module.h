#pragma once
// The repair module: its forms are registered here, by the program's main, before the main window
// is made.
void registerRepairForms();
