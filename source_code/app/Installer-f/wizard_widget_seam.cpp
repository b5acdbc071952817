/*
 * Stub text field that ignores every argument and always returns 0.
 */
#include "app/Installer-f/wizard_widget_seam.h"

int BTN_enterstring(float, float, std::string*, int, std::string, float, int)
{
	return 0;
}
