// The Windows backend against the real Win32 functions, called directly with the buffers
// and records the program hands to them.
#include "system/win32/Win32SystemQueries.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <windows.h>

using velmora::win32_backend::Win32SystemQueries;

namespace {

// Known at compile time, so it can serve in a static_assert as well as in ordinary branches.
constexpr bool is32Bit = sizeof(void*) == 4;
// 2^31 - 1, the largest value a signed 32-bit counter holds. The memory tests use it as the cap of
// the old record, the disk tests as the limit for cluster counts.
constexpr std::uint64_t max32 = 0x7fffffff;

// Names a parameterised test after its row. GoogleTest needs these names to be unique within a
// suite and made of letters, digits and underscores.
template <typename Row> std::string rowName(const testing::TestParamInfo<Row>& info) {
    return info.param.name;
}

// Takes the size explicitly so that a comparison covers the whole buffer, including the NUL and
// what lies behind it. Building the string from the pointer alone would stop at the first NUL.
std::string bytes(const char* buffer, std::size_t size) {
    return std::string(buffer, size);
}

// Readings that move while the test runs (free memory, free clusters) are taken again until
// the backend's answer lies between two direct readings around it.
template <typename Direct, typename Backend> bool bracketed(Direct direct, Backend backend) {
    // The limit keeps a backend that is plainly wrong from looping forever, while a reading
    // disturbed by other programs gets further chances.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const auto before = direct();
        const auto answer = backend();
        const auto after = direct();
        // The reading may rise or fall between the two direct calls, so the bounds are put in
        // order first. With 1000 before and 980 after, an answer of 990 passes and 1010 leads to
        // another attempt.
        if (std::min(before, after) <= answer && answer <= std::max(before, after))
            return true;
    }
    return false;
}

TEST(UserName, SameAsTheSystemWith200ByteBufferAndSize199) {
    Win32SystemQueries queries;
    char viaBackend[200] = {};
    // One less than the buffer's real length. The query takes this as the room it has and replaces
    // it with the length of the name, NUL included.
    std::int32_t backendSize = 199;
    char direct[200] = {};
    DWORD directSize = 199;
    const BOOL backendResult = queries.GetUserNameA(viaBackend, &backendSize);
    const BOOL directResult = ::GetUserNameA(direct, &directSize);
    // Win32 promises just a nonzero value for success, so the results are compared as success or
    // failure and not by number.
    EXPECT_EQ(backendResult != 0, directResult != 0);
    EXPECT_EQ(static_cast<DWORD>(backendSize), directSize);
    // Both buffers began as zeros, so comparing all 200 bytes also shows a stray write behind the
    // name.
    EXPECT_EQ(bytes(viaBackend, 200), bytes(direct, 200));
    // Fatal, because the checks below mean nothing unless a name was written.
    ASSERT_NE(backendResult, 0);
    EXPECT_GT(std::strlen(viaBackend), 0u);
    EXPECT_EQ(static_cast<std::size_t>(backendSize), std::strlen(viaBackend) + 1);
}

TEST(UserName, TooSmallLeavesBufferAndGivesSizeNeeded) {
    Win32SystemQueries queries;
    char viaBackend[200];
    // A filler that is not NUL makes even a single written terminator visible in the comparison at
    // the end.
    std::memset(viaBackend, 'x', sizeof viaBackend);
    // Room for one byte cannot hold a name of at least one character and its NUL, so the call has
    // to fail.
    std::int32_t backendSize = 1;
    char direct[200];
    std::memset(direct, 'x', sizeof direct);
    DWORD directSize = 1;
    EXPECT_EQ(queries.GetUserNameA(viaBackend, &backendSize), 0);
    EXPECT_EQ(::GetUserNameA(direct, &directSize), 0);
    EXPECT_EQ(static_cast<DWORD>(backendSize), directSize);
    // The size now tells how much room is needed, which must be more than the one byte offered.
    EXPECT_GT(backendSize, 1);
    EXPECT_EQ(bytes(viaBackend, 200), std::string(200, 'x'));
}

