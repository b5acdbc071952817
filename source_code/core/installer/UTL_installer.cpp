/*
 * Defines the globals the header declares, and the allocator behind the file list: blocks under 2
 * MiB come from malloc, larger ones from an anonymous mapping trimmed to start on a 2 MiB
 * boundary, with large pages asked for. Freeing needs the same byte count as allocating, so both
 * pick the same path and length.
 */
#include "core/installer/UTL_installer.h"

#include <cstdint>
#include <cstdlib>
#include <sys/mman.h>

sim_info_struct sim_info;
UTL_server_info_list server_list;
std::string temp_path;
std::string dest_dir_path;
std::string cmd_line_path;
std::vector<std::string> all_aerocases;

namespace {

constexpr size_t k_large_page = size_t(2) << 20;

size_t mapped_length(size_t bytes)
{
	// Rounds up to whole large pages: 3 MiB maps 4 MiB.
	return (bytes + k_large_page - 1) / k_large_page * k_large_page;
}

} // namespace

void* ins_big_block_alloc(size_t bytes)
{
	if (bytes < k_large_page) {
		// Zero bytes still asks for one, so a success is never null.
		if (void* p = malloc(bytes ? bytes : 1))
			return p;
		throw std::bad_alloc();
	}
	// Mapped with a large page's worth to spare, so that the block can
	// start on a large-page boundary; the ends are given back.
	const size_t length = mapped_length(bytes);
	void* m = mmap(nullptr, length + k_large_page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
	if (m == MAP_FAILED)
		throw std::bad_alloc();
	const uintptr_t start = (uintptr_t(m) + k_large_page - 1) & ~uintptr_t(k_large_page - 1);
	if (start > uintptr_t(m))
		munmap(m, start - uintptr_t(m));
	const uintptr_t tail = uintptr_t(m) + length + k_large_page - (start + length);
	if (tail > 0)
		munmap(reinterpret_cast<void*>(start + length), tail);
	madvise(reinterpret_cast<void*>(start), length, MADV_HUGEPAGE);
	return reinterpret_cast<void*>(start);
}

void ins_big_block_free(void* p, size_t bytes)
{
	if (!p)
		return;
	if (bytes < k_large_page)
		free(p);
	else
		munmap(p, mapped_length(bytes));
}
