// The engine's prompts: keep-or-overwrite for a file the user changed,
// stop-or-continue for a failed install, and the notice that this installer
// is too old for the server's data.
//
// The two prompts are modal sub-windows drawn with the widget kit, which sits
// above the engine: the wizard installs the drawing (ins_set_prompt_handlers)
// and the entries here forward to it. A prompt that cannot be shown counts as
// its strongest answer (3), as when the user leaves a prompt without
// answering. Unattended drivers and tests answer through
// ins_set_prompt_answers, which comes first.

#include <functional>
#include <string>

#include "app/Installer-f/ins_common.h"
#include "core/utils/UTL_lookup.h"
#include "core/utils/UTL_shell.h"
#include "core/utils/UTL_translate.h"
#include "platform/WIN_app.h"
#include "platform/WIN_process.h"

namespace {

std::function<int(const std::string&, int)> s_select_answer;
std::function<int(const std::string&)> s_abort_answer;
ins_prompt_handlers s_drawn;

} // namespace

void ins_set_prompt_answers(std::function<int(const std::string& path, int is_delete)> select,
			    std::function<int(const std::string& title)> abort)
{
	s_select_answer = std::move(select);
	s_abort_answer = std::move(abort);
}

void ins_set_prompt_handlers(const ins_prompt_handlers& handlers)
{
	s_drawn = handlers;
}

int select_alert(const std::string& path, int is_delete)
{
	if (s_select_answer)
		return s_select_answer(path, is_delete);
	if (s_drawn.select)
		return s_drawn.select(path, is_delete);
	return k_select_cancel;
}

int abort_alert(const std::string& title, const std::string& label1, const std::string& text1,
		const std::string& label2, const std::string& text2)
{
	if (s_abort_answer)
		return s_abort_answer(title);
	if (s_drawn.abort)
		return s_drawn.abort(title, label1, text1, label2, text2);
	return k_abort_unanswered;
}

void new_format(int)
{
	__MACIBM_alert(
		0,
		UTL_translate_string("This installer is too old; a newer one is available for download from ", 0) +
			k_maker_web_site + ".",
		"", UTL_translate_string("Click the button below to get the newest installer.", 0),
		UTL_translate_string("[ Download Now ]", 0), 1, __FILE__, __LINE__);
	WIN_open_url(UTL_lookup_url("/_lookup_10_/new_full_installer_330.html").c_str());
	WIN_quit_app();
}
