#ifndef WIN_FOLDERS_H
#define WIN_FOLDERS_H

// Folders and volumes: the system folders, the mounted volumes and ejecting
// a disk.

#include <string>
#include <vector>

// System folders, each ending in '/'.
// The folder of the running executable (the real path of /proc/self/exe);
// empty when it cannot be found.
std::string WIN_app_folder();
// XDG_DESKTOP_DIR, else $HOME/Desktop/ when it exists, else $HOME/.
std::string WIN_desktop_folder();
// A folder private to this run, made on first use as
// ${TMPDIR:-/tmp}/aviorel-installer-PID-START-XXXXXX (the process's id and
// start time) with mode 0700 and removed with its content when the process
// that made it exits normally. Making it first removes the folders of earlier
// runs whose process is gone (killed runs leave theirs). Empty when it cannot
// be made.
std::string WIN_temp_folder();
// ${XDG_CONFIG_HOME:-$HOME/.config}/Aviorel/, made (mode 0700) on first use.
std::string WIN_prefs_folder();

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

#endif
