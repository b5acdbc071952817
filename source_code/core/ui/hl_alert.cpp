// The modal alert: the worker path, the unattended path, the native box and
// the drawn sub-window 994 with its own turns of the event loop.

#include "core/ui/hl_alert.h"

#include <algorithm>
#include <cstdio>
#include <unistd.h>
#include <vector>

#include "core/OGL/OGL_2d.h"
#include "core/OGL/OGL_context.h"
#include "core/OGL/OGL_extensions.h"
#include "core/OGL/OGL_text.h"
#include "core/thread/UTL_thread.h"
#include "core/ui/butn.h"
#include "core/ui/hl_frame.h"
#include "core/ui/hl_globals.h"
#include "core/ui/hl_init.h"
#include "core/ui/hl_thread.h"
#include "core/ui/hl_wins.h"
#include "core/ui/keys.h"
#include "core/ui/playback.h"
#include "core/utils/UTL_cmdline.h"
#include "core/utils/UTL_exce.h"
#include "core/utils/UTL_lang.h"
#include "core/utils/UTL_log.h"
#include "core/utils/UTL_translate.h"
#include "platform/WIN_app.h"
#include "platform/window/WIN_dialogs.h"
#include "platform/window/WIN_events.h"
#include "platform/WIN_process.h"

namespace {

// OGL_string's centred justification.
constexpr int k_text_centred = 1;

// 1 while an alert is shown on the main thread: the alert's own turns of the
// event loop run the whole frame, which may raise another.
int in_alert = 0;

// The end of a fatal alert: the short shut-down (which closes the log), the
// quit flag, and the process ends without running static destructors, since
// workers may still be writing.
[[noreturn]] void fatal_end(int status)
{
	MACIBM_finishup(0);
	WIN_quit_app();
	fflush(nullptr);
	_exit(MACIBM_exit_status(status));
}

// Where the alert's texts and the location line stand (sub-window units).
constexpr float k_text_y[] = {215.0f, 175.0f, 135.0f, 95.0f};
constexpr float k_location_y = 55.0f;
// The lowest baseline inside the panel (its bottom edge is at 35).
constexpr float k_lowest_baseline = 40.0f;

// The texts the alert draws, laid out once: they do not change while it shows.
std::vector<MACIBM_alert_text> drawn_texts(const std::string& t1, const std::string& t2, const std::string& t3,
					   const std::string& t4, int mode, const std::string& location)
{
	const MACIBM_alert_fourth fourth = MACIBM_alert_read_fourth(t4);
	std::vector<MACIBM_alert_text> texts = {{t1, k_text_y[0]}, {t2, k_text_y[1]}, {t3, k_text_y[2]}};
	if (!fourth.link && !fourth.button_label)
		texts.push_back({t4, k_text_y[3]});
	if (mode == 3)
		texts.push_back({location, k_location_y});
	const float wrap = 0.9f * wins.win_w;
	MACIBM_alert_measure m;
	m.line_step = OGL_line_step();
	m.lowest = k_lowest_baseline;
	m.lines_of = [wrap](const std::string& t) { return OGL_count_lines(t, wrap); };
	m.fit = [wrap](const std::string& t, int lines) { return OGL_fit_lines(t, wrap, lines); };
	return MACIBM_alert_layout(texts, m);
}

// Whether the alert is to end without an answer: the run is ending from
// outside (a quit asked for since it came up, a signal, a failed walk) or the
// window's close button was pressed.
struct alert_exit_watch {
	int quits = WIN_quit_requests();
	int closes = WIN_close_requests();
	bool ended() const
	{
		return WIN_quit_requests() != quits || WIN_quit_signal() != 0 || playback_failed() ||
		       WIN_close_requests() != closes;
	}
};

// The drawing may start in the middle of anyone's drawing: GL into a known
// 2-D form.
void reset_gl_for_alert()
{
	for (int i = 0; i < 30; ++i)
		glExt.glGetError();
	OGL_nrml_colors();
	if (OGL_context* c = OGL_current_ctx())
		c->bind_framebuffer(0);
	glExt.glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
	if (OGL_context* c = OGL_current_ctx())
		c->set_scissor_test(false);
	glExt.glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
}

// One pass of the drawn alert; true when it was dismissed in it.
bool alert_pass(const std::vector<MACIBM_alert_text>& texts, const std::string& t4, int mode)
{
	OGL_plot_back_col();
	BTN_fillwin(1, 24);
	BTN_subwin(0.0f, 16, -1.0f, 35.0f, -1.0f, -1.0f, "", &wx, &wy);

	const float w = wins.win_w;
	std::string label;
	float centre = float(int(w * 0.5f));

	if (mode != 0) {
		const MACIBM_alert_fourth fourth = MACIBM_alert_read_fourth(t4);
		const float cx = w / 2.0f, wrap = 0.9f * w;
		// t1 to t4 (unless t4 is a link or a label) and, in mode 3, the
		// location line.
		for (const MACIBM_alert_text& t : texts)
			OGL_string(52, cx, t.y, t.text, wrap, 0, k_text_centred, 1.0f);
		label = UTL_translate_string("Understood", 0);
		if (fourth.button_label)
			label = fourth.label;
		if (fourth.link) {
			centre = float(int(w * 2.0f / 3.0f));
			if (BTN_action(w / 3.0f, 18.0f, 0.0f, 0, 1, UTL_translate_string("Learn More", 0), "-")) {
				return_hit = 1;
				WIN_open_url(t4.c_str());
			}
		}
	} else {
		std::vector<int> languages;
		UTL_lang_get_languages(languages);
		for (size_t i = 0; i < languages.size(); ++i)
			BTN_is_int(w / 2.0f - 25.0f, 180.0f - 20.0f * float(i), &mnw.lang, languages[i],
				   UTL_lang_get_button(languages[i]));
		stls.win_title = "Language/";
		label = "Accept";
	}

	const int fired = BTN_action(centre, 18.0f, 0.0f, 0, 1, label, "-");
	if (fired || return_hit || (mode != 0 && escape_hit)) {
		return_hit = escape_hit = 0;
		return true;
	}
	return false;
}

} // namespace

