#ifndef WIZARD_DRIVER_H
#define WIZARD_DRIVER_H

// The per-frame wizard driver: one frame of the installer's main screen. The
// shell's end-of-frame hook calls APP_update while no modal sub-window is
// current; the entry hands it to the shell (MACIBM_set_app_update) before the
// loop. A frame paces itself to about 30 per second, draws the background,
// the two panels and the wizard's steps, asks the current page (g_wizard) to
// fill a wizard_screen, draws what the page asked for and the bottom bar
// (Quit, Preferences, Next, Back), and changes pages: the old page may veto a
// change the user makes and is closed, then the new page opens (and may hand
// over to another), or the application quits or launches the simulator.
//
// Everything is drawn in sub-window 0, in window pixels, y up.
//
// The decisions (pacing, button hit tests and looks, page changes) are plain
// code over mnw and the pages; what a frame draws and starts goes through
// wizard_frame_io, which tests replace.

#include <string>
#include <vector>

class wizard_func;
struct wizard_screen;

// The bottom-bar buttons' label images (interface_rect_t): 3 and 4 belong to
// the world map.
enum interface_rect_t {
	k_rect_quit = 0,
	k_rect_back = 1,
	k_rect_next = 2,
	k_rect_all_scenery = 3,
	k_rect_no_scenery = 4,
	k_rect_prefs = 6
};
// A button's look (interface_col_t).
enum interface_col_t { k_col_normal = 0, k_col_disabled = 2 };

// The bottom bar's right edge: the right end of the label in the Next
// position. The world map's two buttons line up with it.
enum { k_bar_right = 770 };

// Where the label images start in the label art (1024 texels wide), per
// language 0 to 5 (English, French, German, Russian, Italian, Spanish): rows
// b and b + 1 bound the image of button b.
extern const float btn_cuts[8][6];

// One frame of the wizard.
void APP_update();

// Each web page the window layer could not open (WIN_take_failed_url) gets a
// warning alert with its address, to open by hand, and a log line. APP_update
// calls it after the frame.
void wizard_tell_unopened_pages();

// Draws one bottom-bar button: its label cut from the language's label art
// (tman_slot_label_art), on a body 10 units wider on each side. `align` 1 makes x the
// label's left edge, 0 its centre, -1 its right edge; *out_width (when given)
// receives the button's width, the label's + 20. Returns 1 in a frame in
// which the left button went down inside the label (the margins do not
// react), whatever `enabled` says: callers test `enabled` themselves.
int interface_rect(float x, float y, interface_rect_t button, int align, int* out_width, int enabled,
		   interface_col_t col);

// The page-change step both the entry and the driver use: opens `page`, and
// each page its open hands over to, until one stays; g_wizard ends on it.
void wizard_open_chain(wizard_func* page);

// Makes the window's close button a press of Quit (or of the Next position's
// Quit on a last page); the entry installs it before the loop.
void wizard_driver_install_close_handler();
// What the close button does: the next frame of the driver sees a Quit.
void wizard_driver_request_close();
// After the loop: a page still current that the driver did not close (the
// run was ended from outside: a signal, the test harness) is closed now, so
// the work it runs (a checksum pass, an install) stops before the shut-down,
// as after Stop.
void wizard_driver_close_at_exit();

// What the current page asked for in the driver's last frame.
const wizard_screen& wizard_last_screen();
// The bottom-bar buttons of the last frame: the label box {left, bottom,
// right, top} of each, in the order drawn (Next is missing in a frame in
// which Return took its place).
//
// The bar's positions. A last page shows Quit in the Next position (image
// k_rect_quit, position k_bar_next) and hides the Quit position.
enum wizard_bar_position { k_bar_quit, k_bar_prefs, k_bar_next, k_bar_back };
struct wizard_bar_box {
	interface_rect_t image;
	float box[4];
	int enabled;
	wizard_bar_position position;
};
const std::vector<wizard_bar_box>& wizard_last_bar();
// Where the i-th choice button of a page stands (BTN_action's x and y).
void wizard_choice_centre(int index, float& x, float& y);
// Frames the driver has run, and how many of them the current page has been
// current for (0 in the frame it became current; -1 before the driver has
// drawn it).
int wizard_driver_frames();
int wizard_page_frames();
// Called once for each page the driver draws, in the frame that draws it
// first after it became current, with what its go asked for: a page that
// moves on by itself within that frame is told too. The test harness records
// the pages a run showed with it; null (the default) for nothing.
typedef void (*wizard_page_shown_hook)(const wizard_func* page, const wizard_screen& screen);
void wizard_set_page_shown_hook(wizard_page_shown_hook hook);
// A screen as the test harness's state line shows it, on one line:
// "back=B next=N prefs=P progress=F choices=[a|b] body=TEXT", where B and N
// are 0 (disabled), 1 (a page), "quit" or "run", F is "-" without a bar, and
// line breaks in the texts are written as "\n".
std::string wizard_state_fields(const wizard_screen& screen);

// ---------------------------------------------------------------------------
// The decisions, apart from the drawing.

// The pacing sleep of a frame, in whole milliseconds: 33 less the averaged
// frame period while that is below 30 ms, else 0.
int wizard_pacing_ms(float gl_frame_time);

// Where the progress bar's fill ends: it runs from 240 to 760 and always
// shows at least 4 % (260.8).
float wizard_progress_end(float progress);

// What interface_rect draws and answers, from the frame's input in mnw.
struct interface_rect_look {
	float left, bottom, right, top; // the label box, 22 high
	float u0, u1;			// the label's columns in the label art
	int width;			// the label's width + 20, truncated
	int frame_type;			// the body: 11 normal or hovered, 12 pressed, 13 disabled
	int row;			// label row: 0 hovered, 1 pressed, 2 normal
	int fired;			// the left button went down inside the label box
};
interface_rect_look interface_rect_decide(float x, float y, interface_rect_t button, int align, int enabled,
					  interface_col_t col);
// The label art's rows (texture v at the bottom and at the top of the label),
// by interface_rect_look::row.
extern const float k_label_rows[3][2];

// What one frame draws and starts. The program's own (the default of each
// operation) draws with GL and starts what it names; tests override them.
class wizard_frame_io {
public:
	virtual ~wizard_frame_io() = default;

	virtual void sleep_ms(int ms);				 // UTL_sleep
	virtual void draw_backdrop();				 // palette 112, background, panels
	virtual void draw_steps(wizard_func* current);		 // the step list of current's wizard
	virtual void draw_texts(const wizard_screen& screen);	 // title and body
	virtual int choice(int index, const std::string& label); // a choice button; 1 when it fired
	virtual void draw_progress(float progress, const std::string& caption);
	virtual int button(float x, float y, interface_rect_t image, int align, int* out_width, int enabled,
			   interface_col_t col); // interface_rect
	virtual void prefs();			 // handle_prefs
	virtual void quit();			 // WIN_quit_app
	// launch_app(path, "", 1): on success the program shuts down and ends
	// (status 0); -1 when the simulator could not be started.
	virtual int launch(const std::string& path);
	virtual void launch_failed(const std::string& path); // the warning alert
};

// One frame of the driver through `io` (APP_update is wizard_frame with the
// program's own io).
void wizard_frame(wizard_frame_io& io);

#endif
