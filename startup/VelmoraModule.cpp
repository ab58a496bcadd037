#include "startup/VelmoraModule.h"

#include "controls/FittingLabel.h"
#include "forms/RunTime.h"
#include "splash/frmSplash.h"
#include "text/FixedText.h"

namespace velmora {

namespace VelmoraModule {

UserNameReading ReadUserName() {
    try {
        FixedText name(200);
        QByteArray bytes = name.toBytes();
        std::int32_t size = 199;
        sys().GetUserNameA(bytes.data(), &size);
        name.fromBytes(bytes);
        // Taking a negative number of characters is an invalid call.
        if (size < 0)
            raiseInvalidCall();
        // If the buffer starts with "Ann" and a NUL, a reported size of 4 gives "Ann"; a size of 3
        // leaves the NUL outside, so no name is found.
        const QString piece = name.text().left(size);
        const qsizetype nul = piece.indexOf(QChar(u'\0'));
        if (nul < 0)
            return {};
        return {true, piece.left(nul)};
    } catch (const RuntimeError&) {
        return {};
    }
}

void Main() {
    try {
        const UserNameReading user = ReadUserName();
        if (!user.found)
            return;
        frmSplash& splash = form<frmSplash>();
        splash.Show();
        // Must follow Show, because the splash's controls are valid only while it is loaded.
        splash.lblLicenseTo->setCaption(QStringLiteral("LicenseTo : ") + user.name);
    } catch (const RuntimeError&) {
        // A failure ends start-up silently; what was done stays.
    }
}

void resetVariables() {
    SectorsPerCluster = 0;
    BytesPerSector = 0;
    NumberOfFreeClusters = 0;
    TotalNumberOfClusters = 0;
    FreeBytesAvailableToCaller = 0;
    TotalNumberOfBytes = 0;
    TotalNumberOfFreeBytes = 0;
    DiskReadInBytes = false;
    SysInfo = SYSTEM_INFO{};
}

} // namespace VelmoraModule
} // namespace velmora
