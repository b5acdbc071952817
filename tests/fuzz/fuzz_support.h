#ifndef FUZZ_SUPPORT_H
#define FUZZ_SUPPORT_H

// What the fuzz targets share: the readers take paths, so each input is
// written to a file in a private folder first; and an alert, which no input
// may ever raise, stops the run.

#include <cstddef>
#include <cstdint>
#include <string>

// The private folder, ending in '/' (made on first use, removed at exit).
const std::string& fuzz_folder();
// Writes the input to `name` in that folder and returns the file's path.
std::string fuzz_write(const std::string& name, const uint8_t* data, size_t size);
// Makes every alert abort the run, so libFuzzer reports it with its input.
void fuzz_trap_alerts();
// Aborts with a message when `ok` is false.
void fuzz_check(bool ok, const char* what);

#endif
