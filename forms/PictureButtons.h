#pragma once
// The picture buttons of the editors: pictures painted here, so that the
// program carries no image files.
#include <QIcon>

class QPushButton;
class QWidget;

namespace quenara {

enum class Picture { First, Previous, Next, Last, New, Delete, Leave, Save, Print };

QIcon picture(Picture which);

// A button showing `which`, named `name` and read out as `tip`; `showTip`
// also shows `tip` when the mouse rests on it.
QPushButton* pictureButton(QWidget* parent, const char* name, const char* tip, Picture which, bool showTip);

}  // namespace quenara
