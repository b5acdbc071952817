#ifndef WIZARD_DRIVER_H
#define WIZARD_DRIVER_H

// The per-frame wizard driver: one frame of the installer's main screen. The
// shell's end-of-frame hook calls it while no modal sub-window is current;
// the entry hands it to the shell (MACIBM_set_app_update) before the loop.
void APP_update();

#endif
