// The per-frame wizard driver. The pages are not drawn yet: a frame of the
// main screen draws nothing.

#include "app/Installer-f/wizard_driver.h"

void APP_update() {}
