// The memory, display and disk readings of the statistics window.
#include "forms/QtDisplayFacts.h"
#include "forms/RunTime.h"
#include "forms/Twips.h"
#include "startup/VelmoraModule.h"
#include "statistics/VelmoraForm.h"
#include "statistics/readings/NumberPattern.h"
#include "system/core/Checked.h"
#include "text/CodePage.h"

#include <QJsonObject>
#include <QLocale>
#include <limits>

namespace velmora {

namespace {

QString patterned(std::int64_t value, const char* pattern) {
    const std::string separator = QLocale().groupSeparator().toStdString();
    return QString::fromStdString(formatPattern(value, pattern, separator));
}

// Memory and disk amounts are unsigned 64-bit; one past the signed range cannot be shown.
std::int64_t amount(std::uint64_t bytes) {
    if (bytes > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
        raiseOverflow();
    return static_cast<std::int64_t>(bytes);
}

// An amount as the readings printed as data carry it, in bytes.
QJsonValue bytes(std::int64_t amount) {
    return QJsonValue(static_cast<qint64>(amount));
}

} // namespace

void VelmoraForm::SystemInformation() {
    using namespace checked;
    try {
        MEMORYSTATUS memory{};
        memory.dwLength = 32;
        sys().GlobalMemoryStatus(&memory);
        const std::int64_t totalPhys = amount(memory.dwTotalPhys);
        write("TotalPhysicalMemorytxt", patterned(totalPhys, "0,000"), bytes(totalPhys));
        const std::int64_t availPhys = amount(memory.dwAvailPhys);
        write("TotalAvailableMemorytxt", patterned(availPhys, "0,00"), bytes(availPhys));
        const std::int64_t totalVirtual = amount(memory.dwTotalVirtual);
        write("TVMtxt", patterned(totalVirtual, "0,000"), bytes(totalVirtual));
        const std::int64_t availVirtual = amount(memory.dwAvailVirtual);
        write("TAVMtxt", patterned(availVirtual, "0,00"), bytes(availVirtual));

        // Without a window system (the readings printed where no display answers) there is no
        // screen to read.
        if (hasDisplay()) {
            const double widthTwips = twips::screenWidth();
            const double perPixelX = twips::perPixelX();
            const double heightTwips = twips::screenHeight();
            const double perPixelY = twips::perPixelY();
            const std::int32_t convertedWidth = roundToInt32(widthTwips);
            const std::int32_t twipsX = roundToInt32(perPixelX);
            const std::int32_t convertedHeight = roundToInt32(heightTwips);
            const std::int32_t twipsY = roundToInt32(perPixelY);
            const std::int32_t width = div32(convertedWidth, twipsX);
            const std::int32_t height = div32(convertedHeight, twipsY);
            write(
                "ScreenResolutiontxt",
                QString::number(width) + QStringLiteral(" X ") + QString::number(height),
                QJsonObject{{QStringLiteral("width"), width}, {QStringLiteral("height"), height}});

            const std::int32_t colours = sys().GetDeviceCaps(hDC(), NUMCOLORS);
            write("Colorstxt", QString::number(colours), colours);
        }

        const Drive drive = sys().DriveOf(RunTime::programFolder().toLocal8Bit().toStdString());
        // The mount point is bytes of the code page, as the other query texts are.
        const QString shown = CodePage::decode(
            QByteArrayView(drive.shown.data(), static_cast<qsizetype>(drive.shown.size())));
        write("CurrentDrivetxt", shown, shown);

        // The byte query is exact; the cluster counts are cut where a drive has more clusters
        // than 32 bits hold (halved, or cut to their low bits under Wine), so they are asked
        // only where it fails. When both fail, the amounts of the last answer stay.
        namespace M = VelmoraModule;
        if (sys().GetDiskFreeSpaceExA(drive.root.c_str(), &M::FreeBytesAvailableToCaller,
                                      &M::TotalNumberOfBytes, &M::TotalNumberOfFreeBytes))
            M::DiskReadInBytes = true;
        else if (sys().GetDiskFreeSpaceA(drive.root.c_str(), &M::SectorsPerCluster,
                                         &M::BytesPerSector, &M::NumberOfFreeClusters,
                                         &M::TotalNumberOfClusters))
            M::DiskReadInBytes = false;
        // 64-bit products of the counters: every disk of 2 GiB or more would overflow 32 bits.
        const std::int64_t total =
            M::DiskReadInBytes
                ? amount(M::TotalNumberOfBytes)
                : mul64(mul64(M::SectorsPerCluster, M::TotalNumberOfClusters), M::BytesPerSector);
        write("TotalDiskSpacetxt", patterned(total, "#,0"), bytes(total));
        const std::int64_t free =
            M::DiskReadInBytes
                ? amount(M::FreeBytesAvailableToCaller)
                : mul64(mul64(M::SectorsPerCluster, M::NumberOfFreeClusters), M::BytesPerSector);
        write("TotalFreeDiskSpacetxt", patterned(free, "#,0"), bytes(free));
    } catch (const RuntimeError& error) {
        report(error);
    }
}

} // namespace velmora
