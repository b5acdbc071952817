// The program's entry.

#include <cstdio>

#include "core/ui/hl_init.h"
#include "core/ui/pref.h"

int main(int argc, const char** argv)
{
	MACIBM_init(argc, argv);
	// The saved settings, read once; the orderly shut-down writes them back.
	pref.IO_set(11, 0, false, false);
	// The wizard is not built yet: start up, report and shut down in order.
	printf("Aviorel Installer: the installer wizard is not available in this build yet.\n");
	MACIBM_finishup(1);
	return 0;
}
