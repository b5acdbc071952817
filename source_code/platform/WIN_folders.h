#ifndef WIN_FOLDERS_H
#define WIN_FOLDERS_H

// The folder chooser: a modal dialog for one existing folder, by `zenity`,
// else `kdialog`. Main thread. While it is up the program's own events are
// taken and dropped. Returns the chosen folder's absolute path without a
// trailing '/' ("/" itself stays), in storage from malloc that the caller
// frees; null when the user cancels, when the answer is not an existing
// absolute folder, or when neither tool is installed. `message` and `prompt`
// have no place in these tools' dialogs. `initial` (may be null) is the folder
// the dialog starts in.
char* WIN_pick_folder(const char* title, const char* message, const char* prompt, const char* initial);

#endif
