// Presentation. Screenshots and movie capture are not built yet: a frame is
// only presented.

#include "core/ui/qtim.h"

#include "core/OGL/OGL_camera.h"

qtim_class qtim;

void qtim_class::mov_per_frame()
{
	OGL_sbuff();
}
