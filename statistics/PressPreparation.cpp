// What the statistics window's first press meets for the first time, made ready in idle time.
#include "runtime/FittingTextBox.h"
#include "runtime/IdleWork.h"
#include "startup/VelmoraModule.h"
#include "statistics/VelmoraForm.h"

#include <QWidget>
#include <exception>

namespace velmora {

namespace {

// The gatherers' fields, put back after a rehearsal: a press that finds its disk queries
// failing shows the amounts of the last answer it showed, not of one nobody saw.
class KeptFields {
public:
    explicit KeptFields(VelmoraForm& form)
        : form_(form), sectorsPerCluster_(VelmoraModule::SectorsPerCluster),
          bytesPerSector_(VelmoraModule::BytesPerSector),
          numberOfFreeClusters_(VelmoraModule::NumberOfFreeClusters),
          totalNumberOfClusters_(VelmoraModule::TotalNumberOfClusters),
          freeBytesAvailableToCaller_(VelmoraModule::FreeBytesAvailableToCaller),
          totalNumberOfBytes_(VelmoraModule::TotalNumberOfBytes),
          totalNumberOfFreeBytes_(VelmoraModule::TotalNumberOfFreeBytes),
          diskReadInBytes_(VelmoraModule::DiskReadInBytes), sysInfo_(VelmoraModule::SysInfo),
          sysColorValue_(form.SysColorValue), functionKeyCount_(form.FunctionKeyCount) {}
    KeptFields(const KeptFields&) = delete;
    KeptFields& operator=(const KeptFields&) = delete;
    ~KeptFields() {
        VelmoraModule::SectorsPerCluster = sectorsPerCluster_;
        VelmoraModule::BytesPerSector = bytesPerSector_;
        VelmoraModule::NumberOfFreeClusters = numberOfFreeClusters_;
        VelmoraModule::TotalNumberOfClusters = totalNumberOfClusters_;
        VelmoraModule::FreeBytesAvailableToCaller = freeBytesAvailableToCaller_;
        VelmoraModule::TotalNumberOfBytes = totalNumberOfBytes_;
        VelmoraModule::TotalNumberOfFreeBytes = totalNumberOfFreeBytes_;
        VelmoraModule::DiskReadInBytes = diskReadInBytes_;
        VelmoraModule::SysInfo = sysInfo_;
        form_.SysColorValue = sysColorValue_;
        form_.FunctionKeyCount = functionKeyCount_;
    }

private:
    VelmoraForm& form_;
    std::int32_t sectorsPerCluster_;
    std::int32_t bytesPerSector_;
    std::int32_t numberOfFreeClusters_;
    std::int32_t totalNumberOfClusters_;
    std::uint64_t freeBytesAvailableToCaller_;
    std::uint64_t totalNumberOfBytes_;
    std::uint64_t totalNumberOfFreeBytes_;
    bool diskReadInBytes_;
    SYSTEM_INFO sysInfo_;
    std::int32_t sysColorValue_;
    std::int16_t functionKeyCount_;
};

} // namespace

void VelmoraForm::PrepareFirstPress() {
    if (namesShown_ || !isLoaded())
        return;
    const KeptFields kept(*this);
    const auto all = boxes();
    rehearsing_ = true;
    for (FittingTextBox* box : all)
        box->setRehearsing(true);
    for (const auto gatherer :
         {&VelmoraForm::UserName, &VelmoraForm::SystemInformation, &VelmoraForm::VersionInformation,
          &VelmoraForm::KeyboardType, &VelmoraForm::SystemColors}) {
        try {
            (this->*gatherer)();
        } catch (...) {
            // Rehearsed only: the press meets what failed here and reports it.
        }
    }
    for (FittingTextBox* box : all)
        box->setRehearsing(false);
    rehearsing_ = false;
}

void VelmoraForm::afterFirstPaint() {
    // In the time the user takes to reach for the button; a window of this load only.
    IdleWork::add(window(), [this] { PrepareFirstPress(); });
}

} // namespace velmora