int MACIBM_exit_status(int status)
{
	if (const int sig = WIN_quit_signal())
		return 128 + sig;
	return playback_failed() ? 1 : status;
}

std::vector<MACIBM_alert_text> MACIBM_alert_layout(std::vector<MACIBM_alert_text> texts, const MACIBM_alert_measure& m)
{
	// Empty texts take no room.
	texts.erase(
		std::remove_if(texts.begin(), texts.end(), [](const MACIBM_alert_text& t) { return t.text.empty(); }),
		texts.end());
	std::vector<int> full, lines;
	std::vector<float> own_y;
	for (const MACIBM_alert_text& t : texts) {
		own_y.push_back(t.y);
		full.push_back(std::max(1, m.lines_of(t.text)));
		lines.push_back(std::min(full.back(), k_alert_max_lines));
	}
	// Each text at its own height, or a line and a half below the one above
	// when that one reaches lower; while the last would run out of the
	// panel, the text with the most lines gives one up.
	const float gap = m.line_step * 0.5f;
	while (true) {
		float below = texts.empty() ? 0.0f : own_y[0] + m.line_step + gap; // the first stays where it is
		for (size_t i = 0; i < texts.size(); ++i) {
			texts[i].y = std::min(own_y[i], below - m.line_step - gap);
			below = texts[i].y - float(lines[i] - 1) * m.line_step;
		}
		if (texts.empty() || below >= m.lowest)
			break;
		size_t most = 0;
		for (size_t i = 1; i < texts.size(); ++i)
			if (lines[i] >= lines[most])
				most = i;
		if (lines[most] == 1)
			break;
		--lines[most];
	}
	for (size_t i = 0; i < texts.size(); ++i)
		if (lines[i] < full[i])
			texts[i].text = m.fit(texts[i].text, lines[i]);
	return texts;
}

MACIBM_alert_fourth MACIBM_alert_read_fourth(const std::string& t4)
{
	MACIBM_alert_fourth f{false, false, ""};
	f.link = t4.size() > 7 && t4.compare(0, 7, "http://") == 0;
	f.button_label = t4.size() > 5 && t4.compare(0, 2, "[ ") == 0 && t4.compare(t4.size() - 2, 2, " ]") == 0;
	if (f.button_label)
		f.label = t4.substr(2, t4.size() - 4);
	return f;
}

void MACIBM_shell_alert(const std::string& t1, const std::string& t2, const std::string& t3, const std::string& t4,
			MACIBM_alert_mode_t mode, const char* file, int line)
{
	const int saved_win = wins.cur_win;

	if (THREAD_is_inited() && !THREAD_is_main_thread()) {
		exce_class e(t1, t2, t3, t4, file, line, mode);
		THREAD_send_exception(e);
		return;
	}

	const std::string location = MACIBM_alert_location(file, line);

	if (cmdline.has_option("--fps_test") || cmdline.has_option("--qa_script")) {
		// Unattended: nothing is shown, nothing is saved.
		MACIBM_alert_log_box(t1, t2, t3, t4, location);
		aviorel_log_flush();
		if (mode == 2 || mode == 3) {
			fflush(nullptr);
			_exit(1);
		}
		return;
	}

	const bool nested = in_alert != 0;
	const bool native = !ogl_inited || nested;

	// A walk of the test harness that did not expect this alert has failed,
	// and so has one that meets the native box, which no walk can answer:
	// the run ends at once, saying which.
	const std::string& named = !t1.empty() ? t1 : !t2.empty() ? t2 : !t3.empty() ? t3 : t4;
	if (playback_alert_unexpected(mode, named, native)) {
		MACIBM_alert_log_box(t1, t2, t3, t4, location);
		fatal_end(1);
	}

	in_alert = 1;

	if (native) {
		WIN_standard_alert(t1 + "\n" + t2 + "\n" + t3 + "\n" + t4);
	} else if (!(t1.empty() && t2.empty() && t3.empty() && t4.empty())) {
		reset_gl_for_alert();
		const float mouse_x = mnw.mouse_x, mouse_y = mnw.mouse_y;
		const alert_exit_watch exit_watch;
		wins.start_win(k_alert_win);
		const std::vector<MACIBM_alert_text> texts =
			mode != 0 ? drawn_texts(t1, t2, t3, t4, mode, location) : std::vector<MACIBM_alert_text>();
		while (wins.cur_win == k_alert_win) {
			// A run that ends from outside (or the close button) takes
			// the alert as dismissed: a warning returns, a fatal alert
			// ends the program as after its button.
			const bool ended = exit_watch.ended();
			if (ended || alert_pass(texts, t4, mode)) {
				if (mode == 2 || mode == 3)
					break; // the sub-window stays 994 until the end
				wins.start_win(saved_win);
				mnw.mouse_x = mouse_x;
				mnw.mouse_y = mouse_y;
				if (ended)
					break;
			}
			if (wins.cur_win == k_alert_win)
				MACIBM_event_proc_once();
		}
	}

	if (mode != 0 || nested)
		MACIBM_alert_log_box(t1, t2, t3, t4, location);
	if (nested || mode == 3)
		fatal_end(1);
	if (mode == 2)
		fatal_end(0);
	in_alert = 0;
}
