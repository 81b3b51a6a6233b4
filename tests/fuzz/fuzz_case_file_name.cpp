// The case file one case-file target feeds to the harness of
// fuzz_case_file.cpp, which all of them share.
namespace fuzz {
extern const char* const case_file_name;
const char* const case_file_name = FM_FUZZ_FILE;
}  // namespace fuzz
