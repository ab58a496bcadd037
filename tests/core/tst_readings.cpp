// The readings' number patterns and name tables. Free of Qt, so the same program runs natively
// and, cross-built, under Wine.
#include "statistics/readings/NumberPattern.h"
#include "statistics/readings/OperatingSystemName.h"
#include "statistics/readings/ProcessorClass.h"
#include "system/core/PlatformIds.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <limits>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

using namespace velmora;

namespace {

// Rows are named, and printed, by their names: in the case list and in failures.
template <typename Row> std::string rowName(const testing::TestParamInfo<Row>& info) {
    // Works for both kinds of name in this program: the std::string of PatternRow and the string
    // literals of the other rows.
    return info.param.name;
}

// The row owns its strings because patternRows builds some of the names at run time; a pointer to
// such a name would dangle once the loop moved on.
struct PatternRow {
    std::string name;
    std::int64_t value;
    std::string pattern;
    std::string separator;
    std::string expected;
};
void PrintTo(const PatternRow& row, std::ostream* os) {
    *os << row.name;
}

// Every small value under each of the three patterns the window uses, then the edges.
std::vector<PatternRow> patternRows() {
    // Four values under three patterns make twelve rows. The zeros of a pattern set the least
    // number of digits: 5 becomes 0,005 under four zeros, 005 under three and 5 under one. The
    // comma turns on grouping by threes wherever it stands, so 1000 under "0,00" is 1,000.
    const struct {
        std::int64_t value;
        const char* fourDigits;
        const char* threeDigits;
        const char* oneDigit;
    } table[] = {
        {0, "0,000", "000", "0"},
        {5, "0,005", "005", "5"},
        {1000, "1,000", "1,000", "1,000"},
        {134217728, "134,217,728", "134,217,728", "134,217,728"},
    };
    std::vector<PatternRow> rows;
    for (const auto& row : table) {
        // Gives names such as v5_pattern_0_000. The "#" of the third pattern is spelled "hash",
        // since a test name cannot hold it.
        const std::string value = "v" + std::to_string(row.value);
        rows.push_back({value + "_pattern_0_000", row.value, "0,000", ",", row.fourDigits});
        rows.push_back({value + "_pattern_0_00", row.value, "0,00", ",", row.threeDigits});
        rows.push_back({value + "_pattern_hash_0", row.value, "#,0", ",", row.oneDigit});
    }
    constexpr auto max64 = std::numeric_limits<std::int64_t>::max();
    constexpr auto min64 = std::numeric_limits<std::int64_t>::min();
    // The value lies above 2^32, so a formatter that passed through 32 bits would lose its upper
    // part.
    rows.push_back({"past_2_32_in_full", 25272987648, "#,0", ",", "25,272,987,648"});
    rows.push_back({"largest_64_bit", max64, "#,0", ",", "9,223,372,036,854,775,807"});
    rows.push_back({"negative", -1234, "0,000", ",", "-1,234"});
    // The minus sign does not count towards the three digits: -5 gives -005, not -05.
    rows.push_back({"negative_small", -5, "0,00", ",", "-005"});
    // The smallest value has no positive counterpart in 64 bits, so simply negating it before
    // taking its digits would overflow.
    rows.push_back({"most_negative", min64, "#,0", ",", "-9,223,372,036,854,775,808"});
    // The comma in the pattern asks for grouping; the character written comes from the separator,
    // which may be several bytes long. In the multibyte row that follows, the expected text is
    // split into pieces because a hex escape swallows the hex digits after it, so "\xaf" must not
    // touch "234".
    rows.push_back({"locale_separator", 1234567, "#,0", ".", "1.234.567"});
    // U+202F, the narrow no-break space, in UTF-8.
    rows.push_back({"multibyte_separator", 1234567, "#,0", "\xe2\x80\xaf",
                    "1\xe2\x80\xaf"
                    "234\xe2\x80\xaf"
                    "567"});
    // Without a comma in the pattern the separator goes unused, and four zeros do not shorten a
    // number of seven digits.
    rows.push_back({"no_grouping", 1234567, "0000", ",", "1234567"});
    return rows;
}

class Pattern : public testing::TestWithParam<PatternRow> {};

TEST_P(Pattern, FormatsValue) {
    const PatternRow& row = GetParam();
    EXPECT_EQ(formatPattern(row.value, row.pattern, row.separator), row.expected);
}

INSTANTIATE_TEST_SUITE_P(Rows, Pattern, testing::ValuesIn(patternRows()), rowName<PatternRow>);

struct SystemNameRow {
    const char* name;
    std::uint32_t platform;
    std::int32_t build;
    const char* expected; // null: no row of the table matches
};
void PrintTo(const SystemNameRow& row, std::ostream* os) {
    *os << row.name;
}

class OperatingSystemNames : public testing::TestWithParam<SystemNameRow> {};

TEST_P(OperatingSystemNames, NameByPlatformAndBuildTail) {
    const SystemNameRow& row = GetParam();
    const std::optional<std::string> name = operatingSystemName(row.platform, row.build);
    if (row.expected) {
        // Must stop the test on failure, because the next line dereferences the optional.
        ASSERT_TRUE(name.has_value()) << "no name for a row of the table";
        EXPECT_EQ(*name, row.expected);
    } else {
        // The streamed text is evaluated only if the check fails, which is when there is a name to
        // dereference.
        EXPECT_FALSE(name.has_value()) << "named " << *name;
    }
}

// On platform 1 the last two digits of the build decide: 1998 ends in 98 and 1095 in 95, while 950
// ends in 50 and has no name. Platform 2 is Windows NT whatever the tail, so the rows ending in 95
// and 98 guard against testing the tail first. Linux likewise ignores the build, even 0, and
// platforms 0 and 3 have no name even with a known tail.
INSTANTIATE_TEST_SUITE_P(Rows, OperatingSystemNames,
                         testing::Values(SystemNameRow{"w98", 1, 1998, "Windows 98"},
                                         SystemNameRow{"w95", 1, 950, nullptr},
                                         SystemNameRow{"w95_tail", 1, 1095, "Windows 95"},
                                         SystemNameRow{"build_2222", 1, 2222, nullptr},
                                         SystemNameRow{"build_3000", 1, 3000, nullptr},
                                         SystemNameRow{"build_5", 1, 5, nullptr},
                                         SystemNameRow{"build_95_alone", 1, 95, "Windows 95"},
                                         SystemNameRow{"nt_2195", 2, 2195, "Windows NT"},
                                         SystemNameRow{"nt_ending_95", 2, 1095, "Windows NT"},
                                         SystemNameRow{"nt_ending_98", 2, 1998, "Windows NT"},
                                         SystemNameRow{"platform_0", 0, 1998, nullptr},
                                         SystemNameRow{"platform_3", 3, 1998, nullptr},
                                         SystemNameRow{"linux", VER_PLATFORM_LINUX, 44, "Linux"},
                                         SystemNameRow{"linux_build_0", VER_PLATFORM_LINUX, 0,
                                                       "Linux"}),
                         rowName<SystemNameRow>);

struct ProcessorRow {
    const char* name;
    std::int32_t type;
    const char* expected;
};
void PrintTo(const ProcessorRow& row, std::ostream* os) {
    *os << row.name;
}

class ProcessorClasses : public testing::TestWithParam<ProcessorRow> {};

TEST_P(ProcessorClasses, ClassByType) {
    EXPECT_EQ(processorClass(GetParam().type), GetParam().expected);
}

// Three types match exactly and the other rows fall back to the common text, so there is no
// "unknown" result. The row for -386 shows that the sign is not dropped before matching.
INSTANTIATE_TEST_SUITE_P(
    Rows, ProcessorClasses,
    testing::Values(ProcessorRow{"t386", 386, "Intel 386"}, ProcessorRow{"t486", 486, "Intel 486"},
                    ProcessorRow{"t586", 586, "Intel 586"},
                    ProcessorRow{"t0", 0, "Pentium I or II or III or IV"},
                    ProcessorRow{"t8664", 8664, "Pentium I or II or III or IV"},
                    ProcessorRow{"negative", -386, "Pentium I or II or III or IV"}),
    rowName<ProcessorRow>);

} // namespace
