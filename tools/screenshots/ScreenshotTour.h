#pragma once
// The pictures of the documentation: a walk through the main screens of a
// window, a picture of the screen saved into `folder` at each step, and the
// end of the program; on the way it runs format 1001 and checks it. The
// export's picture is taken on its own walk, on a company whose books of 2025
// are closed (quenara-demo --ag 2025): every format of the year generated and
// exported.
#include <QString>

namespace quenara {

class MainWindow;

void startScreenshotTour(MainWindow& window, const QString& folder);
void startExportScreenshot(MainWindow& window, const QString& folder);

}  // namespace quenara
