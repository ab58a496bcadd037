// The memory, display and disk readings of the statistics window.
#include "controls/FittingTextBox.h"
#include "forms/RunTime.h"
#include "forms/Twips.h"
#include "startup/VelmoraModule.h"
#include "statistics/VelmoraForm.h"
#include "statistics/readings/NumberPattern.h"
#include "system/core/Checked.h"
#include "text/CodePage.h"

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

} // namespace

void VelmoraForm::SystemInformation() {
    using namespace checked;
    try {
        MEMORYSTATUS memory{};
        memory.dwLength = 32;
        sys().GlobalMemoryStatus(&memory);
        TotalPhysicalMemorytxt->setFittedText(patterned(amount(memory.dwTotalPhys), "0,000"));
        TotalAvailableMemorytxt->setFittedText(patterned(amount(memory.dwAvailPhys), "0,00"));
        TVMtxt->setFittedText(patterned(amount(memory.dwTotalVirtual), "0,000"));
        TAVMtxt->setFittedText(patterned(amount(memory.dwAvailVirtual), "0,00"));

        const double widthTwips = twips::screenWidth();
        const double perPixelX = twips::perPixelX();
        const double heightTwips = twips::screenHeight();
        const double perPixelY = twips::perPixelY();
        const std::int32_t width = roundToInt32(widthTwips);
        const std::int32_t twipsX = roundToInt32(perPixelX);
        const std::int32_t height = roundToInt32(heightTwips);
        const std::int32_t twipsY = roundToInt32(perPixelY);
        ScreenResolutiontxt->setFittedText(QString::number(div32(width, twipsX)) +
                                           QStringLiteral(" X ") +
                                           QString::number(div32(height, twipsY)));

        Colorstxt->setFittedText(QString::number(sys().GetDeviceCaps(hDC(), NUMCOLORS)));

        const Drive drive = sys().DriveOf(RunTime::programFolder().toLocal8Bit().toStdString());
        // The mount point is bytes of the code page, as the other query texts are.
        CurrentDrivetxt->setFittedText(CodePage::decode(
            QByteArrayView(drive.shown.data(), static_cast<qsizetype>(drive.shown.size()))));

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
        if (M::DiskReadInBytes) {
            TotalDiskSpacetxt->setFittedText(patterned(amount(M::TotalNumberOfBytes), "#,0"));
            TotalFreeDiskSpacetxt->setFittedText(
                patterned(amount(M::FreeBytesAvailableToCaller), "#,0"));
        } else {
            // 64-bit products: every disk of 2 GiB or more would overflow 32 bits.
            const std::int64_t total =
                mul64(mul64(M::SectorsPerCluster, M::TotalNumberOfClusters), M::BytesPerSector);
            TotalDiskSpacetxt->setFittedText(patterned(total, "#,0"));
            const std::int64_t free =
                mul64(mul64(M::SectorsPerCluster, M::NumberOfFreeClusters), M::BytesPerSector);
            TotalFreeDiskSpacetxt->setFittedText(patterned(free, "#,0"));
        }
    } catch (const RuntimeError& error) {
        report(error);
    }
}

} // namespace velmora