TEST(ComputerName, SameAsTheSystemWith20ByteBuffer) {
    Win32SystemQueries queries;
    char viaBackend[20] = {};
    std::int32_t backendSize = 20;
    char direct[20] = {};
    DWORD directSize = 20;
    const BOOL backendResult = queries.GetComputerNameA(viaBackend, &backendSize);
    const BOOL directResult = ::GetComputerNameA(direct, &directSize);
    EXPECT_EQ(backendResult != 0, directResult != 0);
    // On success this count leaves out the NUL, unlike the user name's, so it is held against the
    // direct call and not against the text length plus one.
    EXPECT_EQ(static_cast<DWORD>(backendSize), directSize);
    EXPECT_EQ(bytes(viaBackend, 20), bytes(direct, 20));
    ASSERT_NE(backendResult, 0);
    // At most 15 characters (MAX_COMPUTERNAME_LENGTH), so it always fits the 20 bytes.
    EXPECT_GT(std::strlen(viaBackend), 0u);
    EXPECT_LE(std::strlen(viaBackend), 15u);
}

// One size to pass to the directory query, with the name its test is shown under.
struct DirectoryRow {
    const char* name;
    UINT size;
};

class SystemDirectory : public testing::TestWithParam<DirectoryRow> {};

// A 30-byte buffer as the program hands it, with the size given: the directory and its NUL
// are written only when both fit.
TEST_P(SystemDirectory, SameAsTheSystemAndWrittenOnlyWhenItFits) {
    // The size is what the call is told, while the buffer stays 30 bytes long in each case. A
    // write past the told size therefore lands in the filler and shows up.
    const UINT size = GetParam().size;
    Win32SystemQueries queries;
    char viaBackend[30];
    std::memset(viaBackend, 'x', sizeof viaBackend);
    char direct[30];
    std::memset(direct, 'x', sizeof direct);
    const std::uint32_t backendResult = queries.GetSystemDirectoryA(viaBackend, size);
    const UINT directResult = ::GetSystemDirectoryA(direct, size);
    EXPECT_EQ(backendResult, directResult);
    // Whatever the directory is, both calls must leave the same 30 bytes, filler included.
    EXPECT_EQ(bytes(viaBackend, 30), bytes(direct, 30));

    constexpr char expected[] = "C:\\windows\\system32";
    // The array's size counts the NUL, so one is taken off to get the text length.
    constexpr UINT length = sizeof expected - 1; // 19
    // Strictly greater, because the NUL needs a byte too: 20 is enough for the 19 characters, 19
    // is not.
    if (size > length) {
        EXPECT_EQ(backendResult, length);
        // Case is ignored because Windows may spell the folder in another case. Comparing length +
        // 1 characters takes in the NUL, so a longer directory that merely starts this way fails.
        EXPECT_EQ(::_strnicmp(viaBackend, expected, length + 1), 0) << viaBackend;
        // The text and its NUL take 20 bytes, so the last 10 of the 30 must still be filler.
        EXPECT_EQ(bytes(viaBackend + length + 1, 30 - length - 1),
                  std::string(30 - length - 1, 'x'))
            << "wrote past the NUL";
    } else {
        // The two outcomes return different counts: 19 without the NUL when the text was written,
        // 20 with it when there was no room. A caller can tell them apart by comparing the result
        // with the size it passed.
        EXPECT_EQ(backendResult, length + 1) << "the size needed, NUL included";
        EXPECT_EQ(bytes(viaBackend, 30), std::string(30, 'x')) << "a cut directory was written";
    }
}

// The sizes 30 and 20 take the branch where the text fits, the sizes 19, 10 and 0 the other. 20
// and 19 stand on either side of the limit.
INSTANTIATE_TEST_SUITE_P(Sizes, SystemDirectory,
                         testing::Values(DirectoryRow{"program_buffer_30", 30},
                                         DirectoryRow{"text_and_nul_exactly", 20},
                                         DirectoryRow{"no_room_for_nul", 19},
                                         DirectoryRow{"half", 10}, DirectoryRow{"none", 0}),
                         rowName<DirectoryRow>);

