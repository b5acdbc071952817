#ifndef TEST_SUPPORT_LOG_CAPTURE_H
#define TEST_SUPPORT_LOG_CAPTURE_H

// The program's log, sent to a file of the test and read back: for tests that
// check the log lines code writes. The log ring is process-wide: the first
// capture of a process starts it and opens `xer` on its own file, later ones
// share them. Header-only, so it links against the layers of the test.

#include <memory>
#include <string>

#include "core/utils/UTL_log.h"
#include "core/utils/UTL_shell_globals.h"
#include "support/test_support.h"

namespace test_support {

class LogCapture {
public:
	LogCapture()
	{
		static std::unique_ptr<TempDir> dir;
		if (!dir) {
			dir = std::make_unique<TempDir>();
			aviorel_log_start();
			xer.open(*dir / "log.txt", std::ios::out | std::ios::trunc);
		}
		path_ = *dir / "log.txt";
		start_ = text_from(0).size();
	}

	// What was logged since this capture was made (the ring is flushed first).
	std::string text() { return text_from(start_); }

	bool contains(const std::string& s) { return text().find(s) != std::string::npos; }

	size_t count(const std::string& s)
	{
		const std::string t = text();
		size_t n = 0;
		for (size_t at = t.find(s); at != std::string::npos; at = t.find(s, at + s.size()))
			++n;
		return n;
	}

private:
	std::string text_from(size_t offset)
	{
		aviorel_log_flush();
		xer.flush();
		const std::string all = read_file(path_);
		return offset < all.size() ? all.substr(offset) : std::string();
	}

	std::string path_;
	size_t start_ = 0;
};

} // namespace test_support

#endif
