// The engine's keep-or-overwrite and stop-or-continue prompts, drawn in
// their modal sub-windows with the widget kit.

#include "app/Installer-f/wizard_prompts.h"

#include <algorithm>

#include "app/Installer-f/ins_common.h"
#include "core/OGL/OGL_2d.h"
#include "core/OGL/OGL_text.h"
#include "core/ui/butn.h"
#include "core/ui/hl_frame.h"
#include "core/ui/hl_globals.h"
#include "core/ui/hl_wins.h"
#include "core/utils/UTL_shell_globals.h"
#include "core/utils/UTL_translate.h"
#include "platform/WIN_app.h"

namespace {

// A prompt is drawn only in the program's window while it runs.
bool window_up()
{
	return ogl_inited && cons.con_window[0] != nullptr && !WIN_is_app_done();
}

bool still_current(int id)
{
	return wins.cur_win == id && !WIN_is_app_done();
}

// The lowest baselines of the prompts' texts: above their upper buttons.
constexpr float k_select_lowest = 54.0f;
constexpr float k_abort_lowest = 72.0f;

// The way out of a loop that ended without an answer: a sub-window left
// current by a quitting application goes back to the full window.
void leave_unanswered(int id)
{
	if (wins.cur_win == id)
		wins.start_win(0);
}

} // namespace

void wizard_install_prompts()
{
	ins_prompt_handlers h;
	h.select = wizard_select_alert;
	h.abort = wizard_abort_alert;
	ins_set_prompt_handlers(h);
}

select_alert_texts UTIL_select_alert_texts(int is_delete)
{
	auto tr = [](const char* english) { return UTL_translate_string(english, 0); };
	select_alert_texts t;
	if (is_delete) {
		t.first = tr("I am about to DELETE:");
		t.second = tr("because we no longer use this file, but it appears you have modified it. What to do?");
		t.replace = tr("DELETE THE OLD FILE");
		t.replace_every = tr("DELETE EVERY OLD FILE IN THIS DIRECTORY");
	} else {
		t.first = tr("I am about to install:");
		t.second = tr("but it appears you have modified this file. What to do?");
		t.replace = tr("OVERWRITE THE OLD FILE");
		t.replace_every = tr("OVERWRITE EVERY OLD FILE IN THIS DIRECTORY");
	}
	t.keep = tr("KEEP THE OLD FILE");
	t.keep_every = tr("KEEP EVERY OLD FILE IN THIS DIRECTORY");
	t.cancel = tr("CANCEL THE WHOLE INSTALLATION!");
	return t;
}

int wizard_select_alert(const std::string& path, int is_delete)
{
	if (!window_up())
		return k_select_cancel;
	wins.start_win(k_select_win);
	while (still_current(k_select_win)) {
		const select_alert_texts t = UTIL_select_alert_texts(is_delete);
		OGL_plot_back_col();
		BTN_fillwin(1, 24);
		const float wrap = wins.win_w - 40;
		float y = OGL_string(52, 20, 110, t.first, wrap, 0, 0, 1);
		// The path takes the lines the question leaves above the buttons.
		const float step = OGL_line_step();
		const int question_lines = std::max(1, OGL_count_lines(t.second, wrap));
		const int path_lines = int((y - 10 - 10 - k_select_lowest - float(question_lines - 1) * step) / step);
		y = OGL_string(52, 20, y - 10, OGL_fit_lines(path, wrap, path_lines), wrap, 0, 0, 1);
		OGL_string(52, 20, y - 10, t.second, wrap, 0, 0, 1);

		struct button {
			int answer;
			prompt_button_place at;
			float width;
			const std::string& label;
		};
		const button buttons[] = {
			{k_select_replace, k_select_replace_at, 160, t.replace},
			{k_select_keep, k_select_keep_at, 160, t.keep},
			{k_select_replace_folder, k_select_replace_folder_at, 280, t.replace_every},
			{k_select_keep_folder, k_select_keep_folder_at, 280, t.keep_every},
			{k_select_cancel, k_select_cancel_at, 220, t.cancel},
		};
		for (const button& b : buttons) {
			if (BTN_action(float(b.at.x), float(b.at.y), b.width, 0, 1, b.label, "-")) {
				wins.start_win(0);
				return b.answer;
			}
		}
		MACIBM_event_proc_once();
	}
	leave_unanswered(k_select_win);
	return k_select_cancel;
}

int wizard_abort_alert(const std::string& title, const std::string& label1, const std::string& text1,
		       const std::string& label2, const std::string& text2)
{
	if (!window_up())
		return k_abort_unanswered;
	wins.start_win(k_abort_win);
	if (wins.cur_win != k_abort_win)
		return k_abort_unanswered;
	while (still_current(k_abort_win)) {
		OGL_plot_back_col();
		BTN_fillwin(1, 24);
		// A title with a long path in it keeps above the buttons.
		const int title_lines = 1 + int((160 - k_abort_lowest) / OGL_line_step());
		OGL_string(52, 20, 160, OGL_fit_lines(title, wins.win_w - 40, title_lines), wins.win_w - 40, 0, 0, 1);
		OGL_string(52, 150, 53, text1, wins.win_w - 210, 0, 0, 1);
		OGL_string(52, 150, 28, text2, wins.win_w - 210, 0, 0, 1);
		if (BTN_action(float(k_abort_first_at.x), float(k_abort_first_at.y), 100, 0, 1, label1, "-")) {
			wins.start_win(0);
			return k_abort_first;
		}
		if (BTN_action(float(k_abort_second_at.x), float(k_abort_second_at.y), 100, 0, 1, label2, "-")) {
			wins.start_win(0);
			return k_abort_second;
		}
		MACIBM_event_proc_once();
	}
	leave_unanswered(k_abort_win);
	return k_abort_unanswered;
}