TEST(Version, SameAsTheSystemWithSize148OnPlatformNt) {
    Win32SystemQueries queries;
    velmora::OSVERSIONINFOA viaBackend{};
    // Five 4-byte fields and 128 bytes of service pack text make 148. The system goes by this
    // field to know which record it was given, so it must be set before the call.
    viaBackend.dwOSVersionInfoSize = 148;
    ::OSVERSIONINFOA direct{};
    direct.dwOSVersionInfoSize = 148;
    const BOOL backendResult = queries.GetVersionExA(&viaBackend);
    const BOOL directResult = ::GetVersionExA(&direct);
    EXPECT_NE(backendResult, 0);
    EXPECT_NE(directResult, 0);
    EXPECT_EQ(viaBackend.dwOSVersionInfoSize, direct.dwOSVersionInfoSize);
    EXPECT_EQ(viaBackend.dwMajorVersion, direct.dwMajorVersion);
    EXPECT_EQ(viaBackend.dwMinorVersion, direct.dwMinorVersion);
    EXPECT_EQ(viaBackend.dwBuildNumber, direct.dwBuildNumber);
    EXPECT_EQ(viaBackend.dwPlatformId, direct.dwPlatformId);
    // The whole text field is compared, not just the part up to the NUL. Both records began as
    // zeros, so bytes that neither call writes agree.
    EXPECT_EQ(bytes(viaBackend.szCSDVersion, 128), bytes(direct.szCSDVersion, 128));
    EXPECT_EQ(viaBackend.dwPlatformId, static_cast<std::uint32_t>(VER_PLATFORM_WIN32_NT));
    EXPECT_GE(viaBackend.dwMajorVersion, 5u);
}

TEST(Version, WrongSizeFailsAsTheSystemDoes) {
    Win32SystemQueries queries;
    velmora::OSVERSIONINFOA viaBackend{};
    // 100 matches neither the plain nor the extended record, so the system cannot tell what it
    // would be filling.
    viaBackend.dwOSVersionInfoSize = 100;
    ::OSVERSIONINFOA direct{};
    direct.dwOSVersionInfoSize = 100;
    EXPECT_EQ(queries.GetVersionExA(&viaBackend) != 0, ::GetVersionExA(&direct) != 0);
    // Both records started zeroed, so equal fields show that the backend treats the record as the
    // system does when the size is wrong.
    EXPECT_EQ(viaBackend.dwMajorVersion, direct.dwMajorVersion);
    EXPECT_EQ(viaBackend.dwPlatformId, direct.dwPlatformId);
}

TEST(Version, SizeBeyondTheRecordIsRefused) {
    // The extended record is 156 bytes; the program's is 148, so the system must not be
    // told it may write 156.
    Win32SystemQueries queries;
    velmora::OSVERSIONINFOA record{};
    // The system itself would accept this size and write 8 bytes more than the 148-byte record
    // has. The refusal must therefore come from the backend, before the record reaches the system.
    record.dwOSVersionInfoSize = sizeof(::OSVERSIONINFOEXA);
    EXPECT_EQ(queries.GetVersionExA(&record), 0);
    // The fields are still the zeros they started with, so the refused call wrote no version into
    // them.
    EXPECT_EQ(record.dwMajorVersion, 0u);
    EXPECT_EQ(record.dwPlatformId, 0u);
}

TEST(SystemInfo, ProcessorTypeAsTheSystemGivesIt) {
    Win32SystemQueries queries;
    velmora::SYSTEM_INFO viaBackend{};
    queries.GetSystemInfo(&viaBackend);
    ::SYSTEM_INFO direct{};
    ::GetSystemInfo(&direct);
    // These values stay the same while the test runs, so they are compared directly, without
    // bracketing.
    EXPECT_EQ(viaBackend.dwProcessorType, direct.dwProcessorType);
    EXPECT_EQ(viaBackend.wProcessorArchitecture, direct.wProcessorArchitecture);
    EXPECT_EQ(viaBackend.dwNumberOfProcessors, direct.dwNumberOfProcessors);
    EXPECT_EQ(viaBackend.dwPageSize, direct.dwPageSize);
    EXPECT_EQ(viaBackend.lpMaximumApplicationAddress, direct.lpMaximumApplicationAddress);
    EXPECT_EQ(viaBackend.wProcessorLevel, direct.wProcessorLevel);
    // PROCESSOR_INTEL_PENTIUM for a 32-bit program, PROCESSOR_AMD_X8664 for a 64-bit one.
    EXPECT_EQ(viaBackend.dwProcessorType, is32Bit ? 586u : 8664u);
}

