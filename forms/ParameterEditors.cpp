#include "ParameterEditors.h"

namespace quenara {

Screen* createParameterEditor(int /*format*/, const ScreenContext& /*context*/) {
    // Each editor is added here as it is built.
    return nullptr;
}

}  // namespace quenara
