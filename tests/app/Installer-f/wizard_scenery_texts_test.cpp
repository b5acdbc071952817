// The scenery result page's words by what was to be done (G files to get, D
// to delete) and by the kind of error, as one table.

#include <gtest/gtest.h>

#include "app/Installer-f/wizard_scenery.h"
#include "core/utils/UTL_translate.h"

namespace {

const err_code_t k_net = err_make(err_family_curl, 7);	   // cannot connect
const err_code_t k_other = err_make(err_family_http, 404); // a server's answer

const std::string k_net_tail = "  Some of your scenery may not be usable.  Please check your internet connection and "
			       "try again, or contact Merovan tech support for help.";
const std::string k_other_tail = "  Some of your scenery may not be usable.  Please try the installer again later or "
				 "contact Merovan tech support for help.";

TEST(SceneryResultText, ByWhatWasToBeDoneAndTheError)
{
	UTL_translate_install(UTL_translation_dicts(), 1, false);
	struct row {
		int g, d;
		err_code_t error;
		std::string text;
	} rows[] = {
		{3, 2, k_no_err, "I have successfully added and removed scenery to match your choices on the map."},
		{3, 0, k_no_err, "I have successfully installed more scenery to match your choices on the map."},
		{0, 2, k_no_err, "I have successfully removed scenery to match your choices on the map."},
		{0, 0, k_no_err, "I have successfully updated scenery to match your choices on the map."},
		{1, 1, k_net, "There were errors while adding and removing your scenery." + k_net_tail},
		{1, 0, k_net, "There were errors while installing your scenery." + k_net_tail},
		{0, 1, k_net, "There were errors while removing your scenery." + k_net_tail},
		{0, 0, k_net, "There were errors while updating your scenery." + k_net_tail},
		{5, 4, k_other, "There were errors while adding and removing your scenery." + k_other_tail},
		{5, 0, k_other, "There were errors while installing your scenery." + k_other_tail},
		{0, 4, k_other, "There were errors while removing your scenery." + k_other_tail},
		{0, 0, k_other, "There were errors while updating your scenery." + k_other_tail},
		// A checksum failure (an installer code) is not a network failure.
		{1, 0, err_make(err_family_installer, 20016),
		 "There were errors while installing your scenery." + k_other_tail},
	};
	for (const row& r : rows) {
		SCOPED_TRACE(testing::Message() << "G " << r.g << " D " << r.d << " error " << err_bits(r.error));
		EXPECT_EQ(scenery_result_text(r.g, r.d, r.error), r.text);
	}
}

} // namespace
