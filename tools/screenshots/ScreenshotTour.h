#pragma once
// The pictures of the documentation: a walk through the main screens of a
// window, a picture of the screen saved into `folder` at each step, and the
// end of the program; on the way it runs format 1001 and checks it.
#include <QString>

namespace quenara {

class MainWindow;

void startScreenshotTour(MainWindow& window, const QString& folder);

}  // namespace quenara
