// The atlas upload (interim: the texture objects are not in this tree yet).

#include "core/OGL/OGL_font.h"

void OGL_font::sync_tex()
{
	changed = 0;
}

void OGL_font::release_tex() {}
