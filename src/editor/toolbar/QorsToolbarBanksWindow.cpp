// Bank mode: the banks-and-presets window that drops down from the preset name.

#include "editor/QorsEditor.h"
#include "editor/toolbar/QorsToolbar.h"

void QorsToolbar::showBanksAndPresetsPanel_() {}
