// The server-list reader and its command-line overrides.

#include <gtest/gtest.h>

#include <vector>

#include "core/installer/UTL_installer.h"
#include "core/utils/UTL_cmdline.h"
#include "support/test_support.h"

using namespace test_support;

namespace {

// The header must be exactly these three lines: a version other than 1000, a third line other than
// SERVERS, or an empty file makes the reader return k_read_bad_header.
const std::string head = "I\n1000 version\nSERVERS\n";

const std::string two_servers = head + "BETA 10.40b5  \n"
				       "FINAL\t10.36\n"
				       "DEMO 10.36d\n"
				       "BETA_INSTALLER_MAC 331 Installer 3.31 beta\n"
				       "FINAL_INSTALLER_MAC\n"
				       "BETA_VERSION 1040 ignored\n"
				       "FINAL_VERSION 1036\n"
				       "DEMO_VERSION -+7\n"
				       "SERVER dl1.example.net\n"
				       "/aviorel/\n"
				       "Mirror One\n"
				       "  SERVER   dl2.example.net  \n"
				       "\n\r\n"
				       "/base/\n"
				       "\n"
				       "Mirror Two\n";

class ServerList : public testing::Test {
protected:
	// The options live in the global cmdline, so they are cleared after each test and do not leak
	// into the next.
	void TearDown() override { cmdline.clear(); }

	// "prog" stands in as argv[0], because parse takes main's argc and argv; only the given
	// options follow it.
	int read(const std::string& text, std::vector<const char*> options = {})
	{
		cmdline.clear();
		options.insert(options.begin(), "prog");
		cmdline.parse(int(options.size()), options.data());
		write_file(dir / "server_list_10.txt", text);
		return UTL_read_server_list(dir / "server_list_10.txt", list);
	}
	// Joins the three fields with '|' so that one comparison checks every server, and empty fields
	// show as "||".
	std::vector<std::string> hosts() const
	{
		std::vector<std::string> out;
		for (const UTL_server_info& s : list.servers)
			out.push_back(s.host + "|" + s.base_path + "|" + s.display_name);
		return out;
	}