TEST(KeyboardType, SameAsTheSystemForEachTypeFlag) {
    Win32SystemQueries queries;
    // The flags ask for the keyboard's type, its subtype and its number of function keys, in that
    // order.
    for (int flag : {0, 1, 2})
        EXPECT_EQ(queries.GetKeyboardType(flag), ::GetKeyboardType(flag)) << "type flag " << flag;
    EXPECT_GT(queries.GetKeyboardType(2), 0) << "function keys";
}

TEST(SysColor, SameAsTheSystemLaidOutBgr) {
    Win32SystemQueries queries;
    // Runs over the system colour indexes from the first to the menu bar's, both included.
    for (int index = COLOR_SCROLLBAR; index <= COLOR_MENUBAR; ++index)
        EXPECT_EQ(queries.GetSysColor(index), ::GetSysColor(index)) << "colour index " << index;
    // The scroll-bar colour read another way, through its system brush: 0x00BBGGRR.
    const std::uint32_t colour = queries.GetSysColor(COLOR_SCROLLBAR);
    // A system colour is a plain RGB value, so the byte above blue must be zero.
    EXPECT_EQ(colour >> 24, 0u);
    LOGBRUSH brush{};
    // GetObjectA returns the number of bytes it stored, so anything but the full size means
    // `brush` was not filled. The brush belongs to the system and so is not deleted here.
    ASSERT_EQ(::GetObjectA(::GetSysColorBrush(COLOR_SCROLLBAR), sizeof brush, &brush),
              static_cast<int>(sizeof brush));
    EXPECT_EQ(colour, brush.lbColor);
    // Red sits in the lowest byte and blue in the third: 0x00112233 has red 0x33 and blue 0x11. A
    // backend that swapped the two would fail here.
    EXPECT_EQ(colour & 0xff, GetRValue(brush.lbColor));
    EXPECT_EQ((colour >> 16) & 0xff, GetBValue(brush.lbColor));
}

// What a device reports about its colours, and the count that must come out of it.
struct ColourCountRow {
    const char* name;
    // `reported` is the device's own colour count, with -1 where it gives none and the count has
    // to be worked out from bits and planes.
    std::int32_t reported, bitsPerPixel, planes, expected;
};

class ColourCount : public testing::TestWithParam<ColourCountRow> {};

// Calls the calculation itself with made-up readings, so colour depths that the test machine's
// screen does not have are covered as well.
TEST_P(ColourCount, FromWhatTheDeviceReports) {
    const ColourCountRow& row = GetParam();
    EXPECT_EQ(velmora::win32_backend::numColorsFrom(row.reported, row.bitsPerPixel, row.planes),
              row.expected);
}

// A reported count other than -1 is kept, as in the two palette rows. Otherwise the count is 2 to
// the power of bits times planes, with the exponent held to 24: 32 bits give 2^24 like 24 bits, 1
// bit on 4 planes gives 16, and 0 bits give 1.
INSTANTIATE_TEST_SUITE_P(Rows, ColourCount,
                         testing::Values(ColourCountRow{"true_colour_32", -1, 32, 1, 1 << 24},
                                         ColourCountRow{"true_colour_24", -1, 24, 1, 1 << 24},
                                         ColourCountRow{"high_colour_16", -1, 16, 1, 65536},
                                         ColourCountRow{"planar_4_planes", -1, 1, 4, 16},
                                         ColourCountRow{"palette_256", 256, 8, 1, 256},
                                         ColourCountRow{"palette_16", 16, 4, 1, 16},
                                         ColourCountRow{"no_bits", -1, 0, 1, 1}),
                         rowName<ColourCountRow>);

