// The per-frame wizard driver. The pages are not drawn yet: a frame paces
// itself and draws the background.

#include "app/Installer-f/wizard_driver.h"

#include "core/OGL/OGL_2d.h"
#include "core/OGL/OGL_colr.h"
#include "core/thread/UTL_thread.h"
#include "core/utils/UTL_shell_globals.h"

void APP_update()
{
	// About 30 frames a second.
	if (xtim.gl_frame_time < 0.03f)
		UTL_sleep(int((0.033f - xtim.gl_frame_time) * 1000.0f));
	colr.col_assign(112, 1, 1, 1);
	// The background image, one texel a pixel, from the window's lower left.
	const float W = float(wins.pix_w), H = float(wins.pix_h);
	OGL_2dquad(1009, 112, 1, 0, H, 0, H / 1024, W, H, W / 1024, H / 1024, W, 0, W / 1024, 0, 0, 0, 0, 0, 1, 0);
}
