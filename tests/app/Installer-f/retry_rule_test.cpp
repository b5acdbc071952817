// The install's retry rule: what becomes of a result of the chain, by its
// errors and the damaged downloads retried so far.

#include <gtest/gtest.h>

#include <cerrno>

#include "app/Installer-f/ins_common.h"
#include "app/Installer-f/ins_tasks.h"

namespace {

// Each error joins a family and a number through err_make; the cases below mix network faults,
// lasting faults, an HTTP status, a zip fault and a disk error.
const err_code_t k_none = k_no_err;
const err_code_t k_refused = err_make(err_family_curl, 7); // connection refused: a network fault
const err_code_t k_bad_url = err_make(err_family_curl, 3); // malformed URL: lasting
const err_code_t k_not_found = err_make(err_family_http, 404);
const err_code_t k_zip_crc = err_make(err_family_zip, -105);
const err_code_t k_disk_full = err_make(err_family_errno, ENOSPC);

// The two counts are what ins_retry_rule receives: bad_downloads is the damaged downloads retried
// so far and results the results of the chain seen so far.
struct RetryCase {
	const char* name;
	err_code_t result; // the result's own error
	err_code_t file;   // the error of its second file
	int bad_downloads, results;
	ins_retry_action want;
};

// Lets a failed case be reported by its name.
void PrintTo(const RetryCase& c, std::ostream* os)
{
	*os << c.name;
}

class RetryRule : public testing::TestWithParam<RetryCase> {};

TEST_P(RetryRule, DecidesByTheErrorsAndTheCounts)
{
	const RetryCase& c = GetParam();
	// The result gets two files and only the second carries an error, so a case such as
	// md5_failed_in_a_file passes only if the rule reads past the first file.
	ins_file_result r;
	r.err.code = c.result;
	r.files.resize(2);
	r.files[1].err.code = c.file;
	EXPECT_EQ(ins_retry_rule(r, c.bad_downloads, c.results), c.want);
}

// The corrupt cases show the limit: with 4 bad of 5 results the fifth is retried, with 5 of 6 it
// halts; 5 of 250 and 40 of 2000 (both 2%) halt while 5 of 251 and 40 of 2001 retry. A network
// fault retries even at 99 of 100. The lambda names each test after its case.
INSTANTIATE_TEST_SUITE_P(
	Cases, RetryRule,
	testing::Values(RetryCase{"clean", k_none, k_none, 0, 1, ins_take_result},
			RetryCase{"network_fault", k_refused, k_none, 0, 1, ins_retry_network},
			RetryCase{"network_fault_after_many_bad", k_refused, k_zip_crc, 99, 100, ins_retry_network},
			RetryCase{"lasting_curl_fault", k_bad_url, k_none, 0, 1, ins_take_result},
			RetryCase{"http_status", k_not_found, k_none, 0, 1, ins_take_result},
			RetryCase{"disk_full_in_a_file", k_none, k_disk_full, 0, 1, ins_take_result},
			RetryCase{"md5_failed_in_a_file", k_none, k_err_ins_corrupt, 0, 1, ins_retry_corrupt},
			RetryCase{"zip_fault_of_the_result", k_zip_crc, k_none, 0, 1, ins_retry_corrupt},
			RetryCase{"fifth_bad_early", k_none, k_err_ins_corrupt, 4, 5, ins_retry_corrupt},
			RetryCase{"sixth_bad_early", k_none, k_err_ins_corrupt, 5, 6, ins_halt_corrupt},
			RetryCase{"sixth_bad_at_two_percent", k_none, k_err_ins_corrupt, 5, 250, ins_halt_corrupt},
			RetryCase{"sixth_bad_under_two_percent", k_none, k_err_ins_corrupt, 5, 251, ins_retry_corrupt},
			RetryCase{"many_bad_under_two_percent", k_zip_crc, k_none, 40, 2001, ins_retry_corrupt},
			RetryCase{"many_bad_at_two_percent", k_zip_crc, k_none, 40, 2000, ins_halt_corrupt}),
	[](const testing::TestParamInfo<RetryCase>& info) { return std::string(info.param.name); });

} // namespace
