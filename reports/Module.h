#pragma once
// The reports module: the purchase reports and analyses, registered here by the program's main
// before the main window is made.
void registerReportForms();
