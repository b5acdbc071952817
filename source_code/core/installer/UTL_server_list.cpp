// The server list: the release folders and the download servers.
//
//   I
//   1000 version
//   SERVERS
//   BETA 10.40b5
//   FINAL 10.36
//   DEMO 10.36
//   BETA_VERSION 1040
//   FINAL_INSTALLER_MAC 330 Aviorel Installer 3.30
//   SERVER dl1.example.net
//   /aviorel/
//   Example mirror 1
//   ENDOFLIST
//
// Unknown lines are skipped; nothing after ENDOFLIST is read. The command
// line can then replace or extend the servers.

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>

#include "core/files/xmap.h"
#include "core/installer/UTL_installer.h"
#include "core/installer/UTL_installer_scan.h"
#include "core/utils/UTL_cmdline.h"
#include "core/utils/UTL_log.h"

namespace {

// "--server_clone" is a test aid; a mistyped count must not eat the memory.
constexpr long k_max_server_clones = 256;

// "host/base/path/": the host up to the first '/', the base path from it on.
UTL_server_info server_from_option(const std::string& value)
{
	UTL_server_info s;
	const size_t slash = value.find('/');
	s.host = value.substr(0, slash);
	s.base_path = slash == std::string::npos ? std::string() : value.substr(slash);
	s.display_name = value;
	return s;
}

// A decimal count as strtol reads it (leading blanks, sign, digits), 0 when
// the text does not start with one.
long option_count(const std::string& text)
{
	errno = 0;
	const long n = strtol(text.c_str(), nullptr, 10);
	return errno == ERANGE ? (n < 0 ? LONG_MIN : LONG_MAX) : n;
}

void apply_options(UTL_server_info_list& list)
{
	if (cmdline.has_option("--install_name")) {
		const std::string name = cmdline.get_option("--install_name");
		list.final_folder = list.beta_folder = list.demo_folder = name;
	}
	if (cmdline.has_option("--server")) {
		list.servers.clear();
		list.servers.push_back(server_from_option(cmdline.get_option("--server")));
	}
	if (cmdline.has_option("--add_server"))
		list.servers.push_back(server_from_option(cmdline.get_option("--add_server")));
	if (cmdline.has_option("--server_clone")) {
		long n = option_count(cmdline.get_option("--server_clone"));
		if (n > k_max_server_clones) {
			aviorel_log_write(2, "NET", "--server_clone: %ld copies asked, %ld made.", n,
					  k_max_server_clones);
			n = k_max_server_clones;
		}
		if (n > 0 && !list.servers.empty()) {
			const UTL_server_info first = list.servers.front(); // a copy: the vector grows
			list.servers.insert(list.servers.end(), size_t(n), first);
		}
	}
}

} // namespace

int UTL_read_server_list(const std::string& path, UTL_server_info_list& list)
{
	list.list_version = 0;
	list.servers.clear();

	xmap_class m(path, 0, 0);
	if (!m.begin)
		return k_read_cannot_open;
	static const int versions[] = {1000, 0};
	list.list_version = m.check_file(k_xmap_text, versions, "SERVERS", nullptr);
	if (!list.list_version)
		return k_read_bad_header;

	// Release folders match only with a blank after the keyword; the other
	// keywords also at the end of their line.
	struct folder_line {
		const char* keyword;
		std::string* folder;
	};
	const folder_line folders[] = {
		{"BETA", &list.beta_folder}, {"FINAL", &list.final_folder}, {"DEMO", &list.demo_folder}};
	struct installer_line {
		const char* keyword;
		std::string* word;
		std::string* text;
	};
	const installer_line installers[] = {
		{"BETA_INSTALLER_MAC", &list.beta_installer_word, &list.beta_installer_text},
		{"FINAL_INSTALLER_MAC", &list.final_installer_word, &list.final_installer_text}};
	struct version_line {
		const char* keyword;
		int* value;
	};
	const version_line numbers[] = {{"BETA_VERSION", &list.beta_version},
					{"FINAL_VERSION", &list.final_version},
					{"DEMO_VERSION", &list.demo_version}};

	auto read_line = [&]() -> bool {
		for (const folder_line& f : folders)
			if (m.TXT_str_scan_match(f.keyword, 0, 0)) {
				m.TXT_str_scan_eoln(f.folder);
				return true;
			}
		for (const installer_line& i : installers)
			if (m.TXT_str_scan_match(i.keyword, 1, 0)) {
				ins_scan_word(m, *i.word);
				m.TXT_str_scan_eoln(i.text);
				return true;
			}
		for (const version_line& v : numbers)
			if (m.TXT_str_scan_match(v.keyword, 1, 0)) {
				bool clipped = false;
				*v.value = ins_scan_int(m, clipped);
				ins_next_line(m);
				return true;
			}
		if (m.TXT_str_scan_match("ENDOFLIST", 1, 0))
			return false;
		if (m.TXT_str_scan_match("SERVER", 1, 0)) {
			// Three lines: the host, then the base path and the name to show,
			// each on the next line that is not empty.
			UTL_server_info s;
			m.TXT_str_scan_eoln(&s.host);
			m.TXT_str_scan_eoln(&s.base_path);
			m.TXT_str_scan_eoln(&s.display_name);
			list.servers.push_back(std::move(s));
			return true;
		}
		ins_next_line(m);
		return true;
	};
	while (!m.at_end() && read_line()) {
	}

	apply_options(list);
	return k_read_ok;
}
