#pragma once

// Loads Qt's own Russian translations (qtbase_ru), so that the standard file and folder choosers, the print
// dialogs and the buttons Qt draws itself speak Russian whatever the system's language. False when the file is
// missing; the program still works, with those texts in English.
bool InstallQtTranslations();
