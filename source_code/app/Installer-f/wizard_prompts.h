#ifndef WIZARD_PROMPTS_H
#define WIZARD_PROMPTS_H

// The install engine's two prompts, drawn in the window: keep or overwrite a
// file the user changed (sub-window 996) and stop or continue (997). Each is
// a modal loop of its own, one event-loop turn per pass, run from inside the
// page code that asked. The engine sits below the window, so the wizard
// installs these as its prompt handlers (wizard_install_prompts); the
// engine's select_alert and abort_alert forward to them. Main thread only.

#include <string>

#include "core/ui/hl_wins.h" // the prompts' sub-windows: k_select_win, k_abort_win

// Where a prompt's button stands (the widget kit's x and y), in units of its
// sub-window, y up.
struct prompt_button_place {
	int x, y;
};
// The keep-or-overwrite prompt's buttons, by answer.
inline constexpr prompt_button_place k_select_replace_at{90, 40}, k_select_keep_at{90, 20},
	k_select_replace_folder_at{310, 40}, k_select_keep_folder_at{310, 20}, k_select_cancel_at{590, 20};
// The stop-or-continue prompt's first (upper) and second button.
inline constexpr prompt_button_place k_abort_first_at{96, 56}, k_abort_second_at{96, 31};

// Makes the engine's select_alert and abort_alert draw through the two
// functions below.
void wizard_install_prompts();

// select_alert drawn: 1 overwrite (delete), 2 keep, 3 cancel the whole
// installation (also when the sub-window is left another way or there is no
// window), 4 overwrite (delete) every such file of the folder, 5 keep every
// such file of the folder.
int wizard_select_alert(const std::string& path, int is_delete);
// abort_alert drawn: 1 the first button, 0 the second, 3 when the
// sub-window is left another way (or there is no window).
int wizard_abort_alert(const std::string& title, const std::string& label1, const std::string& text1,
		       const std::string& label2, const std::string& text2);

// The keep-or-overwrite prompt's texts, translated, for a file to be
// overwritten (`is_delete` 0) or deleted.
struct select_alert_texts {
	std::string first;	   // above the path
	std::string second;	   // below it
	std::string replace;	   // answer 1
	std::string keep;	   // answer 2
	std::string replace_every; // answer 4
	std::string keep_every;	   // answer 5
	std::string cancel;	   // answer 3
};
select_alert_texts UTIL_select_alert_texts(int is_delete);

#endif
