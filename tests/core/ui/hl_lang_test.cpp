// The shell's language set-up: the translation of the language in `mnw`, or
// English.

#include <gtest/gtest.h>

#include "core/files/UTL_paths.h"
#include "core/ui/hl_globals.h"
#include "core/ui/hl_lang.h"
#include "core/utils/UTL_translate.h"
#include "support/test_support.h"

using namespace test_support;

namespace {

TEST(LanguageSetUp, LoadsTheLanguageInMnwAndEnglishForZero)
{
	TempDir dir;
	// Points the translation lookup at the temporary folder so the French.txt written below is the
	// file it reads; the last line sets the folder back to empty.
	UTL_set_resource_folder(dir.path());
	xer.open(dir / "log.txt");
	write_file(dir / "French.txt", "I\n900 version\nTRANSLATION\nSTRING Cancel====Annuler\n");

	// Language 1 makes the set-up load French.txt, which the "Annuler" check shows; language 0
	// then drops that translation, so strings come back unchanged.
	mnw.lang = 1;
	MACIBM_setupforlang();
	EXPECT_EQ(UTL_translate_string("Cancel", 0), "Annuler");
	mnw.lang = 0;
	MACIBM_setupforlang();
	EXPECT_FALSE(UTL_translate_has_translation());
	EXPECT_EQ(UTL_translate_string("Cancel", 0), "Cancel");

	// Leaves mnw.lang at -1 and closes the log before the temporary folder is removed.
	mnw.lang = -1;
	xer.close();
	UTL_set_resource_folder("");
}

} // namespace
