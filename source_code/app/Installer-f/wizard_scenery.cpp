// The scenery wizard.
//
//   texts      scenery_result_text: the result page's words by what was done

#include "app/Installer-f/wizard_scenery.h"

#include "core/sockets/UTL_http.h"
#include "core/utils/UTL_translate.h"

namespace {

std::string tr(const char* english)
{
	return UTL_translate_string(english, 0);
}

} // namespace

// ---------------------------------------------------------------------------
// Texts

std::string scenery_result_text(int files_to_get, int files_to_delete, err_code_t error)
{
	const bool get = files_to_get > 0, del = files_to_delete > 0;
	if (error != k_no_err) {
		std::string body;
		if (get && del)
			body = tr("There were errors while adding and removing your scenery.");
		else if (get)
			body = tr("There were errors while installing your scenery.");
		else if (del)
			body = tr("There were errors while removing your scenery.");
		else
			body = tr("There were errors while updating your scenery.");
		if (UTL_http_is_error_bad_net(error))
			body += tr("  Some of your scenery may not be usable.  Please check your internet connection and try "
				   "again, or contact Merovan tech support for help.");
		else
			body += tr("  Some of your scenery may not be usable.  Please try the installer again later or "
				   "contact Merovan tech support for help.");
		return body;
	}
	if (get && del)
		return tr("I have successfully added and removed scenery to match your choices on the map.");
	if (get)
		return tr("I have successfully installed more scenery to match your choices on the map.");
	if (del)
		return tr("I have successfully removed scenery to match your choices on the map.");
	return tr("I have successfully updated scenery to match your choices on the map.");
}
