// The operating-system and processor readings of the statistics window.
#include "controls/FittingTextBox.h"
#include "forms/RunTime.h"
#include "startup/VelmoraModule.h"
#include "statistics/VelmoraForm.h"
#include "statistics/readings/OperatingSystemName.h"
#include "statistics/readings/ProcessorClass.h"
#include "text/FixedText.h"

namespace velmora {

void VelmoraForm::VersionInformation() {
    try {
        OSVERSIONINFOA info{};
        info.dwOSVersionInfoSize = 148;
        sys().GetVersionExA(&info);
        const auto major = static_cast<std::int32_t>(info.dwMajorVersion);
        const auto minor = static_cast<std::int32_t>(info.dwMinorVersion);
        Versiontxt->setFittedText(QString::number(major) + QLatin1Char('.') +
                                  QString::number(minor));

        const std::int32_t build = static_cast<std::int32_t>(info.dwBuildNumber) & 0xFFFF;
        BuildNumbertxt->setFittedText(QString::number(build));

        FixedText servicePack(sizeof info.szCSDVersion);
        servicePack.fromBytes(QByteArrayView(info.szCSDVersion, sizeof info.szCSDVersion));
        ServicePacktxt->setFittedText(servicePack.upToNul());

        if (const auto name = operatingSystemName(info.dwPlatformId, build))
            OperatingSystemtxt->setFittedText(QString::fromStdString(*name));

        sys().GetSystemInfo(&VelmoraModule::SysInfo);
        const auto type = static_cast<std::int32_t>(VelmoraModule::SysInfo.dwProcessorType);
        Processortxt->setFittedText(QString::fromStdString(processorClass(type)));
    } catch (const RuntimeError& error) {
        report(error);
    }
}

} // namespace velmora
