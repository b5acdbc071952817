#ifndef UTL_ERRORS_H
#define UTL_ERRORS_H

// Error codes: a 32-bit value whose top 4 bits name the producer (the family)
// and whose low 28 bits hold that producer's own number, read sign-extended.
//   1 libcurl, 2 HTTP status, 3 Mac OS file manager, 4 errno (Linux numbers),
//   5 minizip, 6 7-Zip, 7 the installer's own numbers, 8 the result of the
//   reader of a downloaded list (the server list, the file directory).
// File, zip, network and install functions return one and never throw.

#include <cstdint>
#include <string>

enum class err_code_t : uint32_t {};

enum err_family {
	err_family_curl = 1,
	err_family_http = 2,
	err_family_macos = 3,
	err_family_errno = 4,
	err_family_zip = 5,
	err_family_7zip = 6,
	err_family_installer = 7,
	err_family_reader = 8
};

constexpr err_code_t k_no_err = err_code_t{0};

constexpr err_code_t err_make(int family, int value)
{
	return err_code_t{(uint32_t(family) << 28) | (uint32_t(value) & 0x0FFFFFFFu)};
}

constexpr uint32_t err_bits(err_code_t code)
{
	return static_cast<uint32_t>(code);
}
constexpr int err_family_of(err_code_t code)
{
	return int(err_bits(code) >> 28);
}
constexpr int err_value_of(err_code_t code)
{
	uint32_t v = err_bits(code) & 0x0FFFFFFFu;
	return (v & 0x08000000u) ? int(v) - 0x10000000 : int(v);
}
constexpr bool err_is_ok(err_code_t code)
{
	return err_bits(code) == 0;
}

// Family-4 code of an errno value. A failing call that left errno at 0 is still
// a failure: it reads as EIO, never as success.
err_code_t err_from_errno(int e);
// err_from_errno(errno) for the call that just failed.
err_code_t err_last_errno();

// Codes the engine builds by name.
constexpr err_code_t k_err_zip_open = err_make(err_family_zip, 20001);		   // 5:20001
constexpr err_code_t k_err_zip_short = err_make(err_family_zip, 20002);		   // 5:20002
constexpr err_code_t k_err_ins_short_read = err_make(err_family_installer, 20002); // 7:20002
constexpr err_code_t k_err_ins_corrupt = err_make(err_family_installer, 20016);	   // 7:20016
constexpr err_code_t k_err_ins_busy = err_make(err_family_installer, 20013); // 7:20013: another installer works there
extern const err_code_t k_err_cancelled;				     // 4:ECANCELED

// The user text of a code: empty for 0; libcurl's own text for family 1; the
// translated fixed text where one exists; otherwise "Error %d:%d".
std::string error_str(err_code_t code);

#endif
