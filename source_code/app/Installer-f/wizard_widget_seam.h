#ifndef WIZARD_WIDGET_SEAM_H
#define WIZARD_WIDGET_SEAM_H

// Stand-ins for the widget kit's calls the pages make, until the kit is in
// this build: each draws nothing and reports no action.

#include <string>

int BTN_action(float x, float y, float width, int highlight, int mode, std::string label, std::string note);
int BTN_bool(float x, float y, int* value, std::string label, int round);
int BTN_enterstring(float x, float y, std::string* text, int max_bytes, std::string label, float width,
		    int autofocus);
void BTN_fillwin(int titled, int inner);

#endif
