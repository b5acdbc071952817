#ifndef WIZARD_PREFS_H
#define WIZARD_PREFS_H

// The General Preferences window (sub-window k_prefs_win, "Prefs"): the operating
// system whose files are installed (stg.os), the interface language and the
// HTTP proxy host. Every change holds at once; only the proxy host is saved,
// with the installer preference file, at shut-down. Main thread only.

#include <vector>

// Runs the window until a close box, Return or Escape closes it. Called by
// the wizard driver's Preferences button.
void handle_prefs();

// The languages the window offers, in order: the available ones without
// Italian (4), Portuguese (6) and Japanese (7).
std::vector<int> prefs_offered_languages(const std::vector<int>& available);

// Where the i-th offered language's radio button stands: three to a column,
// columns 100 units apart.
void prefs_language_position(int i, float& x, float& y);

#endif
