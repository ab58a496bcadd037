#pragma once

#include "controls/FittingTextBox.h"
#include "forms/RunTime.h"
#include "forms/Twips.h"
#include "startup/VelmoraModule.h"
#include "statistics/VelmoraForm.h"
#include "system/core/BufferRule.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/ScriptedSystemQueries.h"

#include <QObject>
#include <QPushButton>
#include <QStringList>
#include <memory>
#include <optional>

namespace velmora::test {

// The text boxes SystemInformation writes, in its order.
inline const QStringList SystemInformationBoxes = {"TotalPhysicalMemorytxt",
                                                   "TotalAvailableMemorytxt",
                                                   "TVMtxt",
                                                   "TAVMtxt",
                                                   "ScreenResolutiontxt",
                                                   "Colorstxt",
                                                   "CurrentDrivetxt",
                                                   "TotalDiskSpacetxt",
                                                   "TotalFreeDiskSpacetxt"};

// The text boxes in the order a first press writes them.
inline const QStringList WriteOrder =
    QStringList{"usrtxt"} + SystemInformationBoxes +
    QStringList{"Versiontxt",   "BuildNumbertxt", "ServicePacktxt", "OperatingSystemtxt",
                "Processortxt", "KTtxt",          "SysColtxt"};

// A new run of the program whose statistics window is shown on a 1024 x 768 screen at 15
// twips per pixel, from `programFolder`; the system queries are the owner's to install.
struct StatisticsWindowRun {
    RunFixture run;

    explicit StatisticsWindowRun(const QString& programFolder) {
        VelmoraModule::resetVariables();
        RunTime::setProgramFolder(programFolder);
        twips::setScreenFacts(twips::ScreenFacts{15360, 11520, 15, 15});
    }
    ~StatisticsWindowRun() {
        twips::setScreenFacts(std::nullopt);
        VelmoraModule::resetVariables();
    }
    StatisticsWindowRun(const StatisticsWindowRun&) = delete;
    StatisticsWindowRun& operator=(const StatisticsWindowRun&) = delete;

    VelmoraForm& window() {
        VelmoraForm& f = form<VelmoraForm>();
        f.Show();
        return f;
    }
};

// A new run with the statistics window loaded and a scripted machine behind it: a Windows
// folder on drive C, a 1024 x 768 screen at 15 twips per pixel and answers for every query.
struct StatisticsRun : StatisticsWindowRun {
    ScopedScriptedQueries queries;

    std::string computerName = "MYPC";
    std::string systemDirectory = "C:\\WINDOWS\\system32";
    MEMORYSTATUS memory{};
    std::int32_t sectorsPerCluster = 8;
    std::int32_t bytesPerSector = 512;
    std::int32_t freeClusters = 1000;
    std::int32_t totalClusters = 65535;
    // The byte query's answer; without one it fails, as where it is missing.
    struct DiskBytes {
        std::uint64_t available = 0;
        std::uint64_t total = 0;
        std::uint64_t free = 0;
    };
    std::optional<DiskBytes> diskBytes;
    OSVERSIONINFOA version{};
    std::uint32_t processorType = 586;
    std::int32_t functionKeys = 12;
    std::uint32_t sysColor = 0x00C8C8C8;
    std::int32_t colours = 256;

    StatisticsRun() : StatisticsWindowRun(QStringLiteral("C:\\TOOLS\\VELMORA")) {
        queries.setUserName("alice");

        memory.dwTotalPhys = 134217728;
        memory.dwAvailPhys = 5;
        memory.dwTotalVirtual = 2147352576;
        memory.dwAvailVirtual = 1000;
        version.dwMajorVersion = 5;
        version.dwMinorVersion = 0;
        version.dwBuildNumber = 2195;
        version.dwPlatformId = VER_PLATFORM_WIN32_NT;
        std::strcpy(version.szCSDVersion, "Service Pack 4");

        queries.getComputerName = [this](char* buffer, std::int32_t* size) {
            return BOOL{writeTextWithNul(computerName, buffer, *size) ? 1 : 0};
        };
        queries.getSystemDirectory = [this](char* buffer, std::uint32_t size) {
            writeTextWithNul(systemDirectory, buffer, size);
            return static_cast<std::uint32_t>(systemDirectory.size());
        };
        queries.globalMemoryStatus = [this](MEMORYSTATUS* status) {
            const std::uint32_t length = status->dwLength;
            *status = memory;
            status->dwLength = length;
        };
        queries.getDeviceCaps = [this](HDC, std::int32_t) { return colours; };
        queries.getDiskFreeSpace = [this](const char*, std::int32_t* spc, std::int32_t* bps,
                                          std::int32_t* free, std::int32_t* total) {
            *spc = sectorsPerCluster;
            *bps = bytesPerSector;
            *free = freeClusters;
            *total = totalClusters;
            return BOOL{1};
        };
        queries.getDiskFreeSpaceEx = [this](const char*, std::uint64_t* available,
                                            std::uint64_t* total, std::uint64_t* free) {
            if (!diskBytes)
                return BOOL{0};
            *available = diskBytes->available;
            *total = diskBytes->total;
            *free = diskBytes->free;
            return BOOL{1};
        };
        queries.getVersionEx = [this](OSVERSIONINFOA* info) {
            const std::uint32_t size = info->dwOSVersionInfoSize;
            *info = version;
            info->dwOSVersionInfoSize = size;
            return BOOL{1};
        };
        queries.getSystemInfo = [this](SYSTEM_INFO* info) {
            *info = SYSTEM_INFO{};
            info->dwProcessorType = processorType;
        };
        queries.getKeyboardType = [this](std::int32_t) { return functionKeys; };
        queries.getSysColor = [this](std::int32_t) { return sysColor; };
    }
    // One press of the command button, as the user makes it.
    void press() { window().showcommand->click(); }
};

// The base of the statistics tests: each test function gets a StatisticsRun of its own in `r`.
class StatisticsTest : public QObject {
    Q_OBJECT
protected:
    std::unique_ptr<StatisticsRun> r;

private slots:
    void init() { r = std::make_unique<StatisticsRun>(); }
    void cleanup() { r.reset(); }
};

} // namespace velmora::test
