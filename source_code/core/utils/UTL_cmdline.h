#ifndef UTL_CMDLINE_H
#define UTL_CMDLINE_H

#include <map>
#include <string>

// The parsed command line: a map from option key (dashes included, exactly as
// typed) to value (empty when the argument had no '='). Filled once at
// start-up, read-only afterwards.
class UTL_cmdline {
public:
	// Parses argv[1..argc-1], then handles the options that print and exit.
	void init_unix(int argc, const char** argv);
	// "--cmnds", "--version", "--fps_test" without "--load_smo", "-h"/"--help":
	// each prints to standard output and ends the process with status 0.
	void init_common();

	bool has_option(const char* key) const;
	std::string get_option(const char* key) const;
	void get_options(std::map<std::string, std::string>& out) const;

	// An unattended run: "--fps_test", "--qa_script" or "--script".
	static bool no_alerts();

	// Parsing alone, without the printing options (used by init_unix).
	void parse(int argc, const char** argv);
	void clear() { options_.clear(); }

private:
	std::map<std::string, std::string> options_;
};

extern UTL_cmdline cmdline;

// The product version that "--version" prints.
extern const char* const k_installer_version;

#endif
