#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <curl/curl.h>
#include <string>

#include "core/utils/UTL_errors.h"

namespace {

struct ErrCase {
	uint32_t code;
	int family;
	int value;
	const char* text;
};

class ErrorText : public testing::TestWithParam<ErrCase> {};

TEST_P(ErrorText, DecodesAndNames)
{
	const ErrCase& c = GetParam();
	const err_code_t code{c.code};
	EXPECT_EQ(err_family_of(code), c.family);
	EXPECT_EQ(err_value_of(code), c.value);
	EXPECT_EQ(error_str(code), c.text);
}

// Each case is named by its family and value ("f4_v125", "f5_vm101").
INSTANTIATE_TEST_SUITE_P(
	Families, ErrorText,
	testing::Values(
		ErrCase{0, 0, 0, ""}, ErrCase{0x0FFFFFFF, 0, -1, "Error 0:-1"},
		ErrCase{0x20000000 + 404, 2, 404, "Download failed with http error: 404"},
		ErrCase{0x3FFFFFD0, 3, -48, "duplicate file name"},
		ErrCase{0x3FFFEC78, 3, -5000, "You have insufficient privileges for this operation"},
		ErrCase{0x40000000 + ENOENT, 4, ENOENT, "No such file or directory"},
		ErrCase{0x40000000 + EEXIST, 4, EEXIST, "File exists"},
		ErrCase{0x40000000 + ENOTEMPTY, 4, ENOTEMPTY, "Directory not empty"},
		ErrCase{0x40000000 + EAGAIN, 4, EAGAIN, "Resource temporarily unavailable"},
		ErrCase{0x40000000 + ENAMETOOLONG, 4, ENAMETOOLONG, "File name too long"},
		ErrCase{0x40000000 + ENOSPC, 4, ENOSPC, "No space left on device. Perhaps your hard drive is full"},
		ErrCase{0x40000000 + EILSEQ, 4, EILSEQ, "Wide character encoding error"},
		// Errors the installer gives no text of its own: the system's description.
		ErrCase{0x40000000 + ECANCELED, 4, ECANCELED, "Operation canceled"},
		ErrCase{0x40000000 + ENOTBLK, 4, ENOTBLK, "Block device required"},
		ErrCase{0x40000000 + ELOOP, 4, ELOOP, "Too many levels of symbolic links"},
		ErrCase{0x40000000 + EDQUOT, 4, EDQUOT, "Disk quota exceeded"},
		ErrCase{0x40000FFF, 4, 4095, "Error 4:4095"}, ErrCase{0x5FFFFF9C, 5, -100, "end of zip archive"},
		ErrCase{0x5FFFFF97, 5, -105, "zip CRC error"}, ErrCase{0x5FFFFF9B, 5, -101, "Error 5:-101"},
		// The unpacking stage's archive failures read as the installer's
		// own codes of the same meaning do.
		ErrCase{0x50004E21, 5, 20001, "We were unable to open a zip file. It may be missing or damaged"},
		ErrCase{0x50004E22, 5, 20002,
			"We were unable to read from a zip file (short-read error). It may be missing or damaged"},
		ErrCase{0x60000000 + 0x7000E, 6, 0x7000E, "7-Zip is out of memory"},
		ErrCase{0x70004E21, 7, 20001, "We were unable to open a zip file. It may be missing or damaged"},
		ErrCase{0x70004E30, 7, 20016, "The downloaded file has corrupt contents."},
		ErrCase{0x70004E2D, 7, 20013,
			"Another installer is already installing or updating this copy of Aviorel. Wait until it has "
			"finished, then try again"},
		ErrCase{0x70004E2E, 7, 20014, "Error 7:20014"},
		// A downloaded list its reader refused: the reader's result says
		// what was wrong. (5, another format, opens the newer installer's
		// page instead.)
		ErrCase{0x80000003, 8, 3, "We could not open the list we downloaded from the server"},
		ErrCase{0x80000008, 8, 8, "The server's file list is malformed"},
		ErrCase{0x80000009, 8, 9, "The server's file list holds a path that leads outside the copy of Aviorel"},
		ErrCase{0x8000000A, 8, 10, "The server's file list holds a path that is not a valid file name"},
		ErrCase{0x8000000B, 8, 11, "The server's file list holds a path longer than this system allows"},
		ErrCase{0x8000000C, 8, 12, "The server's file list is too large for this computer's memory"},
		ErrCase{0x80000005, 8, 5, "Error 8:5"}, ErrCase{0x90000005, 9, 5, "Error 9:5"},
		ErrCase{0xF8000000, 15, -134217728, "Error 15:-134217728"}),
	[](const testing::TestParamInfo<ErrCase>& info) {
		const int v = info.param.value;
		return "f" + std::to_string(info.param.family) + "_v" +
		       (v < 0 ? "m" + std::to_string(-v) : std::to_string(v));
	});

// Whatever a system call of the engine fails with, the user reads what went
// wrong, never a bare "Error 4:N".
TEST(ErrorText, EveryErrnoHasAText)
{
	for (int e = 1; e <= 133; ++e) {
		if (!strerrordesc_np(e))
			continue; // a number Linux does not use (41, 58)
		const std::string text = error_str(err_from_errno(e));
		EXPECT_NE(text.rfind("Error 4:", 0), 0u) << e << ": " << text;
		EXPECT_FALSE(text.empty()) << e;
	}
}

TEST(ErrorText, CurlFamilyUsesLibcurlText)
{
	EXPECT_EQ(error_str(err_make(err_family_curl, CURLE_OPERATION_TIMEDOUT)),
		  curl_easy_strerror(CURLE_OPERATION_TIMEDOUT));
}

TEST(ErrorCodes, BuildAndDecodeRoundTrip)
{
	for (int v : {0, 1, -1, 134217727, -134217728, 20016})
		for (int f = 0; f < 16; ++f) {
			const err_code_t c = err_make(f, v);
			EXPECT_EQ(err_family_of(c), f);
			EXPECT_EQ(err_value_of(c), v);
		}
	EXPECT_EQ(err_bits(k_err_ins_corrupt), 0x70004E30u);
	EXPECT_EQ(err_bits(k_err_cancelled), 0x40000000u + ECANCELED);
	// A failure that left errno at 0 is still a failure.
	EXPECT_FALSE(err_is_ok(err_from_errno(0)));
}

} // namespace
