// The exit guard (exit_guard.cpp): a test program that ends in the middle of a
// test fails, and a death test that expects the end still passes.

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <unistd.h>

#include "core/utils/UTL_shell.h"
#include "support/test_support.h"

namespace {

using test_support::run_command;
using test_support::shell_quote;

struct EndCase {
	const char* name;
	void (*end)();
};

// Ways a test's process ends in the middle of it: the plain fatal alert that
// ends with status 0, exit(0) and _exit(0).
const EndCase k_ends[] = {
	{"FatalAlert", [] { MACIBM_plain_alert("Fatal on purpose", "", "", "", 2, __FILE__, __LINE__); }},
	{"Exit", [] { exit(0); }},
	{"UnderscoreExit", [] { _exit(0); }},
};

// The ending cases exist only in the process the guard's test starts for
// one of them (AVIOREL_EXIT_GUARD_CASE names it), so no other run sees them.
class EndingCase : public testing::Test {
public:
	explicit EndingCase(void (*end)()) : end_(end) {}
	void TestBody() override
	{
		end_();
		ADD_FAILURE() << "the case did not end the process";
	}

private:
	void (*end_)();
};

[[maybe_unused]] const bool g_registered = [] {
	const char* wanted = getenv("AVIOREL_EXIT_GUARD_CASE");
	for (const EndCase& c : k_ends)
		if (wanted && std::string(wanted) == c.name)
			testing::RegisterTest("EndingCase", c.name, nullptr, nullptr, __FILE__, __LINE__,
					      [end = c.end]() -> testing::Test* { return new EndingCase(end); });
	return true;
}();

std::string self()
{
	char path[4096];
	const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
	return n > 0 ? std::string(path, size_t(n)) : std::string();
}

TEST(ExitGuard, AnEndInTheMiddleOfATestFailsTheProgram)
{
	for (const EndCase& c : k_ends) {
		SCOPED_TRACE(c.name);
		const test_support::CommandResult r =
			run_command(std::string("AVIOREL_EXIT_GUARD_CASE=") + c.name + " " + shell_quote(self()) +
					    " --gtest_filter=EndingCase." + c.name,
				    true);
		EXPECT_EQ(r.status, 1) << r.out;
		EXPECT_NE(r.out.find(std::string("[  FAILED  ] EndingCase.") + c.name + ": the process ended"),
			  std::string::npos)
			<< r.out;
	}
}

// A test that expects the end: a death test, in either style.
TEST(ExitGuardDeathTest, AnExpectedEndPasses)
{
	const std::string was = GTEST_FLAG_GET(death_test_style);
	for (const char* style : {"fast", "threadsafe"}) {
		SCOPED_TRACE(style);
		GTEST_FLAG_SET(death_test_style, style);
		for (const EndCase& c : k_ends) {
			SCOPED_TRACE(c.name);
			EXPECT_EXIT(c.end(), testing::ExitedWithCode(0), "");
		}
	}
	GTEST_FLAG_SET(death_test_style, was);
}

} // namespace
