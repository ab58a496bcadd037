// What the statistics window's first press meets for the first time, made ready in idle time.
#include "controls/FittingTextBox.h"
#include "forms/IdleWork.h"
#include "startup/VelmoraModule.h"
#include "statistics/VelmoraForm.h"

#include <QWidget>
#include <tuple>

namespace velmora {

void VelmoraForm::PrepareFirstPress() {
    if (namesShown_ || !isLoaded())
        return;
    // The gatherers' fields, put back after the rehearsal: a press that finds its disk queries
    // failing shows the amounts of the last answer it showed, not of one nobody saw.
    namespace M = VelmoraModule;
    auto fields = std::tie(M::SectorsPerCluster, M::BytesPerSector, M::NumberOfFreeClusters,
                           M::TotalNumberOfClusters, M::FreeBytesAvailableToCaller,
                           M::TotalNumberOfBytes, M::TotalNumberOfFreeBytes, M::DiskReadInBytes,
                           M::SysInfo, SysColorValue, FunctionKeyCount);
    const auto kept = std::apply([](const auto&... field) { return std::tuple(field...); }, fields);
    rehearsing_ = true;
    for (FittingTextBox* box : boxes)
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
    FittingTextBox::endRehearsal(QList<FittingTextBox*>(boxes.begin(), boxes.end()));
    rehearsing_ = false;
    fields = kept;
}

void VelmoraForm::afterFirstPaint() {
    // In the time the user takes to reach for the button; a window of this load only.
    IdleWork::add(window(), [this] { PrepareFirstPress(); });
}

} // namespace velmora
