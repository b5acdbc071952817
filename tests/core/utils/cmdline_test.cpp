/*
 * Tests how UTL_cmdline turns argv into options and values: splitting at '=', removing quotes,
 * duplicates, empty keys and copying the options out. The parse helper puts a program name first,
 * so each case lists only its real arguments. The last test uses the global cmdline object, which
 * UTL_cmdline::no_alerts is expected to read. It clears that object before each parse and again at
 * the end so that no earlier option is still set.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/utils/UTL_cmdline.h"
#include "support/test_support.h"

namespace {

// args is taken by value, so inserting "prog" leaves the case's own list untouched.
UTL_cmdline parse(std::vector<const char*> args)
{
	args.insert(args.begin(), "prog");
	UTL_cmdline c;
	c.parse(int(args.size()), args.data());
	return c;
}

struct ParseCase {
	std::vector<const char*> args;
	const char* key;
	bool present;
	const char* value;
};

class CmdlineParse : public testing::TestWithParam<ParseCase> {};

TEST_P(CmdlineParse, KeyAndValue)
{
	const ParseCase& c = GetParam();
	UTL_cmdline cl = parse(c.args);
	EXPECT_EQ(cl.has_option(c.key), c.present);
	EXPECT_EQ(cl.get_option(c.key), c.value);
}

// An argument without '=' becomes a key with an empty value. The "-path" case shows that the
// argument after it is stored as a key of its own, not as its value.
INSTANTIATE_TEST_SUITE_P(
	Cases, CmdlineParse,
	testing::Values(ParseCase{{"--log_path=/tmp/x y"}, "--log_path", true, "/tmp/x y"},
			ParseCase{{"--a=b=c"}, "--a", true, "b=c"}, ParseCase{{"--lang=\"de\""}, "--lang", true, "de"},
			ParseCase{{"--q=\""}, "--q", true, ""},	      // a lone quote becomes empty
			ParseCase{{"--q=a\"b"}, "--q", true, "a\"b"}, // quotes inside stay
			ParseCase{{"--q=\"ab"}, "--q", true, "\"ab"}, // only a matching pair is removed
			ParseCase{{"--x="}, "--x", true, ""},
			ParseCase{{"--x=1", "--x=2"}, "--x", true, "2"}, // a later duplicate wins
			ParseCase{{"=ignored"}, "", false, ""},		 // an empty key is ignored
			ParseCase{{""}, "", false, ""},
			ParseCase{{"-path", "/some/folder/"}, "/some/folder/", true, ""},
			ParseCase{{}, "--absent", false, ""}),
	[](const testing::TestParamInfo<ParseCase>& info) {
		return test_support::param_name(info.param.args.empty() ? std::string("no_arguments")
									: std::string(info.param.args[0]),
						info.index);
	});

TEST(Cmdline, GetOptionsCopiesAll)
{
	UTL_cmdline cl = parse({"--b=2", "--a"});
	// The "old" entry must be gone afterwards, so get_options is expected to replace the map's
	// contents, not merge into them.
	std::map<std::string, std::string> out{{"old", "x"}};
	cl.get_options(out);
	EXPECT_EQ(out, (std::map<std::string, std::string>{{"--a", ""}, {"--b", "2"}}));
}

TEST(Cmdline, NoAlertsForUnattendedRuns)
{
	for (const char* opt : {"--fps_test", "--qa_script=x", "--script"}) {
		const char* argv[] = {"prog", opt};
		// Clearing before each parse means that only the current option can make no_alerts true.
		cmdline.clear();
		cmdline.parse(2, argv);
		EXPECT_TRUE(UTL_cmdline::no_alerts()) << opt;
	}
	cmdline.clear();
	EXPECT_FALSE(UTL_cmdline::no_alerts());
}

} // namespace