// Works the count out from direct readings, so that the backend is checked against the device and
// not against its own helper.
std::int32_t expectedColours(HDC dc) {
    const int reported = ::GetDeviceCaps(dc, NUMCOLORS);
    // -1 means the device gives no count of its own, as with screens deeper than 8 bits per pixel.
    if (reported != -1)
        return reported;
    // Besides matching the 24 bits that carry colour, the limit keeps the shift below valid: 1 <<
    // 32 would be undefined for a 32-bit int.
    const int bits = std::min(::GetDeviceCaps(dc, BITSPIXEL) * ::GetDeviceCaps(dc, PLANES), 24);
    return 1 << bits;
}

TEST(DeviceCaps, ColourCountOfTheScreen) {
    Win32SystemQueries queries;
    // A null window gives the device context of the whole screen. It is borrowed and has to be
    // given back with ReleaseDC.
    HDC screen = ::GetDC(nullptr);
    ASSERT_NE(screen, nullptr);
    const std::int32_t expected = expectedColours(screen);
    EXPECT_GT(expected, 0);
    // The cast is needed because the backend declares a handle type of its own, apart from the one
    // in windows.h.
    EXPECT_EQ(queries.GetDeviceCaps(reinterpret_cast<velmora::HDC>(screen), NUMCOLORS), expected);
    // Other capabilities pass through as the system gives them.
    for (int index : {BITSPIXEL, PLANES, HORZRES, VERTRES, LOGPIXELSX, DRIVERVERSION})
        EXPECT_EQ(queries.GetDeviceCaps(reinterpret_cast<velmora::HDC>(screen), index),
                  ::GetDeviceCaps(screen, index))
            << "index " << index;
    ::ReleaseDC(nullptr, screen);
}

TEST(DeviceCaps, WindowHandleAndZeroAskTheirDeviceContext) {
    Win32SystemQueries queries;
    HDC screen = ::GetDC(nullptr);
    // Taken as a plain number, so the device context can be released before the backend is asked
    // and must find one for itself.
    const std::int32_t expected = expectedColours(screen);
    ::ReleaseDC(nullptr, screen);
    HWND desktop = ::GetDesktopWindow();
    // The backend is about to get a window where a device context is expected, so the handle must
    // really be a window for the case to mean anything.
    ASSERT_TRUE(::IsWindow(desktop));
    EXPECT_EQ(queries.GetDeviceCaps(reinterpret_cast<velmora::HDC>(desktop), NUMCOLORS), expected);
    // Zero stands for no window at all and must give the screen's count too.
    EXPECT_EQ(queries.GetDeviceCaps(0, NUMCOLORS), expected);
}

TEST(DeviceCaps, MemoryDeviceContext) {
    Win32SystemQueries queries;
    // A context that belongs to no window, made to match the screen. It was created and not
    // borrowed, so it is freed with DeleteDC.
    HDC memory = ::CreateCompatibleDC(nullptr);
    ASSERT_NE(memory, nullptr);
    EXPECT_EQ(queries.GetDeviceCaps(reinterpret_cast<velmora::HDC>(memory), NUMCOLORS),
              expectedColours(memory));
    ::DeleteDC(memory);
}

MEMORYSTATUSEX extendedStatus() {
    MEMORYSTATUSEX status{};
    // The system refuses the call unless the record states its own size first.
    status.dwLength = sizeof status;
    // Not an ASSERT, because those can be used only in functions that return void. A failed call
    // marks the test as failed and the zeroed record is still returned.
    EXPECT_TRUE(::GlobalMemoryStatusEx(&status));
    return status;
}

velmora::MEMORYSTATUS backendStatus() {
    Win32SystemQueries queries;
    velmora::MEMORYSTATUS status{};
    // The size of the classic 32-bit record. The first memory test checks that the backend hands
    // this value back unchanged.
    status.dwLength = 32;
    queries.GlobalMemoryStatus(&status);
    return status;
}

