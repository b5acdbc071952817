// The per-frame wizard driver.
//   1. Decisions: pacing, the progress fill, a bottom-bar button's hit test
//      and look
//   2. One frame: the page asked, the bar's buttons, the page change
//   3. The program's own io: drawing and what a frame starts
//
// Bottom-bar buttons react to the frame in which the left button goes down
// inside the label box (all four edges included), not to the release:
//
//   enabled  inside  held   look (body, label row)    fired
//   yes      yes     yes    12 pressed, pressed row   when btn_down this frame
//   yes      yes     no     11, hovered row           when btn_down this frame
//   yes      no      -      11, normal row            no
//   no       yes     -      13 (col disabled), normal when btn_down (callers ignore it)
//   no       no      -      13 or 11 by col, normal   no
//
// A frame's page change (after the page's go and the bar):
//   - the page's own answer (go returned another page): no veto;
//   - a change the user made (button, choice, Return): the old page may veto;
//   - then the old page closes and the new one opens (the open chain), or the
//     application quits, or the simulator is launched.
// A Quit that fired ends the frame's page work: its page was closed once, and
// nothing else opens.

#include "app/Installer-f/wizard_driver.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "app/Installer-f/ins_common.h"
#include "app/Installer-f/wizard_framework.h"
#include "app/Installer-f/wizard_prefs.h"
#include "core/OGL/OGL_2d.h"
#include "core/OGL/OGL_colr.h"
#include "core/OGL/OGL_text.h"
#include "core/TEX/tman.h"
#include "core/ui/butn.h"
#include "core/files/UTL_file.h"
#include "core/installer/UTL_installer.h"
#include "core/thread/UTL_thread.h"
#include "core/ui/keys.h"
#include "core/utils/UTL_shell.h"
#include "core/utils/UTL_shell_globals.h"
#include "core/utils/UTL_lang.h"
#include "core/utils/UTL_log.h"
#include "core/utils/UTL_string.h"
#include "core/utils/UTL_translate.h"
#include "platform/WIN_app.h"
#include "platform/window/WIN_events.h"
#include "platform/WIN_process.h"

const float btn_cuts[8][6] = {
	{0, 0, 0, 0, 0, 0},
	{56, 91, 96, 75, 54, 60},
	{145, 172, 181, 144, 212, 156},
	{246, 284, 256, 211, 312, 269},
	{357, 477, 422, 346, 480, 421},
	{489, 695, 611, 422, 673, 606},
	{605, 874, 762, 501, 840, 789},
	{691, 958, 859, 616, 921, 892},
};

const float k_label_rows[3][2] = {
	{0.0f, 0.171875f},	  // hovered
	{0.1796875f, 0.3515625f}, // pressed
	{0.359375f, 0.53125f},	  // normal
};

namespace {

// The close button was pressed since the driver's last frame.
bool s_close_requested = false;
// The page the driver closed as the application quit.
const wizard_func* s_closed_at_quit = nullptr;

// What the current page asked for in the last frame, and where the bar's
// buttons stood (the test harness reads them).
wizard_screen s_last_screen;
std::vector<wizard_bar_box> s_bar_boxes;
// Frames of the driver, and the frame from which the current page has been
// current.
int s_frames = 0;
int s_page_since = 0;
const wizard_func* s_page_seen = nullptr;
wizard_page_shown_hook s_page_shown = nullptr;

void on_close_button(void*)
{
	wizard_driver_request_close();
}

// The label columns of `button` in the current language's art; languages
// without art of their own use the English columns and art.
void label_columns(interface_rect_t button, float& u0, float& u1)
{
	const int l = mnw.lang >= 0 && mnw.lang <= 5 ? mnw.lang : 0;
	const int b = int(button) >= 0 && int(button) < 7 ? int(button) : 0;
	u0 = btn_cuts[b][l];
	u1 = btn_cuts[b + 1][l];
}

// The width of a button, the label's + 20.
int button_width(interface_rect_t button)
{
	float u0, u1;
	label_columns(button, u0, u1);
	return int(u1 - u0 + 20);
}

} // namespace

// ---------------------------------------------------------------------------
// 1. Decisions

int wizard_pacing_ms(float gl_frame_time)
{
	if (!(gl_frame_time < 0.03f))
		return 0;
	return int((0.033f - std::fmax(gl_frame_time, 0.0f)) * 1000.0f);
}

float wizard_progress_end(float progress)
{
	const float m = 0.96f * progress + 0.04f;
	if (m < 0.04f)
		return 260.8f;
	if (m > 1.0f)
		return 760.0f;
	return 240.0f + 520.0f * m;
}

