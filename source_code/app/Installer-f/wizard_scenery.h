#ifndef WIZARD_SCENERY_H
#define WIZARD_SCENERY_H

// The scenery wizard: adds and removes the scenery tiles of an installed copy.
// The user sees the copy's scenery on the world map, selects the tiles wanted,
// and the install pipeline downloads the tiles added and deletes those taken
// away. Built by the program's entry for a "-path" folder marked for it (no
// parent), and by the full-install wizard (no folder, its welcome page as
// parent). Main thread only.

#include <string>

#include "core/utils/UTL_errors.h"

// The result page's words for what was to be done: G files to get and D to
// delete, after an error `error` (0 for none). With an error: the sentence
// for G and D, then the connection or try-again sentence by the error; without
// one, the success sentence for G and D. Translated.
std::string scenery_result_text(int files_to_get, int files_to_delete, err_code_t error);

#endif