TEST(Memory, FullAmountsOfTheExtendedQuery) {
    const MEMORYSTATUSEX extended = extendedStatus();
    const velmora::MEMORYSTATUS status = backendStatus();
    EXPECT_EQ(status.dwLength, 32u) << "the caller's record size stays";
    // Totals hold still during the test and are compared exactly, while the available amounts
    // further down move and need bracketing.
    EXPECT_EQ(status.dwTotalPhys, extended.ullTotalPhys);
    EXPECT_EQ(status.dwTotalVirtual, extended.ullTotalVirtual);
    EXPECT_EQ(status.dwTotalPageFile, extended.ullTotalPageFile);
    EXPECT_GT(status.dwTotalPhys, 0u);
    // The lambdas query again at each call. Passing the two records read above would compare the
    // same stale numbers on each attempt.
    EXPECT_TRUE(bracketed([] { return extendedStatus().ullAvailPhys; },
                          [] { return backendStatus().dwAvailPhys; }));
    EXPECT_TRUE(bracketed([] { return extendedStatus().ullAvailVirtual; },
                          [] { return backendStatus().dwAvailVirtual; }));
    EXPECT_LE(status.dwAvailPhys, status.dwTotalPhys);
    EXPECT_LE(status.dwAvailVirtual, status.dwTotalVirtual);
}

TEST(Memory, The32ByteRecordCapsWhereTheBackendDoesNot) {
    // In a 64-bit program the record's amounts are 64 bits wide, so there is no cap to see.
    if (!is32Bit)
        GTEST_SKIP() << "the 32-byte record is the 32-bit program's";
    // The body is compiled for both widths even where the test is skipped, so the size is demanded
    // just of the 32-bit build.
    static_assert(!is32Bit || sizeof(::MEMORYSTATUS) == 32);
    ::MEMORYSTATUS record{};
    record.dwLength = 32;
    ::GlobalMemoryStatus(&record);
    const MEMORYSTATUSEX extended = extendedStatus();
    const velmora::MEMORYSTATUS status = backendStatus();
    EXPECT_EQ(status.dwTotalPhys, extended.ullTotalPhys);
    // On a machine with 8 GiB the extended total is 8589934592, so the old record must show
    // 2147483647 and the backend the full amount. At or below the cap all three agree.
    if (extended.ullTotalPhys > max32) {
        EXPECT_EQ(record.dwTotalPhys, max32) << "the 32-bit record is capped at 2^31-1";
        EXPECT_GT(status.dwTotalPhys, std::uint64_t{record.dwTotalPhys});
    } else {
        EXPECT_EQ(std::uint64_t{record.dwTotalPhys}, extended.ullTotalPhys);
    }
    EXPECT_LE(std::uint64_t{record.dwTotalVirtual}, max32);
}

// The parameter is a word that folderOf turns into a real folder, so the disk tests run for the
// program's own folder and for the system directory.
class Disk : public testing::TestWithParam<const char*> {};

std::string folderOf(const char* which) {
    char directory[MAX_PATH] = {};
    if (std::string(which) == "program_folder") {
        // This test program's folder, in Windows form.
        const std::string file(directory, ::GetModuleFileNameA(nullptr, directory, MAX_PATH));
        // Cuts the file name and the backslash before it: "C:\\tests\\run.exe" gives "C:\\tests".
        return file.substr(0, file.rfind('\\'));
    }
    ::GetSystemDirectoryA(directory, MAX_PATH);
    return directory;
}

bool sameDriveRoot(const std::string& a, const std::string& b) {
    // The lengths are compared first because std::equal takes no end for `b` and would read past a
    // shorter one. The casts matter since std::toupper is undefined for negative char values.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::toupper(static_cast<unsigned char>(x)) ==
                      std::toupper(static_cast<unsigned char>(y));
           });
}

std::uint64_t callerFreeBytes(const std::string& root) {
    ULARGE_INTEGER available{}, total{}, freeBytes{};
    EXPECT_TRUE(::GetDiskFreeSpaceExA(root.c_str(), &available, &total, &freeBytes));
    // The bytes this user may take, which can be less than the free bytes of the volume where
    // quotas apply.
    return available.QuadPart;
}

