// The clipboard (plain UTF-8 text) and the system cursor on SDL.

#include "platform/window/WIN_clipboard.h"
#include "platform/linux/window/WIN_sdl_internal.h"
#include "platform/window/WIN_backend.h"

// Calls back only when SDL video is up and the clipboard holds non-empty text; the text is freed
// on return, so the callback must copy what it keeps.
void WIN_clipboard_get_text(void (*callback)(const char* text, void* ref), void* ref)
{
	if (!SDL_WasInit(SDL_INIT_VIDEO) || !SDL_HasClipboardText())
		return;
	char* text = SDL_GetClipboardText();
	if (text && *text)
		callback(text, ref);
	SDL_free(text);
}

void WIN_clipboard_put_text(const char* text)
{
	if (SDL_WasInit(SDL_INIT_VIDEO))
		SDL_SetClipboardText(text ? text : "");
}

void WIN_set_cursor_to_arrow()
{
	// Goes through the backend record, so a substituted backend's handler runs instead of SDL's.
	WIN_backend_in_use().cursor_to_arrow();
}

void WIN_show_cursor()
{
	SDL_ShowCursor(SDL_ENABLE);
}

void WIN_hide_cursor()
{
	SDL_ShowCursor(SDL_DISABLE);
}
