/*
 * Hands out the toolkit's single host record, built with every slot null on first use.
 */
#include "core/GUI/GUI_host.h"

GUI_host& GUI_get_host()
{
	// A function-local static, so every caller gets and changes the same record.
	static GUI_host host;
	return host;
}
