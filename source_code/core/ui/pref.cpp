// Preference files.
//
//   1. One open file (scan_class): reading, writing, the key operations
//   2. The file types and their keys (pref_class::IO_set)

#include "core/ui/pref.h"

#include <climits>
#include <cstdint>
#include <utility>

#include "core/OGL/OGL_reno.h"
#include "core/files/UTL_paths.h"
#include "core/files/xmap.h"
#include "core/sockets/UTL_http.h"
#include "core/ui/hl_globals.h"
#include "core/utils/APP_settings.h"
#include "core/utils/UTL_cmdline.h"
#include "core/utils/UTL_string.h"

pref_class pref;

// ---------------------------------------------------------------------------
// 1. One open file

namespace {

const int k_pref_versions[] = {10, 0};

// The value as it can be stored: a line ends at CR, LF or NUL, so the rest
// would be read back as a key of its own.
std::string one_line(const std::string& value)
{
	return value.substr(0, value.find_first_of(std::string("\r\n\0", 3)));
}

int int_from_text(const std::string& s)
{
	size_t i = 0;
	while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\v' || s[i] == '\f'))
		++i;
	bool negative = false;
	if (i < s.size() && (s[i] == '-' || s[i] == '+'))
		negative = s[i++] == '-';
	int64_t v = 0;
	for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i)
		if (v <= int64_t(INT_MAX) + 1)
			v = v * 10 + (s[i] - '0');
	if (negative)
		return v > int64_t(INT_MAX) ? INT_MIN : int(-v);
	return v > INT_MAX ? INT_MAX : int(v);
}

} // namespace

scan_class::scan_class(const std::string& path, int m, int unsafe) : mode(m)
{
	if (mode == 1) {
		if (ouf_open(this, path, k_xmap_text, 10, "no-copyright-string") && unsafe)
			*this << "UNSAFE\n";
	} else {
		read_file(path);
	}
}

scan_class::~scan_class()
{
	if (mode == 1)
		ouf_close(this); // a failed write leaves the old file and marks the stream failed
}

void scan_class::read_file(const std::string& path)
{
	xmap_class m(path);
	if (!m.begin || m.check_file(k_xmap_text, k_pref_versions, nullptr, nullptr) != 10)
		return;
	while (!m.at_end()) {
		m.skip_blanks();
		const unsigned char* const key_start = m.cursor;
		m.cursor = const_cast<unsigned char*>(xmap_find_class(m.cursor, m.end, k_xmap_blank | k_xmap_eol));
		std::string key(reinterpret_cast<const char*>(key_start), size_t(m.cursor - key_start));
		if (key == "UNSAFE" || key == "AUTO_UPDATE") {
			m.skip_to_eol();
			m.skip_white();
			continue;
		}
		m.skip_blanks();
		const unsigned char* const value_start = m.cursor;
		m.skip_to_eol();
		values[std::move(key)].assign(reinterpret_cast<const char*>(value_start),
					      size_t(m.cursor - value_start));
		m.skip_white();
	}
}

int scan_class::fetch_or_get(const std::string& value_to_write, std::string& value_read, const std::string& key)
{
	if (mode == 1) {
		*this << key << ' ' << one_line(value_to_write) << '\n';
		return 0;
	}
	const std::string option = "--pref:" + key;
	if (cmdline.has_option(option.c_str())) {
		value_read = cmdline.get_option(option.c_str());
		return 1;
	}
	const auto it = values.find(key);
	if (it == values.end())
		return 0;
	value_read = it->second;
	return 1;
}

int scan_class::int_io(int* value, const std::string& key)
{
	if (mode == 1) {
		std::string unused;
		return fetch_or_get(stl_printf("%d", *value), unused, key);
	}
	std::string text;
	const int found = fetch_or_get(text, text, key);
	if (found)
		*value = int_from_text(text);
	return found;
}

// ---------------------------------------------------------------------------
// 2. The file types

