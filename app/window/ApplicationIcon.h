#pragma once
// The program's icon (the one the desktop entry names), for its windows.
#include <QIcon>

namespace quenara {

QIcon applicationIcon();

}  // namespace quenara
