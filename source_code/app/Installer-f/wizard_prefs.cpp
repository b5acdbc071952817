// The General Preferences window.

#include "app/Installer-f/wizard_prefs.h"

#include <algorithm>
#include <string>

#include "app/Installer-f/wizard_driver.h"
#include "core/OGL/OGL_2d.h"
#include "core/sockets/UTL_http.h"
#include "core/thread/UTL_thread.h"
#include "core/ui/butn.h"
#include "core/ui/butn_text.h"
#include "core/ui/hl_frame.h"
#include "core/ui/hl_lang.h"
#include "core/ui/hl_wins.h"
#include "core/utils/APP_settings.h"
#include "core/utils/UTL_lang.h"
#include "core/utils/UTL_shell_globals.h"
#include "core/utils/UTL_translate.h"
#include "platform/WIN_app.h"

std::vector<int> prefs_offered_languages(const std::vector<int>& available)
{
	std::vector<int> out = available;
	for (int gone : {4, 6, 7}) {
		const auto it = std::find(out.begin(), out.end(), gone);
		if (it != out.end())
			out.erase(it);
	}
	return out;
}

void prefs_language_position(int i, float& x, float& y)
{
	x = float(100 * (i / 3) + 50);
	y = float(250 - 20 * (i % 3));
}

void handle_prefs()
{
	wins.start_win(k_prefs_win);
	// A run that ends (a signal, the test harness) closes the window too.
	const int quits = WIN_quit_requests();
	while (wins.cur_win == k_prefs_win) {
		if (WIN_quit_requests() != quits || WIN_quit_signal() != 0) {
			wins.start_win(0);
			break;
		}
		// The window's passes run outside the driver: pace them alike, so an
		// open window does not spin where the swap does not wait.
		const int sleep = wizard_pacing_ms(xtim.gl_frame_time);
		if (sleep > 0)
			UTL_sleep(sleep);

		OGL_plot_back_col();
		BTN_fillwin(1, 24);
		BTN_subwin(0, 16, -1, -1, -1, -1, UTL_translate_string("General Preferences", 0), nullptr, nullptr);

		// The list's items 0 to 2 are os 1 to 3; the list clamps, so 0 (all
		// systems) shows, and becomes, Macintosh.
		stg.os -= 1;
		BTN_textlist(
			250, 300, &stg.os, UTL_translate_string("Macintosh-Windows-Linux", 0),
			UTL_translate_string("Operating System to download Aviorel for:|(Install and copy the entire "
					     "Aviorel folder to another computer if you like)",
					     0),
			'-');
		stg.os += 1;

		std::vector<int> available;
		UTL_lang_get_languages(available);
		const std::vector<int> offered = prefs_offered_languages(available);
		for (size_t i = 0; i < offered.size(); ++i) {
			float x, y;
			prefs_language_position(int(i), x, y);
			// Also the language already chosen: its translation loads again.
			if (BTN_is_int(x, y, &mnw.lang, offered[i], UTL_lang_get_button(offered[i])))
				MACIBM_setupforlang();
		}

		std::string proxy;
		UTL_get_proxy_host(proxy);
		if (BTN_enterstring(85, 40, &proxy, 255, UTL_translate_string("-proxy host", 0), 455, 1))
			UTL_set_proxy_host(proxy);

		MACIBM_event_proc_once();
	}
}
