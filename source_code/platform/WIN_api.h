#ifndef WIN_API_H
#define WIN_API_H

// The window layer: the one interface behind which the platform lives. Its
// Linux implementation is in platform/linux/, one file per concern.

#include <string>
#include <vector>

// The platform's own message box, for alerts raised before the window can
// draw (over the first window when there is one). Blocks until dismissed;
// where no box can be shown (no display) it writes the text to standard error
// instead. Lives in the window library (platform/linux/window).
void WIN_standard_alert(const std::string& text);
// Replaces the message box (tests); null restores it.
void WIN_set_standard_alert_hook(void (*hook)(const std::string& text));

// Opens a web page with the user's default handler (xdg-open), without
// waiting for it; when that fails, prints "URL-Open '<url>' failed." on
// standard output.
void WIN_open_url(const char* url);

// Marks the application as done; the event loop ends after the current turn
// (WIN_is_app_done in WIN_events.h reads the flag).
void WIN_quit_app();

// System folders, each ending in '/'.
// The folder of the running executable (the real path of /proc/self/exe);
// empty when it cannot be found.
std::string WIN_app_folder();
// XDG_DESKTOP_DIR, else $HOME/Desktop/ when it exists, else $HOME/.
std::string WIN_desktop_folder();
// A folder private to this run, made on first use as
// ${TMPDIR:-/tmp}/aviorel-installer-XXXXXX with mode 0700 and removed with its
// content when the process that made it exits normally. Empty when it cannot
// be made.
std::string WIN_temp_folder();
// ${XDG_CONFIG_HOME:-$HOME/.config}/Aviorel/, made (mode 0700) on first use.
std::string WIN_prefs_folder();

// Starts an application, detached, without a shell: `path` is an executable
// file, or a program folder ("bundle") holding an executable named like this
// program's own. `args` is a null-terminated list or null. Prints the reason to
// standard output and returns 0 when it cannot be started; 1 once started.
int WIN_launch_app(const std::string& path, const char* const* args);

// Unmounts and ejects the disk mounted where `path` lies, giving up after
// `timeout_ms` milliseconds in all. Prints "Unmount failed." or "Eject failed."
// when refused. Returns 0 ejected, 1 not unmounted, 2 unmounted but not ejected.
int WIN_eject_volume(const std::string& path, int timeout_ms);
// The same for a block device such as "/dev/sr0": `udisksctl unmount` then
// `udisksctl power-off`, or `eject` where udisksctl is missing or fails.
int WIN_eject_device(const std::string& device, int timeout_ms);
// The device mounted where `path` lies, from a mountinfo file such as
// "/proc/self/mountinfo"; empty when there is none.
std::string WIN_mount_source_of(const std::string& path, const std::string& mountinfo);

// The user's preferred languages, most preferred first, each starting with
// its two-letter ISO 639-1 code ("pt_BR.UTF-8"): $LANGUAGE, then the first
// of $LC_ALL, $LC_MESSAGES and $LANG that is set.
std::vector<std::string> WIN_preferred_languages();

// The platform tag of the HTTP user agent: "LIN", the system's VERSION_ID
// (/etc/os-release) and the kernel release in brackets, every blank removed,
// then "_", the pointer width and "bit", as in "LIN12(6.1.0-18-amd64)_64bit".
std::string WIN_platform_tag();
std::string WIN_platform_tag_from(const std::string& version_id, const std::string& kernel_release, int bits);

// Keeping the machine from sleeping while idle: a systemd-logind "sleep:idle"
// inhibitor, held by a child process until WIN_sleep_inhibit_end (or until
// this process ends). Without a reachable logind nothing is taken: false, and
// `why_not` (when given) says why. Never fails anything else.
struct WIN_sleep_inhibitor {
	int pid = 0;
	int fd = -1;
};
bool WIN_sleep_inhibit_begin(const std::string& who, const std::string& why, WIN_sleep_inhibitor* out,
			     std::string* why_not);
void WIN_sleep_inhibit_end(WIN_sleep_inhibitor* h);

// Mounted volumes, read from a mountinfo file: "/proc/self/mountinfo" unless
// WIN_set_mountinfo_path named another (tests; empty restores the system's).
// Main thread only.
void WIN_set_mountinfo_path(const std::string& path);
std::string WIN_mountinfo_path();
// Every mount point the file lists, escapes decoded ("\040" is a blank), in
// the file's order; empty when the file cannot be read.
std::vector<std::string> WIN_mounted_volumes();
// Whether a volume was mounted or unmounted since the previous call; never
// waits. The first call (and the first after WIN_set_mountinfo_path) starts
// watching and answers false. A file that cannot signal changes, such as a
// plain file standing in for the system's, never reports one.
bool WIN_mounts_changed();

#endif