interface_rect_look interface_rect_decide(float x, float y, interface_rect_t button, int align, int enabled,
					  interface_col_t col)
{
	interface_rect_look r;
	label_columns(button, r.u0, r.u1);
	const float w = r.u1 - r.u0;
	r.width = int(w + 20);
	r.bottom = y;
	r.top = y + 22;
	if (align == 1)
		r.left = x;
	else if (align == 0)
		r.left = x - w / 2;
	else
		r.left = x - w;
	r.right = r.left + w;

	const bool inside =
		mnw.mouse_x >= r.left && mnw.mouse_x <= r.right && mnw.mouse_y >= r.bottom && mnw.mouse_y <= r.top;
	if (enabled && inside) {
		r.frame_type = mnw.btn_held[0] ? 12 : 11;
		r.row = mnw.btn_held[0] ? 1 : 0;
	} else {
		r.frame_type = col == k_col_disabled ? 13 : 11;
		r.row = 2;
	}
	r.fired = mnw.btn_down[0] && inside ? 1 : 0;
	return r;
}

void wizard_open_chain(wizard_func* page)
{
	g_wizard = page;
	for (wizard_func* p = page; wizard_is_page(p);) {
		wizard_func* const r = p->open();
		g_wizard = r;
		if (r == p)
			break;
		p = r;
	}
}

const wizard_screen& wizard_last_screen()
{
	return s_last_screen;
}

const std::vector<wizard_bar_box>& wizard_last_bar()
{
	return s_bar_boxes;
}

int wizard_driver_frames()
{
	return s_frames;
}

int wizard_page_frames()
{
	// A page that became current at the end of the last frame has not been
	// drawn yet.
	return g_wizard != s_page_seen ? -1 : s_frames - s_page_since;
}

std::string wizard_state_fields(const wizard_screen& s)
{
	auto target = [](wizard_func* p) -> std::string {
		if (p == nullptr)
			return "0";
		if (p == k_wizard_quit)
			return "quit";
		if (p == k_wizard_run_sim)
			return "run";
		return "1";
	};
	// One line: line breaks in the texts are written as "\\n".
	auto one_line = [](const std::string& t) {
		std::string out;
		for (char c : t)
			out += c == '\n' ? std::string("\\n") : c == '\r' ? std::string("\\r") : std::string(1, c);
		return out;
	};
	std::string choices;
	for (size_t i = 0; i < s.choice_labels.size(); ++i)
		choices += (i ? "|" : "") + one_line(s.choice_labels[i]);
	char progress[32];
	snprintf(progress, sizeof progress, "%.3f", double(s.progress));
	return "back=" + target(s.back) + " next=" + target(s.next) + " prefs=" + std::to_string(s.show_prefs) +
	       " progress=" + (s.progress < 0 ? std::string("-") : std::string(progress)) + " choices=[" + choices +
	       "] body=" + one_line(s.body);
}

void wizard_set_page_shown_hook(wizard_page_shown_hook hook)
{
	s_page_shown = hook;
}

void wizard_choice_centre(int index, float& x, float& y)
{
	x = 500;
	y = 350 - 25 * float(index);
}

void wizard_driver_request_close()
{
	s_close_requested = true;
}

void wizard_driver_install_close_handler()
{
	WIN_set_close_handler(on_close_button, nullptr);
}

void wizard_driver_close_at_exit()
{
	if (wizard_is_page(g_wizard) && g_wizard != s_closed_at_quit)
		g_wizard->close();
	s_closed_at_quit = g_wizard;
}

// ---------------------------------------------------------------------------
// 2. One frame