	TempDir dir;
	UTL_server_info_list list;
};

TEST_F(ServerList, ReadsEveryKeyword)
{
	ASSERT_EQ(read(two_servers + "ENDOFLIST\nSERVER late.example.net\n/x/\nLate\nBETA late\n"), k_read_ok);
	EXPECT_EQ(list.list_version, 1000);
	EXPECT_EQ(list.beta_folder, "10.40b5  ");
	EXPECT_EQ(list.final_folder, "10.36");
	EXPECT_EQ(list.demo_folder, "10.36d");
	EXPECT_EQ(list.beta_installer_word, "331");
	EXPECT_EQ(list.beta_installer_text, "Installer 3.31 beta");
	EXPECT_EQ(list.final_installer_word, "");
	EXPECT_EQ(list.final_installer_text, "");
	EXPECT_EQ(list.beta_version, 1040);
	EXPECT_EQ(list.final_version, 1036);
	EXPECT_EQ(list.demo_version, 7);
	// Lines after ENDOFLIST are not read.
	EXPECT_EQ(hosts(), (std::vector<std::string>{"dl1.example.net|/aviorel/|Mirror One",
						     "dl2.example.net  |/base/|Mirror Two"}));
}

TEST_F(ServerList, EdgeLines)
{
	// Preset so that a skipped BETA line can be seen to leave the field untouched.
	list.beta_folder = "kept";
	ASSERT_EQ(read(head + "BETA\n"	  // no blank after it: skipped
			      "BETAX y\n" // another word
			      "UNKNOWN stuff\n"
			      "FINAL_VERSION 99999999999999\n" // clamped, never wrapped
			      "SERVER h1\n/p1/\nName 1\n"
			      "ENDOFLIST"),
		  k_read_ok);
	EXPECT_EQ(list.beta_folder, "kept");
	// The largest int.
	EXPECT_EQ(list.final_version, 2147483647);
	EXPECT_EQ(hosts(), (std::vector<std::string>{"h1|/p1/|Name 1"}));

	// A SERVER entry cut short at the end of the file.
	ASSERT_EQ(read(head + "SERVER h1\n/p1/\nName 1\nSERVER h2"), k_read_ok);
	// A cut-short entry still adds a server; its missing lines leave the fields empty.
	EXPECT_EQ(hosts(), (std::vector<std::string>{"h1|/p1/|Name 1", "h2||"}));
	ASSERT_EQ(read(head + "SERVER"), k_read_ok);
	EXPECT_EQ(hosts(), (std::vector<std::string>{"||"}));
}

TEST_F(ServerList, Faults)
{
	const std::pair<std::string, int> cases[] = {
		{"I\n1001 version\nSERVERS\nSERVER h\n/p/\nn\n", k_read_bad_header},
		{"I\n1000 version\nINSTALLER\nSERVER h\n/p/\nn\n", k_read_bad_header},
		{"", k_read_bad_header},
		{"I\n1000 version\nSERVERS\n", k_read_ok}};
	for (const auto& [text, result] : cases) {
		// Stale entries, so that the check below shows a failed read empties the list rather than
		// leaving it as it was.
		list.servers.resize(2);
		EXPECT_EQ(read(text, {"--add_server=h/p/", "--install_name=x"}), result) << text;
		// On a failure the options are not applied either.
		EXPECT_EQ(list.list_version, result == k_read_ok ? 1000 : 0);
		// On success the header-only file gives no servers, so the one server left is the one from
		// --add_server.
		EXPECT_EQ(list.servers.size(), result == k_read_ok ? 1u : 0u);
	}
	// The list still holds the last case's server here; a file that cannot be opened empties it
	// too.
	EXPECT_EQ(UTL_read_server_list(dir / "missing.txt", list), k_read_cannot_open);
	EXPECT_TRUE(list.servers.empty());
}

struct OptionCase {
	std::vector<const char*> options;
	std::vector<std::string> servers;
	// --install_name sets the final, beta and demo folders alike.
	const char* folders; // all three, or null when the file's stay
};

// Lets gtest print a parameter in its messages by its options alone.
void PrintTo(const OptionCase& c, std::ostream* os)
{
	for (const char* o : c.options)
		*os << o << " ";
}

class ServerListOptions : public ServerList, public testing::WithParamInterface<OptionCase> {};

TEST_P(ServerListOptions, Apply)
{
	const OptionCase& c = GetParam();
	ASSERT_EQ(read(two_servers, c.options), k_read_ok);
	EXPECT_EQ(hosts(), c.servers);
	EXPECT_EQ(list.final_folder, c.folders ? c.folders : "10.36");
	EXPECT_EQ(list.beta_folder, c.folders ? c.folders : "10.40b5  ");
	EXPECT_EQ(list.demo_folder, c.folders ? c.folders : "10.36d");
}

const std::string one = "dl1.example.net|/aviorel/|Mirror One";
const std::string two = "dl2.example.net  |/base/|Mirror Two";

// A spec splits at its first '/': the host comes before it, the path runs from it, and the whole
// spec is the display name. --server_clone=N appends N copies of the first server: " 2x" reads as
// 2, while "x2" and "-4" add none.
INSTANTIATE_TEST_SUITE_P(
	Cases, ServerListOptions,
	testing::Values(OptionCase{{}, {one, two}, nullptr},
			OptionCase{{"--add_server=h/p/"}, {one, two, "h|/p/|h/p/"}, nullptr},
			OptionCase{{"--server=h/p/"}, {"h|/p/|h/p/"}, nullptr},
			OptionCase{{"--server=hostonly"}, {"hostonly||hostonly"}, nullptr},
			OptionCase{{"--server=a/b", "--add_server=c/d/e/"}, {"a|/b|a/b", "c|/d/e/|c/d/e/"}, nullptr},
			OptionCase{{"--server_clone=3"}, {one, two, one, one, one}, nullptr},
			OptionCase{{"--server_clone= 2x"}, {one, two, one, one}, nullptr},
			OptionCase{{"--server_clone=x2"}, {one, two}, nullptr},
			OptionCase{{"--server_clone=-4"}, {one, two}, nullptr},
			OptionCase{{"--server=h/p/", "--server_clone=1"}, {"h|/p/|h/p/", "h|/p/|h/p/"}, nullptr},
			OptionCase{{"--install_name=x"}, {one, two}, "x"}),
	[](const testing::TestParamInfo<OptionCase>& info) {
		return test_support::param_name(info.param.options.empty() ? std::string("no_options")
									   : std::string(info.param.options[0]),
						info.index);
	});

TEST_F(ServerList, CloneCountIsBounded)
{
	// The count overflows any integer and is clamped to 256 clones, so the 2 listed servers become
	// 258.
	ASSERT_EQ(read(two_servers, {"--server_clone=99999999999999999999"}), k_read_ok);
	EXPECT_EQ(list.servers.size(), 2u + 256u);
}

} // namespace
