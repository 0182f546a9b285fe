#pragma once
// The finance module: its forms are registered here, by the program's main, before the main window
// is made.
void registerFinanceForms();