namespace {

// The launch of the simulator, after the old page closed. On failure the
// user is told, and the page that offered the launch opens again; a page that
// asked for the launch itself (its go answered the launch) would ask again at
// once, so its Back target opens instead, and without one the application
// ends with the next frame.
void launch_simulator(wizard_frame_io& io, wizard_func* old, bool page_asked)
{
	const std::string path = dest_dir_path + launch_app_name;
	if (io.launch(path) >= 0) {
		// The program ends inside a launch that worked; an io that returns
		// has let it go.
		g_wizard = nullptr;
		io.quit();
		return;
	}
	io.launch_failed(path);
	wizard_func* again = old;
	if (page_asked)
		again = old->owner ? old->owner->prev_for_step(old) : nullptr;
	if (!wizard_is_page(again)) {
		g_wizard = nullptr;
		return;
	}
	wizard_open_chain(again);
}

// The bottom bar: Quit and Preferences (unless Quit stands in the Next
// position), Next, and Back left of it; where each button stood is kept for
// the test harness. A press moves g_wizard. True when Quit ended the
// application (the page agreed and was closed).
bool bottom_bar(wizard_frame_io& io, const wizard_screen& screen, wizard_func* old, bool close_pressed)
{
	s_bar_boxes.clear();
	auto bar = [&](wizard_bar_position position, float x, interface_rect_t image, int align, int* out_width,
		       int enabled, interface_col_t col) {
		const interface_rect_look r = interface_rect_decide(x, 12, image, align, enabled, col);
		s_bar_boxes.push_back({image, {r.left, r.bottom, r.right, r.top}, enabled, position});
		return io.button(x, 12, image, align, out_width, enabled, col);
	};
	const bool next_is_quit = screen.next == k_wizard_quit;
	bool quit_fired = false;
	bool draw_next = true;
	int w = 0;
	if (!next_is_quit) {
		const int quit = bar(k_bar_quit, 30, k_rect_quit, 1, &w, 1, k_col_normal);
		if ((quit || close_pressed) && old->check_can_close()) {
			old->close();
			s_closed_at_quit = old;
			io.quit();
			quit_fired = true;
		}
		const int prefs = bar(k_bar_prefs, float(w + 40), k_rect_prefs, 1, &w, screen.show_prefs,
				      screen.show_prefs ? k_col_normal : k_col_disabled);
		if (prefs && screen.show_prefs && !quit_fired)
			io.prefs();
		if (!quit_fired && return_hit && (wizard_is_page(screen.next) || screen.next == k_wizard_run_sim)) {
			return_hit = 0;
			g_wizard = screen.next;
			draw_next = false;
		}
	}
	// Back stands left of Next, also in the frame in which Return took the
	// Next button's place.
	int next_w = button_width(next_is_quit ? k_rect_quit : k_rect_next);
	if (draw_next) {
		const int enabled = screen.next != nullptr;
		int fired = bar(k_bar_next, k_bar_right, next_is_quit ? k_rect_quit : k_rect_next, -1, &next_w, enabled,
				enabled ? k_col_normal : k_col_disabled);
		// On a last page the close button is a press of the Quit there.
		if (next_is_quit && close_pressed)
			fired = 1;
		if (fired && screen.next && !quit_fired) {
			return_hit = 0;
			g_wizard = screen.next;
		}
	}
	const int back = bar(k_bar_back, float(760 - next_w), k_rect_back, -1, nullptr, screen.back != nullptr,
			     screen.back ? k_col_normal : k_col_disabled);
	if (back && screen.back && !quit_fired)
		g_wizard = screen.back;
	return quit_fired;
}

// The page change the frame asked for (g_wizard differs from `old`, the page
// that drew the frame; `ret` is what its go answered): a change the user made
// may be vetoed by the old page, which is then closed; the new page opens, or
// the simulator launches, or the application quits.
void change_page(wizard_frame_io& io, wizard_func* old, wizard_func* ret)
{
	if (ret == old && !old->check_can_close()) {
		g_wizard = old;
		return;
	}
	old->close();
	if (g_wizard == k_wizard_run_sim) {
		launch_simulator(io, old, ret == k_wizard_run_sim);
		return;
	}
	if (g_wizard == k_wizard_quit) {
		io.quit();
		return;
	}
	if (g_wizard == nullptr)
		return; // the next frame ends the application
	wizard_open_chain(g_wizard);
}

} // namespace

void wizard_frame(wizard_frame_io& io)
{
	const int sleep = wizard_pacing_ms(xtim.gl_frame_time);
	if (sleep > 0)
		io.sleep_ms(sleep);
	io.draw_backdrop();

	++s_frames;
	const bool entered = g_wizard != s_page_seen;
	if (entered) {
		s_page_seen = g_wizard;
		s_page_since = s_frames;
	}
	const bool close_pressed = s_close_requested;
	s_close_requested = false;
	if (!wizard_is_page(g_wizard)) {
		// No page (a page's go answered null, or a failed launch had nothing
		// to go back to): the application ends after this turn.
		g_wizard = nullptr;
		io.quit();
		return;
	}
	io.draw_steps(g_wizard);

	wizard_func* const old = g_wizard;
	wizard_screen screen;
	wizard_func* const ret = old->go(screen);
	g_wizard = ret;
	s_last_screen = screen;
	if (entered && s_page_shown)
		s_page_shown(old, screen);
	io.draw_texts(screen);

	for (size_t i = 0; i < screen.choice_labels.size(); ++i)
		if (io.choice(int(i), screen.choice_labels[i]) && i < screen.choice_targets.size())
			g_wizard = screen.choice_targets[i];
	if (screen.progress >= 0)
		io.draw_progress(screen.progress, screen.progress_text);

	const bool quit_fired = bottom_bar(io, screen, old, close_pressed);
	if (!quit_fired && g_wizard != old)
		change_page(io, old, ret);
}

