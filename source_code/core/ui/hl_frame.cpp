// The frame hooks, one turn, and the two sub-window actions input triggers.

#include "core/ui/hl_frame.h"

#include "core/OGL/OGL_camera.h"
#include "core/TEX/TEX_obj.h"
#include "core/ui/butn.h"
#include "core/ui/cmnd.h"
#include "core/ui/help.h"
#include "core/ui/hl_globals.h"
#include "core/ui/hl_label_art.h"
#include "core/ui/hl_wins.h"
#include "core/ui/keys.h"
#include "core/ui/mbar.h"
#include "core/ui/qtim.h"
#include "core/ui/playback.h"
#include "core/ui/recorder.h"
#include "core/utils/UTL_shell.h"
#include "platform/window/WIN_events.h"

int last_lang = 8;

namespace {

void (*s_app_update)() = nullptr;

bool modal(int id)
{
	return MACIBM_subwin(id).modal;
}

} // namespace

void MACIBM_set_app_update(void (*app_update)())
{
	s_app_update = app_update;
}

int MACIBM_pre_event_proc()
{
	static int win_started = 0;

	return_hit = escape_hit = delete_hit = 0;
	mnw.btn_down[0] = mnw.btn_down[1] = 0;
	mnw.btn_up[0] = mnw.btn_up[1] = 0;
	mnw.key_went_down = 0;

	if (wins.cur_win == -1)
		wins.cur_win = 0;
	if (!win_started) {
		win_started = 1;
		wins.start_win(wins.cur_win);
	}
	interaction_recorder::instance().per_frame();
	return 1;
}

void MACIBM_post_event_proc()
{
	mnw.cursor = 0;
	xtim.xtim_update();
	keys.run_repeat_keys();
	cmnd.refresh_all_HACK();
	if (mbar.mbar_in_any_menu())
		MACIBM_handle_click(0);
	BTN_begin_focus_ring();

	if (!modal(wins.cur_win)) {
		// The wizard may run a modal window of its own in here and return
		// once it is closed.
		if (s_app_update)
			s_app_update();
		xtim.first_frame = 0;
		if (!modal(wins.cur_win)) {
			help.mouse_help_per_wind(wins.cur_win);
			mbar.mbar_draw_menu_bar();
		}
	}
	mbar.mbar_draw_menus();
	qtim.mov_per_frame();
	// A state line the test harness asked for reads the frame just presented.
	playback_end_of_frame();
	// Textures whose release other threads queued go here, on the main thread.
	TEX_obj::delete_some_texes();
	if (mnw.lang != last_lang) {
		MACIBM_load_label_art(mnw.lang);
		last_lang = mnw.lang;
	}
	// A worker's fatal alert is shown here, on the main thread.
	THREAD_check_deferred_alerts();
}

void MACIBM_event_proc_once()
{
	WIN_event_loop_once([] { MACIBM_pre_event_proc(); }, MACIBM_post_event_proc);
}

void MACIBM_close_win()
{
	BTN_zap_boxes(1);
	OGL_sbuff();
	return_hit = escape_hit = 0;
	wins.start_win(0);
}

void MACIBM_handle_click(int)
{
	mbar.mbar_select_an_item_click();
	mbar.popup_owner = 0;
	if (!MACIBM_subwin(wins.cur_win).close_boxes)
		return;
	const float x = mnw.mouse_x, y = mnw.mouse_y, w = wins.win_w, h = wins.win_h;
	const bool top = h - 20.0f <= y && y <= h;
	const bool left = 0.0f <= x && x <= 25.0f, right = w - 25.0f <= x && x <= w;
	if (top && (left || right))
		MACIBM_close_win();
}

int has_shiftkey()
{
	return WIN_has_shiftkey();
}
