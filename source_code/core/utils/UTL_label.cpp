#include "core/utils/UTL_label.h"

namespace {

// Drops a blank directly before (or after) each `marker`: one blank at each
// place, in one pass over the text as it was.
void drop_blank_before(std::string& s, char marker)
{
	std::string out;
	out.reserve(s.size());
	for (size_t i = 0; i < s.size(); ++i)
		if (!(s[i] == ' ' && i + 1 < s.size() && s[i + 1] == marker))
			out += s[i];
	s.swap(out);
}

void drop_blank_after(std::string& s, char marker)
{
	std::string out;
	out.reserve(s.size());
	for (size_t i = 0; i < s.size(); ++i)
		if (!(s[i] == ' ' && i > 0 && s[i - 1] == marker))
			out += s[i];
	s.swap(out);
}

} // namespace

void BTN_expand_label(std::string label, std::string* main, std::string* second, std::string* help)
{
	drop_blank_before(label, '|');
	drop_blank_after(label, '|');
	drop_blank_before(label, '{');
	drop_blank_after(label, '{');

	const size_t bar = label.rfind('|');
	const size_t brace = label.rfind('{');
	const size_t q = brace == std::string::npos ? label.size() : brace;

	if (main)
		*main = label.substr(0, bar != std::string::npos ? bar : q);
	if (second)
		*second = bar != std::string::npos && q > bar ? label.substr(bar + 1, q - bar - 1) : std::string();
	if (help)
		*help = brace != std::string::npos ? label.substr(brace + 1) : std::string();
}
