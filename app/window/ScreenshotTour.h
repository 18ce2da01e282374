#pragma once
// A developer's aid for the documentation: with QUENARA_SCREENSHOT set to a
// folder, the program walks through its main screens after start-up, saves a
// picture of the screen at each step and ends; on the way it runs format 1001
// and checks it.
#include <QString>

namespace quenara {

class MainWindow;

// Starts the walk when the variable is set; false otherwise.
bool startScreenshotTour(MainWindow& window);

}  // namespace quenara
