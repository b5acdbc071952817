#ifndef WIZARD_WIDGET_SEAM_H
#define WIZARD_WIDGET_SEAM_H

// The text field the install-location page types its folder name into, until
// the widget kit's text fields are in this build: draws nothing and reports
// no change.

#include <string>

int BTN_enterstring(float x, float y, std::string* text, int max_bytes, std::string label, float width,
		    int autofocus);

#endif