void wizard_tell_unopened_pages()
{
	std::string url;
	while (WIN_take_failed_url(&url)) {
		aviorel_log_write(2, "INS", "Could not open the web page %s in a browser.\n", url.c_str());
		MACIBM_alert(UTL_translate_string("Aviorel Installer could not open this page in your web browser:", 0),
			     url, UTL_translate_string("Please open it in your web browser by hand.", 0), "", 1);
	}
}

void APP_update()
{
	static wizard_frame_io io;
	wizard_frame(io);
	wizard_tell_unopened_pages();
}

// ---------------------------------------------------------------------------
// 3. The program's own io

void wizard_frame_io::sleep_ms(int ms)
{
	UTL_sleep(ms);
}

void wizard_frame_io::draw_backdrop()
{
	colr.col_assign(112, 1, 1, 1);
	// Start-up loads the background (a start that failed to has said so).
	const float W = float(wins.pix_w), H = float(wins.pix_h);
	if (tman.tex_loaded(tman_slot_background))
		OGL_2dquad(tman_slot_background, 112, 1, 0, H, 0, H / 1024, W, H, W / 1024, H / 1024, W, 0, W / 1024, 0,
			   0, 0, 0, 0, 1, 0);
	// The step list's panel and the page's.
	BTN_frame2(23, 10, 50, 190, 453, "", 1);
	BTN_frame2(23, 210, 50, 580, 453, "", 1);
}

void wizard_frame_io::draw_steps(wizard_func* current)
{
	const wizard_collection* w = current->owner;
	if (!w)
		return;
	for (size_t i = 0; i < w->pages.size(); ++i) {
		const wizard_func* p = w->pages[i];
		if (!wizard_is_page(p))
			continue;
		const bool here = p == current;
		OGL_string(here ? 77 : 54, 30, 480 - 20 * float(i), p->step_title, 170, here ? 1 : 0, 0, 1);
	}
}

void wizard_frame_io::draw_texts(const wizard_screen& screen)
{
	OGL_string(52, 500, 480, screen.title, 540, 1, 1, 1);
	OGL_string(52, 230, 440, screen.body, 540, 0, 0, 1);
}

int wizard_frame_io::choice(int index, const std::string& label)
{
	float x, y;
	wizard_choice_centre(index, x, y);
	return BTN_action(x, y, 250, 0, 1, label, "-");
}

void wizard_frame_io::draw_progress(float progress, const std::string& caption)
{
	const float e = wizard_progress_end(progress);
	BTN_frame1(5, 500 - wins.win_x, 155 - wins.win_y, 520, 0, 1);
	BTN_frame1(6, (240 + e) / 2 - wins.win_x, 155 - wins.win_y, e - 240, 0, 1);
	OGL_string(52, 242, 120, caption, 520, 0, 0, 1);
}

int wizard_frame_io::button(float x, float y, interface_rect_t image, int align, int* out_width, int enabled,
			    interface_col_t col)
{
	return interface_rect(x, y, image, align, out_width, enabled, col);
}

void wizard_frame_io::prefs()
{
	handle_prefs();
}

void wizard_frame_io::quit()
{
	WIN_quit_app();
}

int wizard_frame_io::launch(const std::string& path)
{
	return launch_app(path, "", 1, 0);
}

void wizard_frame_io::launch_failed(const std::string& path)
{
	MACIBM_alert(UTL_string_sub(UTL_translate_string("I could not start Aviorel at %1:install path%.", 0), path),
		     UTL_translate_string("Please check that this copy of Aviorel is complete, or update it.", 0), "",
		     "", 1);
}

int interface_rect(float x, float y, interface_rect_t button, int align, int* out_width, int enabled,
		   interface_col_t col)
{
	const interface_rect_look r = interface_rect_decide(x, y, button, align, enabled, col);
	if (out_width)
		*out_width = r.width;
	colr.col_assign(112, 1, 1, 1);
	const float v0 = k_label_rows[r.row][0], v1 = k_label_rows[r.row][1];
	const float s0 = r.u0 / 1024, s1 = r.u1 / 1024;
	const float alpha = col == k_col_disabled ? 0.5f : 1.0f;
	// The body, 10 units wider than the label on each side.
	BTN_frame1(r.frame_type, (r.left + r.right) / 2, (r.bottom + r.top) / 2 - 0.5f, float(r.width), 0, 1);
	OGL_2dquad(tman_slot_label_art, 112, alpha, r.left, r.bottom, s0, v0, r.left, r.top, s0, v1, r.right, r.top, s1,
		   v1, r.right, r.bottom, s1, v0, 1, 1);
	return r.fired;
}
