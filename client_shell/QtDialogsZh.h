#pragma once
// The Chinese texts of Qt's own standard dialogs (file, print, page setup, print preview, input and
// message boxes), carried by the programs themselves: a machine without Qt's translation catalogue
// still shows these dialogs in Chinese.
class QTranslator;

namespace U_Public {

// The project's catalogue of the dialogs' texts (a translator of its own).
QTranslator* QtDialogsTranslator();

// Installs, once, the project's catalogue and then, when withQtCatalogue and Qt's Chinese
// catalogue is installed on the machine, Qt's (which then comes first for the texts it has).
void InstallQtTranslations(bool withQtCatalogue = true);

} // namespace U_Public