TEST_P(Disk, CountersOfTheDriveAgreeWithTheExtendedQuery) {
    Win32SystemQueries queries;
    const std::string folder = folderOf(GetParam());
    const velmora::Drive drive = queries.DriveOf(folder);
    // For "C:\\Windows\\system32" the root is "C:\\" and the shown drive "C:". The case of the
    // letter is kept as it came.
    EXPECT_EQ(drive.root, folder.substr(0, 2) + "\\");
    EXPECT_EQ(drive.shown, folder.substr(0, 2));
    char volume[MAX_PATH] = {};
    ASSERT_TRUE(::GetVolumePathNameA(folder.c_str(), volume, MAX_PATH));
    // The volume lies on that drive (a folder mounted deeper still has the drive's letter);
    // drive letters are one in either case ("d:\\" as the program was started, "D:\\" here).
    EXPECT_TRUE(sameDriveRoot(std::string(volume).substr(0, 3), drive.root))
        << "the volume " << volume << " holds " << folder << ", not " << drive.root;

    std::int32_t spc = 0, bps = 0, freeClusters = 0, totalClusters = 0;
    ASSERT_NE(
        queries.GetDiskFreeSpaceA(drive.root.c_str(), &spc, &bps, &freeClusters, &totalClusters),
        0);
    DWORD directSpc = 0, directBps = 0, directFree = 0, directTotal = 0;
    ASSERT_TRUE(
        ::GetDiskFreeSpaceA(drive.root.c_str(), &directSpc, &directBps, &directFree, &directTotal));
    // A count above 2147483647 does not fit the backend's signed counters, so its split into
    // sectors and clusters need not be the system's. The byte total further down must come out
    // right in either case.
    if (directTotal <= max32) {
        EXPECT_EQ(static_cast<DWORD>(spc), directSpc);
        EXPECT_EQ(static_cast<DWORD>(totalClusters), directTotal);
    }
    EXPECT_EQ(static_cast<DWORD>(bps), directBps);
    EXPECT_GT(spc, 0);
    EXPECT_GT(bps, 0);
    EXPECT_GT(totalClusters, 0);
    EXPECT_LE(freeClusters, totalClusters);

    ULARGE_INTEGER available{}, total{}, freeBytes{};
    ASSERT_TRUE(::GetDiskFreeSpaceExA(drive.root.c_str(), &available, &total, &freeBytes));
    // Widened before multiplying, because the products outgrow 32 bits: 8 sectors of 512 bytes
    // make 4096, and a million such clusters already exceed a signed 32-bit value.
    const std::uint64_t cluster = std::uint64_t(spc) * std::uint64_t(bps);
    // However the counters are split, their product must be the exact size of the volume, with
    // nothing lost to rounding.
    EXPECT_EQ(cluster * std::uint64_t(totalClusters), total.QuadPart);
    const std::string root = drive.root;
    EXPECT_TRUE(bracketed([&] { return callerFreeBytes(root); },
                          [&] {
                              // Fresh counters for each attempt, so that a failed query yields
                              // zero bytes and not the figures of an earlier one.
                              std::int32_t s = 0, b = 0, f = 0, t = 0;
                              queries.GetDiskFreeSpaceA(root.c_str(), &s, &b, &f, &t);
                              return std::uint64_t(s) * std::uint64_t(b) * std::uint64_t(f);
                          }));
}

TEST_P(Disk, BytesOfTheDriveAreTheExtendedQuerys) {
    Win32SystemQueries queries;
    const velmora::Drive drive = queries.DriveOf(folderOf(GetParam()));
    std::uint64_t available = 0, total = 0, freeBytes = 0;
    // Fatal, since the amounts compared below are set only by a successful query.
    ASSERT_NE(queries.GetDiskFreeSpaceExA(drive.root.c_str(), &available, &total, &freeBytes), 0);
    ULARGE_INTEGER directAvailable{}, directTotal{}, directFree{};
    ASSERT_TRUE(
        ::GetDiskFreeSpaceExA(drive.root.c_str(), &directAvailable, &directTotal, &directFree));
    EXPECT_EQ(total, directTotal.QuadPart);
    EXPECT_GT(total, 0u);
    // Both the caller's share and the volume's free space are bounded by the total. They are not
    // compared with each other, as a quota can set them apart.
    EXPECT_LE(available, total);
    EXPECT_LE(freeBytes, total);
    const std::string root = drive.root;
    EXPECT_TRUE(bracketed([&] { return callerFreeBytes(root); },
                          [&] {
                              std::uint64_t a = 0, t = 0, f = 0;
                              queries.GetDiskFreeSpaceExA(root.c_str(), &a, &t, &f);
                              // Compared with the caller's share from the direct query, so `a` is
                              // the one of the three amounts that counts here.
                              return a;
                          }));
}

