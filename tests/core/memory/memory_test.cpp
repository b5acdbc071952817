// The memory-failure policy, run for real in child processes whose address
// space is capped, so that malloc itself fails.

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

#include "core/memory/UTL_memory.h"
#include "core/utils/UTL_cmdline.h"

namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool k_sanitized = true;
#else
constexpr bool k_sanitized = false;
#endif

size_t current_vm_bytes()
{
	std::ifstream f("/proc/self/statm");
	size_t pages = 0;
	f >> pages;
	return pages * 4096;
}

// Leaves `headroom` bytes of address space above what the process uses now.
void cap_address_space(size_t headroom)
{
	rlimit lim;
	lim.rlim_cur = lim.rlim_max = current_vm_bytes() + headroom;
	setrlimit(RLIMIT_AS, &lim);
}

constexpr size_t MiB = size_t(1) << 20;

// Keeps the compiler from dropping allocations whose results are unused.
char* volatile g_sink;

TEST(MemoryPolicyDeathTest, FirstFailureSpendsTheReserveSecondEndsInTheAlert)
{
	if (k_sanitized)
		GTEST_SKIP() << "a sanitizer's shadow memory defeats an address-space cap";
	EXPECT_EXIT(
		{
			cap_address_space(75 * MiB + 40 * MiB);
			UTL_init_reserve_fund();
			// 60 MiB does not fit beside the reserve, but does once it is gone.
			void* a = malloc_retry(60 * MiB);
			if (!a || UTL_reserve_fund_held() || !UTL_are_we_mem_panicked())
				exit(10);
			fprintf(stderr, "first allocation survived\n");
			// Nothing is left to release: this one ends in the alert (mode 2).
			malloc_retry(60 * MiB);
			exit(11);
		},
		testing::ExitedWithCode(0), "first allocation survived(.|\n)*Aviorel is totally out of memory.");
}

TEST(MemoryPolicyDeathTest, StandardAllocatorSpendsTheReserveFirst)
{
	if (k_sanitized)
		GTEST_SKIP() << "a sanitizer's shadow memory defeats an address-space cap";
	EXPECT_EXIT(
		{
			cap_address_space(75 * MiB + 40 * MiB);
			UTL_init_reserve_fund();
			g_sink = new char[60 * MiB];
			if (UTL_reserve_fund_held())
				exit(10);
			try {
				g_sink = new char[60 * MiB];
			} catch (const std::bad_alloc&) {
				exit(3);
			}
			exit(12);
		},
		testing::ExitedWithCode(3), "");
}

TEST(MemoryPolicyDeathTest, MallocCanFailReturnsNullAndKeepsTheReserve)
{
	if (k_sanitized)
		GTEST_SKIP() << "a sanitizer's shadow memory defeats an address-space cap";
	EXPECT_EXIT(
		{
			cap_address_space(75 * MiB + 40 * MiB);
			UTL_init_reserve_fund();
			void* p = malloc_can_fail(60 * MiB);
			exit(p == nullptr && UTL_reserve_fund_held() && UTL_are_we_mem_panicked() ? 4 : 5);
		},
		testing::ExitedWithCode(4), "");
}

TEST(MemoryPolicyDeathTest, UnattendedOutOfMemoryExitsWithStatusOne)
{
	auto unattended_out_of_memory = [] {
		const char* argv[] = {"prog", "--qa_script=x"};
		cmdline.parse(2, argv);
		UTL_total_mem_fail_msg();
	};
	EXPECT_EXIT(unattended_out_of_memory(), testing::ExitedWithCode(1), "");
}

TEST(MemoryReport, SizeFormat)
{
	char buf[32];
	const std::pair<uint64_t, const char*> cases[] = {
		{uint64_t(8) << 30, " 8192M"}, {uint64_t(15) << 30, "   15G"}, {2048, "    2K"}, {1400, " 1400B"}};
	for (auto [v, want] : cases) {
		UTL_format_mem_size(buf, sizeof buf, v);
		EXPECT_STREQ(buf, want) << v;
	}
}

TEST(MemoryReport, MeasuresTheProcess)
{
	memory_stat_struct s;
	FILE* f = tmpfile();
	dump_mem_stats(f, &s); // closes f
	EXPECT_GT(s.page_size, 0u);
	EXPECT_GT(s.total_rsize, 0u);
}

// Pages of a file mapped by this process alone, read and never written, are
// its private clean memory: the report counts them as private.
TEST(MemoryReport, CountsPrivateCleanPages)
{
	const size_t size = 16u << 20;
	char path[] = "/tmp/aviorel-memory-XXXXXX";
	const int fd = mkstemp(path);
	ASSERT_GE(fd, 0);
	unlink(path);
	ASSERT_EQ(ftruncate(fd, off_t(size)), 0);
	const std::vector<char> block(1 << 20, 'x');
	for (size_t at = 0; at < size; at += block.size())
		ASSERT_EQ(pwrite(fd, block.data(), block.size(), off_t(at)), ssize_t(block.size()));
	ASSERT_EQ(fsync(fd), 0); // written back: its pages are clean
	memory_stat_struct before;
	dump_mem_stats(tmpfile(), &before);
	void* map = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
	ASSERT_NE(map, MAP_FAILED);
	unsigned sum = 0;
	for (size_t at = 0; at < size; at += 4096)
		sum += static_cast<const unsigned char*>(map)[at];
	EXPECT_EQ(sum, unsigned('x') * unsigned(size / 4096));
	memory_stat_struct after;
	dump_mem_stats(tmpfile(), &after);
	EXPECT_GE(after.private_rsize, before.private_rsize + size * 3 / 4);
	munmap(map, size);
	close(fd);
}

} // namespace
