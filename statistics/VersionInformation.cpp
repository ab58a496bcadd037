// The operating-system and processor readings of the statistics window.
#include "forms/RunTime.h"
#include "startup/VelmoraModule.h"
#include "statistics/VelmoraForm.h"
#include "statistics/readings/OperatingSystemName.h"
#include "statistics/readings/ProcessorClass.h"
#include "text/FixedText.h"

#include <QJsonObject>

namespace velmora {

void VelmoraForm::VersionInformation() {
    try {
        OSVERSIONINFOA info{};
        info.dwOSVersionInfoSize = 148;
        sys().GetVersionExA(&info);
        const auto major = static_cast<std::int32_t>(info.dwMajorVersion);
        const auto minor = static_cast<std::int32_t>(info.dwMinorVersion);
        write("Versiontxt", QString::number(major) + QLatin1Char('.') + QString::number(minor),
              QJsonObject{{QStringLiteral("major"), major}, {QStringLiteral("minor"), minor}});

        const std::int32_t build = static_cast<std::int32_t>(info.dwBuildNumber) & 0xFFFF;
        write("BuildNumbertxt", QString::number(build), build);

        FixedText servicePack(sizeof info.szCSDVersion);
        servicePack.fromBytes(QByteArrayView(info.szCSDVersion, sizeof info.szCSDVersion));
        write("ServicePacktxt", servicePack.upToNul(), servicePack.upToNul());

        if (const auto name = operatingSystemName(info.dwPlatformId, build))
            write("OperatingSystemtxt", QString::fromStdString(*name),
                  QString::fromStdString(*name));

        sys().GetSystemInfo(&VelmoraModule::SysInfo);
        const auto type = static_cast<std::int32_t>(VelmoraModule::SysInfo.dwProcessorType);
        const QString processor = QString::fromStdString(processorClass(type));
        write("Processortxt", processor, processor);
    } catch (const RuntimeError& error) {
        report(error);
    }
}

} // namespace velmora
