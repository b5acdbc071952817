#include "app/Installer-f/wizard_widget_seam.h"

int BTN_action(float, float, float, int, int, std::string, std::string)
{
	return 0;
}

int BTN_bool(float, float, int*, std::string, int)
{
	return 0;
}

int BTN_enterstring(float, float, std::string*, int, std::string, float, int)
{
	return 0;
}

void BTN_fillwin(int, int) {}
