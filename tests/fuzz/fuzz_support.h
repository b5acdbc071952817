#ifndef FUZZ_SUPPORT_H
#define FUZZ_SUPPORT_H

// What the fuzz targets share: the readers take paths, so each input is
// written to a file in a private folder first; and an alert stops the run,
// unless it is one the reader raises for bad input.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>

// The private folder, ending in '/' (made on first use, removed at exit).
const std::string& fuzz_folder();
// Writes the input to `name` in that folder and returns the file's path.
std::string fuzz_write(const std::string& name, const uint8_t* data, size_t size);
// Makes every alert abort the run, so libFuzzer reports it with its input,
// except those whose first text is one of `refusals`: the alerts a reader
// raises for bad input are what the user is told, not a fault. Those are
// counted and return at once, whatever their mode, so the reader goes on
// along its refusal path as it does in an unattended run.
void fuzz_trap_alerts(std::initializer_list<const char*> refusals = {});
// The refusal alerts seen so far.
unsigned long fuzz_refusal_alerts();
// Aborts with a message when `ok` is false.
void fuzz_check(bool ok, const char* what);

#endif
