#ifndef WIN_CLIPBOARD_H
#define WIN_CLIPBOARD_H

// The system clipboard (plain text) and cursor. Main thread, after
// WIN_initialize.

// Calls `callback` once with the clipboard's text and `ref` when it holds
// text; otherwise does not call it. The text lives only during the call.
void WIN_clipboard_get_text(void (*callback)(const char* text, void* ref), void* ref);
// Replaces the clipboard's contents with the text.
void WIN_clipboard_put_text(const char* text);

void WIN_set_cursor_to_arrow();
void WIN_show_cursor();
void WIN_hide_cursor();

#endif
