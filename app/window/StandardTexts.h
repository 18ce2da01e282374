#pragma once
// Qt's own texts in Spanish: the buttons of the message boxes ("Aceptar",
// "Sí", "No") and the text boxes' menu ("Deshacer", "Copiar", ...). The
// translation travels inside the program, so no system file is needed.

namespace quenara {

// Installs the translation for the whole run (once; later calls do nothing).
// False when the embedded translation cannot be loaded.
bool installStandardTexts();

}  // namespace quenara