namespace {

// The installer settings: the four saved messages, the beta opt-in and the
// HTTP proxy host. Texts are written only when not empty.
void installer_keys(scan_class& f, int write)
{
	for (int i = 0; i < 4; ++i)
		if (!write || !stls.message[i].empty())
			f.fetch_or_get(stls.message[i], stls.message[i], "_message_" + std::to_string(i + 1));
	f.int_io(&stg.get_beta, "_get_beta");
	// The HTTP client owns the proxy host behind its lock: a copy goes
	// through the file and back.
	std::string proxy;
	UTL_get_proxy_host(proxy);
	if (!write || !proxy.empty())
		f.fetch_or_get(proxy, proxy, "_proxy_host");
	UTL_set_proxy_host(proxy);
}

// The screen resolution: the window's sizes, for three kinds of run (only
// "ALL" is copied to and from the window's record), then the rendering
// options, the interface language, three flags of `mnw` and whether a second
// GL window was open.
void screen_res_keys(scan_class& f, int write)
{
	static int x_res_wind_pln, y_res_wind_pln, x_res_full_pln, y_res_full_pln;
	static int x_res_wind_wrl, y_res_wind_wrl, x_res_full_wrl, y_res_full_wrl;
	static int x_res_wind_all, y_res_wind_all, x_res_full_all, y_res_full_all;
	static int full_pln, hz_pln, full_wrl, hz_wrl, full_all, hz_all;

	if (write) {
		mnw.prefs_found = 1;
		x_res_wind_all = wins.x_res_wind;
		y_res_wind_all = wins.y_res_wind;
		x_res_full_all = wins.x_res_full;
		y_res_full_all = wins.y_res_full;
		hz_all = wins.hz_full;
		full_all = wins.is_full;
	}
	const std::pair<int*, const char*> resolution[] = {
		{&x_res_wind_pln, "_x_res_wind_PLN"}, {&y_res_wind_pln, "_y_res_wind_PLN"},
		{&x_res_full_pln, "_x_res_full_PLN"}, {&y_res_full_pln, "_y_res_full_PLN"},
		{&x_res_wind_wrl, "_x_res_wind_WRL"}, {&y_res_wind_wrl, "_y_res_wind_WRL"},
		{&x_res_full_wrl, "_x_res_full_WRL"}, {&y_res_full_wrl, "_y_res_full_WRL"},
		{&x_res_wind_all, "_x_res_wind_ALL"}, {&y_res_wind_all, "_y_res_wind_ALL"},
		{&x_res_full_all, "_x_res_full_ALL"}, {&y_res_full_all, "_y_res_full_ALL"},
		{&full_pln, "_is_full_PLN"},	      {&hz_pln, "_hz_full_PLN"},
		{&full_wrl, "_is_full_WRL"},	      {&hz_wrl, "_hz_full_WRL"},
		{&full_all, "_is_full_ALL"},	      {&hz_all, "_hz_full_ALL"},
	};
	for (const auto& [value, key] : resolution)
		f.int_io(value, key);
	if (!write) {
		wins.x_res_wind = x_res_wind_all;
		wins.y_res_wind = y_res_wind_all;
		wins.x_res_full = x_res_full_all;
		wins.y_res_full = y_res_full_all;
		wins.hz_full = hz_all;
		wins.is_full = full_all;
	}
	const std::pair<int*, const char*> settings[] = {
		{&reno.use_vsync, "_use_vsync1"},
		{&reno.alias_req, "_alias_req"},
		{&mnw.lang, "_lang"},
		{&mnw.keylist_up, "_keylist_up"},
		{&mnw.prefs_found, "_prefs_found"},
		{&mnw.dump_untran_strings, "_dump_untran_strings"},
	};
	for (const auto& [value, key] : settings)
		f.int_io(value, key);
	// The file records whether two windows were open; a value read for it
	// has no lasting effect.
	cons.sec_mon_inuse = cons.get_num_cons() == 2 ? 1 : 0;
	f.int_io(&cons.sec_mon_inuse, "_sec_mon_inuse");
	cons.sec_mon_inuse = 0;
}

// A windowed size the window could not take becomes 1024 by 768.
void clamp_windowed_size()
{
	if (wins.x_res_wind < 600 || wins.x_res_wind > 9999)
		wins.x_res_wind = 1024;
	if (wins.y_res_wind < 600 || wins.y_res_wind > 9999)
		wins.y_res_wind = 768;
}

} // namespace

void pref_class::IO_set(pref_type_t type, int write, bool unsafe, bool)
{
	std::string path;
	switch (type) {
	case 10:
		path = prefs_path + "Aviorel Screen Res.prf";
		break;
	case 11:
		// The user's preferences folder, wherever the program was started
		// from; never a file in whatever the working folder is.
		get_OS_abs_path(os_dir_prefs, path);
		if (path.empty())
			return;
		path += "Aviorel Installer.prf";
		break;
	case 12:
		path = prefs_path;
		break;
	case 13:
		path = prefs_path + "Aviorel Calibration.prf";
		break;
	default:
		return;
	}
	// Only a writer acts on the request, so "UNSAFE" is written exactly when
	// the screen-resolution file is saved on request in an attended run.
	const int unsafe_line = type == 10 && (!write || unsafe) && !UTL_cmdline::no_alerts();

	scan_class f(path, write ? 1 : 0, unsafe_line);
	if (type == 11) {
		installer_keys(f, write);
	} else if (type == 10) {
		screen_res_keys(f, write);
		clamp_windowed_size();
	}
}
