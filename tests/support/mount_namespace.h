#ifndef TEST_SUPPORT_MOUNT_NAMESPACE_H
#define TEST_SUPPORT_MOUNT_NAMESPACE_H

// Mounts of a test's own, in a forked child (run_in_child) that has a
// private mount namespace: a file system of its own over a folder (a disk
// below /run/media/<user>/, a file system that keeps no birth time, an
// overlay), which the machine's other processes never see and which goes
// with the child. Only root can make one (the tests run as root in CI).
// Header-only.
//
//   if (!test_support::mount_namespaces_available())
//           GTEST_SKIP() << "needs root and a private mount namespace";
//   const int status = test_support::run_in_child([] {
//           if (!test_support::enter_own_mount_namespace() ||
//               !test_support::mount_fs("tmpfs", "/run"))
//                   _exit(97);
//           ... _exit(0) or a status naming what went wrong ...
//   });

#include <linux/magic.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <string>

#include "support/test_support.h"

namespace test_support {

// Makes the calling process's mounts its own: nothing it mounts is seen
// outside it, nor anything mounted outside inside it. Call it in a child.
inline bool enter_own_mount_namespace()
{
	return unshare(CLONE_NEWNS) == 0 && mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}

// A new, empty file system of `type` ("tmpfs", "ramfs") over `folder`, which
// must exist.
inline bool mount_fs(const std::string& type, const std::string& folder)
{
	return mount("aviorel-test", folder.c_str(), type.c_str(), 0, "mode=0755") == 0;
}

// Whether the file system over `folder` is of `type` ("tmpfs", "ramfs",
// "overlay"), by its magic number: a case that needs one kind checks that it
// got it, rather than passing on whatever it was given.
inline bool mounted_fs_is(const std::string& folder, const std::string& type)
{
	struct statfs st;
	if (statfs(folder.c_str(), &st) != 0)
		return false;
	const auto magic = static_cast<unsigned long>(st.f_type);
	return (type == "tmpfs" && magic == TMPFS_MAGIC) || (type == "ramfs" && magic == RAMFS_MAGIC) ||
	       (type == "overlay" && magic == OVERLAYFS_SUPER_MAGIC);
}

// An overlay over `folder` (which must exist): `lower` below, changes going
// to `upper`, with `work` the overlay's own folder beside it (on the same
// file system as `upper`).
inline bool mount_overlay(const std::string& lower, const std::string& upper, const std::string& work,
			  const std::string& folder)
{
	const std::string options = "lowerdir=" + lower + ",upperdir=" + upper + ",workdir=" + work;
	return mount("aviorel-test", folder.c_str(), "overlay", 0, options.c_str()) == 0;
}

// /run a file system of its own, with a disk of its own mounted at
// `k_test_disk` and a plain folder, `k_test_plain`, beside it: where removable
// disks are mounted, and a folder there that no disk is mounted on.
inline const std::string k_test_disk = "/run/media/pat/disk";
inline const std::string k_test_plain = "/run/media/pat/plain";
inline bool mount_run_with_a_disk()
{
	return mount_fs("tmpfs", "/run") && run_command("mkdir -p " + k_test_disk + " " + k_test_plain).status == 0 &&
	       mount_fs("tmpfs", k_test_disk);
}

// Whether this process can make a namespace of its own.
inline bool mount_namespaces_available()
{
	return geteuid() == 0 && run_in_child([] { _exit(enter_own_mount_namespace() ? 0 : 1); }) == 0;
}

} // namespace test_support

#endif
