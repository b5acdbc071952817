// The agreement page: the end-user agreement of a new install, Next only
// once "I agree" is ticked, and optionally the usage-data and beta choices,
// written straight into stg.

#include <string>

#include "app/Installer-f/wizard_pages.h"
#include "core/OGL/OGL_text.h"
#include "core/ui/butn.h"
#include "core/utils/APP_settings.h"
#include "core/utils/UTL_lookup.h"
#include "core/utils/UTL_translate.h"
#include "platform/WIN_process.h"

see_eula::see_eula(wizard_collection* owner_, int beta_option_, int analytics_option_)
    : wizard_func(owner_, "License"), beta_option(beta_option_), analytics_option(analytics_option_)
{
	// The usage-data box starts ticked each time a wizard holding the page
	// is built.
	stg.send_analytics = 1;
}

std::string UTIL_eula_text()
{
	return UTL_translate_string("You agree to use Aviorel only for NON-COMMERCIAL use.\n\n", 0) +
	       UTL_translate_string(
		       std::string("For professional or commercial use, please see the licensing terms at ") +
			       k_maker_web_site + ".\n\n",
		       0) +
	       UTL_translate_string("You agree to not make copies of Aviorel.\n\n", 0) +
	       UTL_translate_string("You agree to not distribute the artwork from Aviorel, OR ANY DERIVATIVE OF THAT "
				    "ARTWORK, without permission from Merovan.",
				    0);
}

wizard_func* see_eula::go(wizard_screen& screen)
{
	screen.title = UTL_translate_string("End User License Agreement", 0);
	screen.body = UTIL_eula_text();
	screen.back = owner->prev_for_step(this);
	// Decided before the box is drawn: a tick enables Next from the next frame.
	screen.next = agreed ? owner->next_for_step(this) : nullptr;

	BTN_bool(k_eula_agree_x, k_eula_agree_y, &agreed,
		 UTL_translate_string("|-I agree to the terms of the EULA.", 0), 0);

	if (beta_option)
		BTN_bool(
			250, 75, &stg.get_beta,
			UTL_translate_string("|Get the new beta as a demo if available. Leave this off unless you want "
					     "to participate in the Aviorel beta program!",
					     0),
			0);

	if (analytics_option) {
		OGL_string(52, 230, 230,
			   UTL_translate_string(
				   "Help make Aviorel better by allowing Aviorel to send us information about "
				   "how you use it. We do not collect personally identifying information.",
				   0),
			   540, 0, 0, 1);
		BTN_bool(
			250, 185, &stg.send_analytics,
			UTL_translate_string("|Send diagnostic and usage data to Merovan. { If you check this, Aviorel "
					     "will send usage data to Merovan so we can learn how you use Aviorel and "
					     "make it better.",
					     0),
			0);
		if (BTN_action(710, 185, 100, 0, 1,
			       UTL_translate_string("Learn More { Click to learn more about how Merovan collects "
						    "diagnostic information",
						    0),
			       ""))
			WIN_open_url(UTL_lookup_url("/_lookup_10_/installer_about_analytics.html").c_str());
	}
	return this;
}
