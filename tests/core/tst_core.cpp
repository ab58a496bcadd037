// The platform-neutral rules of the system queries: checked arithmetic, the drive rule, the
// buffer rule, the fitting of cluster counts. Free of Qt, so the same program runs natively and,
// cross-built, under Wine.
#include "system/core/BufferRule.h"
#include "system/core/Checked.h"
#include "system/core/ClusterCounters.h"
#include "system/core/DriveRoot.h"
#include "system/core/RuntimeError.h"

#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <ostream>
#include <string>

using namespace velmora;

namespace {

// The rows derive operands from these limits, so that a case lands exactly on a border or just
// past it.
constexpr auto max32 = std::numeric_limits<std::int32_t>::max();
constexpr auto min32 = std::numeric_limits<std::int32_t>::min();
constexpr auto max64 = std::numeric_limits<std::int64_t>::max();
constexpr auto min64 = std::numeric_limits<std::int64_t>::min();

// Rows are named, and printed, by their names: in the case list and in failures.
template <typename Row> std::string rowName(const testing::TestParamInfo<Row>& info) {
    // GoogleTest accepts ASCII letters, digits and underscores in a parameter name and needs it
    // unique within the suite, which is why 7.5 is written r7_5 and a minus sign is spelled out.
    return info.param.name;
}

// The operation is held as a function and not as its result, so that a raise happens inside the
// test's try block and not while the table is being built. For a row with an error, expected is a
// filler 0 that no passing run compares.
struct OperationRow {
    const char* name;
    std::function<std::int64_t()> op;
    std::int64_t expected;
    int error; // 0 when the operation gives a value
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the row
// type. Without it a failure would print the row as raw bytes.
void PrintTo(const OperationRow& row, std::ostream* os) {
    *os << row.name;
}

class CheckedOperation : public testing::TestWithParam<OperationRow> {};

TEST_P(CheckedOperation, GivesValueOrRaises) {
    const OperationRow& row = GetParam();
    try {
        // The result is widened to 64 bits, so one table serves the 16, 32 and 64 bit operations.
        const std::int64_t value = row.op();
        // Reached only when nothing was raised, so a row that expects an error fails here. In the
        // opposite case the catch block compares the raised number with 0. An exception of another
        // type passes the catch and GoogleTest reports it as a failure.
        EXPECT_EQ(row.error, 0) << "no error was raised";
        EXPECT_EQ(value, row.expected);
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.number(), row.error);
        EXPECT_FALSE(e.description().empty());
    }
}

// Worked borders: 64 * 65535 * 512 is 2147450880, which is 32767 below max32, while 64 * 65536 *
// 512 is 2147483648, one past it. The same product must pass in mul64. max64 leaves remainder 1
// when divided by 3, so -(max64 / 3) * -3 gives max64 - 1 and fits; one step further gives max64 +
// 2 and must raise. min64 * -1 and min32 / -1 raise because the positive result is one past the
// largest value.
INSTANTIATE_TEST_SUITE_P(
    Rows, CheckedOperation,
    testing::Values(
        OperationRow{"add_fits", [] { return checked::add32(max32 - 1, 1); }, max32, 0},
        OperationRow{"add_past_max", [] { return checked::add32(max32, 1); }, 0, ErrOverflow},
        OperationRow{"add_past_min", [] { return checked::add32(min32, -1); }, 0, ErrOverflow},
        OperationRow{"mul_2147450880_fits",
                     [] { return checked::mul32(checked::mul32(64, 65535), 512); }, 2147450880, 0},
        OperationRow{"mul_2_31_overflows",
                     [] { return checked::mul32(checked::mul32(64, 65536), 512); }, 0, ErrOverflow},
        OperationRow{"mul_negative_fits", [] { return checked::mul32(-65536, 32768); }, min32, 0},
        OperationRow{"mul64_2_31_fits", [] { return checked::mul64(64 * 65536, 512); },
                     2147483648LL, 0},
        OperationRow{"mul64_past_range", [] { return checked::mul64(max64 / 2 + 1, 2); }, 0,
                     ErrOverflow},
        OperationRow{"mul64_min_fits", [] { return checked::mul64(min64 / 2, 2); }, min64, 0},
        OperationRow{"mul64_negative_past_min", [] { return checked::mul64(min64 / 2 - 1, 2); }, 0,
                     ErrOverflow},
        OperationRow{"mul64_min_by_minus_1", [] { return checked::mul64(min64, -1); }, 0,
                     ErrOverflow},
        OperationRow{"mul64_negatives_past_max",
                     [] { return checked::mul64(-(max64 / 3) - 1, -3); }, 0, ErrOverflow},
        OperationRow{"mul64_negatives_fit", [] { return checked::mul64(-(max64 / 3), -3); },
                     max64 / 3 * 3, 0},
        OperationRow{"mul64_zero_by_min", [] { return checked::mul64(0, min64); }, 0, 0},
        OperationRow{"narrow_32767", [] { return checked::narrow16(32767); }, 32767, 0},
        OperationRow{"narrow_minus_32768", [] { return checked::narrow16(-32768); }, -32768, 0},
        OperationRow{"narrow_32768", [] { return checked::narrow16(32768); }, 0, ErrOverflow},
        OperationRow{"narrow_minus_32769", [] { return checked::narrow16(-32769); }, 0,
                     ErrOverflow},
        OperationRow{"divide_truncates", [] { return checked::div32(-7, 2); }, -3, 0},
        OperationRow{"divide_15360_by_15", [] { return checked::div32(15360, 15); }, 1024, 0},
        OperationRow{"divide_by_zero", [] { return checked::div32(1, 0); }, 0, ErrDivisionByZero},
        OperationRow{"divide_min_by_minus_1", [] { return checked::div32(min32, -1); }, 0,
                     ErrOverflow}),
    rowName<OperationRow>);

// When overflows is true, expected is a filler that a passing run never compares.
struct RoundingRow {
    const char* name;
    double value;
    std::int64_t expected;
    bool overflows;
};
void PrintTo(const RoundingRow& row, std::ostream* os) {
    *os << row.name;
}

class Rounding : public testing::TestWithParam<RoundingRow> {};

TEST_P(Rounding, HalvesGoToEven) {
    const RoundingRow& row = GetParam();
    try {
        // A raise leaves from within this comparison, so the next line runs only if a value came
        // back.
        EXPECT_EQ(checked::roundToInt32(row.value), row.expected);
        EXPECT_FALSE(row.overflows) << "no error was raised";
    } catch (const RuntimeError& e) {
        EXPECT_TRUE(row.overflows);
        EXPECT_EQ(e.number(), ErrOverflow);
    }
}

// Ties go to the even neighbour: 7.5 gives 8, but 6.5 gives 6 where rounding half up would give 7.
// The range applies after rounding: 2147483647.4 becomes the largest value, while 2147483647.5 is
// a tie whose even neighbour, 2147483648, is out of range. A NaN compares false with both limits,
// so a plain "below or above" check would let it through; its row requires the overflow error.
INSTANTIATE_TEST_SUITE_P(
    Rows, Rounding,
    testing::Values(RoundingRow{"r7_5_to_8", 7.5, 8, false},
                    RoundingRow{"r6_5_to_6", 6.5, 6, false},
                    RoundingRow{"minus_2_5_to_minus_2", -2.5, -2, false},
                    RoundingRow{"r15_4_to_15", 15.4, 15, false},
                    RoundingRow{"r15_6_to_16", 15.6, 16, false},
                    RoundingRow{"largest", 2147483647.4, 2147483647, false},
                    RoundingRow{"past_largest", 2147483647.5, 0, true},
                    RoundingRow{"past_smallest", -2147483649.0, 0, true},
                    RoundingRow{"not_a_number", std::numeric_limits<double>::quiet_NaN(), 0, true}),
    rowName<RoundingRow>);

struct DriveRow {
    const char* name;
    const char* folder;
    const char* root;
};
void PrintTo(const DriveRow& row, std::ostream* os) {
    *os << row.name;
}

class DriveRule : public testing::TestWithParam<DriveRow> {};

TEST_P(DriveRule, RootOfFolder) {
    EXPECT_EQ(driveRootOf(GetParam().folder), GetParam().root);
}

// The expected roots fit one rule: take the first two characters, cut them at the first space,
// then add a backslash unless the result already ends in one. "D Drive\x" gives "D " and then
// "D\"; a leading space leaves nothing, so the root is a lone backslash, as for an empty folder.
// The network path already ends in a backslash after two characters and gets no third.
INSTANTIATE_TEST_SUITE_P(
    Rows, DriveRule,
    testing::Values(DriveRow{"drive_root", "C:\\", "C:\\"},
                    DriveRow{"one_deep", "C:\\TOOLS", "C:\\"},
                    DriveRow{"deep", "C:\\Program Files\\Velmora\\bin", "C:\\"},
                    DriveRow{"wine_unix_side", "Z:\\work\\build", "Z:\\"},
                    DriveRow{"network_path", "\\\\server\\share\\velmora", "\\\\"},
                    DriveRow{"space_second", "D Drive\\x", "D\\"},
                    DriveRow{"space_first", " :\\x", "\\"}, DriveRow{"one_character", "C", "C\\"},
                    DriveRow{"empty", "", "\\"}, DriveRow{"linux_folder", "/usr/lib", "/u\\"}),
    rowName<DriveRow>);

// The capacity is signed so that a negative one can be tried. It must not exceed the 32 bytes of
// the test's buffer, and the text must leave one byte free after its NUL for the overrun check.
struct BufferRow {
    const char* name;
    const char* text;
    std::int64_t capacity;
    bool fits;
};
void PrintTo(const BufferRow& row, std::ostream* os) {
    *os << row.name;
}

class BufferRule : public testing::TestWithParam<BufferRow> {};

TEST_P(BufferRule, TextAndNulOnlyWhenBothFit) {
    const BufferRow& row = GetParam();
    char buffer[32];
    // The filler makes an untouched byte recognisable in the checks below.
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(writeTextWithNul(row.text, buffer, row.capacity), row.fits);
    const std::size_t length = std::strlen(row.text);
    if (row.fits) {
        // The length of length + 1 takes the NUL into the comparison; a plain C string comparison
        // would stop before it.
        EXPECT_EQ(std::string(buffer, length + 1), std::string(row.text, length + 1));
        EXPECT_EQ(buffer[length + 1], 'x') << "wrote past the NUL";
    } else {
        // A refusal must leave the whole buffer as it was: no shortened text and no lone NUL.
        EXPECT_EQ(std::string(buffer, sizeof buffer), std::string(sizeof buffer, 'x'));
    }
}

// "C:\windows\system32" has 19 characters, so 20 bytes are just enough and 19 leave no room for
// the NUL. An empty text still needs one byte.
INSTANTIATE_TEST_SUITE_P(
    Rows, BufferRule,
    testing::Values(BufferRow{"system32_in_30", "C:\\windows\\system32", 30, true},
                    BufferRow{"exactly_text_and_nul", "C:\\windows\\system32", 20, true},
                    BufferRow{"no_room_for_nul", "C:\\windows\\system32", 19, false},
                    BufferRow{"empty_text_in_1", "", 1, true},
                    BufferRow{"empty_text_in_0", "", 0, false},
                    BufferRow{"negative_capacity", "MYPC", -1, false}),
    rowName<BufferRow>);

struct ClusterRow {
    const char* name;
    std::uint64_t sectors, bytes, freeClusters, totalClusters;
    ClusterCounters fitted;
};
void PrintTo(const ClusterRow& row, std::ostream* os) {
    *os << row.name;
}

class ClusterFitting : public testing::TestWithParam<ClusterRow> {};

TEST_P(ClusterFitting, CountsInTheSigned32BitRange) {
    const ClusterRow& row = GetParam();
    const ClusterCounters c =
        fitClusterCounters(row.sectors, row.bytes, row.freeClusters, row.totalClusters);
    EXPECT_EQ(c.sectorsPerCluster, row.fitted.sectorsPerCluster);
    EXPECT_EQ(c.bytesPerSector, row.fitted.bytesPerSector);
    EXPECT_EQ(c.freeClusters, row.fitted.freeClusters);
    EXPECT_EQ(c.totalClusters, row.fitted.totalClusters);
    // Larger clusters lose less than one of them from the drive's size.
    const std::uint64_t cluster = std::uint64_t(c.sectorsPerCluster) * row.bytes;
    // A total equal to max32 may have been cut off there, and then the size bound does not hold.
    // Such rows are left out, among them the last one, whose size of 2^71 bytes would not fit the
    // 64-bit product either.
    if (c.sectorsPerCluster < max32 && c.totalClusters < max32) {
        EXPECT_LE(cluster * std::uint64_t(c.totalClusters),
                  row.sectors * row.bytes * row.totalClusters);
        EXPECT_LT(row.sectors * row.bytes * row.totalClusters -
                      cluster * std::uint64_t(c.totalClusters),
                  cluster);
    }
}

// Doubling the cluster halves both counts, rounding down, until the total fits: 26843545600 halved
// four times is 1677721600, so 8 sectors become 128. With 0x80000000 clusters one doubling is
// enough, and 5 free clusters become 2. In the last row 0x40000000 sectors cannot double within
// the signed range, so the total is held at 0x7fffffff and the free count stays 1.
INSTANTIATE_TEST_SUITE_P(
    Rows, ClusterFitting,
    testing::Values(
        ClusterRow{"in_range", 8, 512, 19769387, 66053021, {8, 512, 19769387, 66053021}},
        ClusterRow{"largest_in_range", 8, 512, 5, 0x7fffffff, {8, 512, 5, 0x7fffffff}},
        ClusterRow{"total_past_range", 8, 512, 5, 0x80000000u, {16, 512, 2, 0x40000000}},
        ClusterRow{
            "both_past_range", 1, 512, 0xfffffffeu, 0xffffffffu, {2, 512, 0x7fffffff, 0x7fffffff}},
        ClusterRow{"100_tib_of_4_kib_blocks",
                   8,
                   512,
                   13421772800,
                   26843545600,
                   {128, 512, 838860800, 1677721600}},
        ClusterRow{"clusters_cannot_grow_further",
                   0x40000000,
                   512,
                   1,
                   0x100000000,
                   {0x40000000, 512, 1, 0x7fffffff}}),
    rowName<ClusterRow>);

} // namespace
