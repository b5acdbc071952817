#ifndef UTL_LABEL_H
#define UTL_LABEL_H

// The widget label grammar "main|second{help". The immediate-mode widget kit
// draws labels by it and the translation reader checks translated labels by
// it, so the split lives here, below both.

#include <string>

// Splits a widget label "main|second{help" into its three parts; a part the
// label lacks comes back empty. A blank on either side of '|' and of '{' is
// dropped. Any output may be null.
void BTN_expand_label(std::string label, std::string* main, std::string* second, std::string* help);

#endif
