#ifndef BUTN_H
#define BUTN_H

// The immediate-mode widget kit.

#include <string>

// Splits a widget label "main|second{help" into its three parts; a part the
// label lacks comes back empty. A blank on either side of '|' and of '{' is
// dropped. Any output may be null.
void BTN_expand_label(std::string label, std::string* main, std::string* second, std::string* help);

#endif
