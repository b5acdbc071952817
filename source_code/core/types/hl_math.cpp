/*
 * Picks a random integer in an inclusive range from rand(); lo equal to hi returns lo without a
 * draw.
 */
#include "core/types/hl_math.h"

#include <cstdlib>

#include "core/utils/UTL_shell.h"
#include "core/utils/UTL_string.h"

int int_rand(int lo, int hi)
{
	if (lo == hi)
		return lo;
	if (hi < lo)
		__MACIBM_alert(0, "int rand range negative!", stl_printf("lo=%1.0f hi=%1.0f", double(lo), double(hi)),
			       "", "", 3, "source_code/core/types/hl_math", 771);
	// lo 3, hi 5 gives 3 + rand() % 3, so 3, 4 or 5.
	return lo + rand() % (hi - lo + 1);
}