// A program started from a folder with a small drive letter reads the same drive.
TEST_P(Disk, SmallDriveLetterReadsTheSameDrive) {
    Win32SystemQueries queries;
    std::string folder = folderOf(GetParam());
    // A network path such as "\\\\server\\share" has no letter to change, and its first character
    // would be lowered to no effect.
    if (folder.size() < 2 || folder[1] != ':')
        GTEST_SKIP() << folder << " has no drive letter";
    // Turns "C:\\Windows" into "c:\\Windows" and leaves the rest of the path alone.
    folder[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(folder[0])));
    const velmora::Drive drive = queries.DriveOf(folder);
    char volume[MAX_PATH] = {};
    ASSERT_TRUE(::GetVolumePathNameA(folder.c_str(), volume, MAX_PATH));
    // Windows may give the volume with a capital letter while the root was derived from a small
    // one, so case must not decide.
    EXPECT_TRUE(sameDriveRoot(std::string(volume).substr(0, 3), drive.root))
        << "the volume " << volume << " holds " << folder << ", not " << drive.root;
    std::uint64_t available = 0, total = 0, freeBytes = 0;
    // The root made from the small letter must also work in a real query, not just look right.
    EXPECT_NE(queries.GetDiskFreeSpaceExA(drive.root.c_str(), &available, &total, &freeBytes), 0);
    EXPECT_GT(total, 0u);
}

INSTANTIATE_TEST_SUITE_P(Folders, Disk, testing::Values("program_folder", "system_directory"),
                         [](const testing::TestParamInfo<const char*>& folder) {
                             // The parameters are already valid test names, so they are used as
                             // they stand.
                             return std::string(folder.param);
                         });

TEST(DiskFailure, NoSuchDriveLeavesTheCounters) {
    // The first letter from the end of the alphabet that names no drive.
    std::string root;
    // Goes down from Y to E and stops at the first hit, since a filled `root` ends the loop.
    for (char letter = 'Y'; letter > 'D' && root.empty(); --letter) {
        const std::string candidate = std::string(1, letter) + ":\\";
        // This answer means that the root path is invalid. A drive that exists but holds no disk
        // is reported by its type instead and so is passed over.
        if (::GetDriveTypeA(candidate.c_str()) == DRIVE_NO_ROOT_DIR)
            root = candidate;
    }
    if (root.empty())
        GTEST_SKIP() << "every drive letter is in use";
    Win32SystemQueries queries;
    // Nonzero values that differ from one another, so a counter that was cleared or mixed up with
    // another is noticed.
    std::int32_t spc = 64, bps = 512, freeClusters = 7, totalClusters = 65535;
    EXPECT_EQ(queries.GetDiskFreeSpaceA(root.c_str(), &spc, &bps, &freeClusters, &totalClusters),
              0);
    // After a failure the caller still finds its own values, so whatever it held before the call
    // remains in use.
    EXPECT_EQ(spc, 64);
    EXPECT_EQ(bps, 512);
    EXPECT_EQ(freeClusters, 7);
    EXPECT_EQ(totalClusters, 65535);
    // The byte query is held to the same rule, again with three different values.
    std::uint64_t available = 1, total = 2, freeBytes = 3;
    EXPECT_EQ(queries.GetDiskFreeSpaceExA(root.c_str(), &available, &total, &freeBytes), 0);
    EXPECT_EQ(available, 1u);
    EXPECT_EQ(total, 2u);
    EXPECT_EQ(freeBytes, 3u);
}

} // namespace
