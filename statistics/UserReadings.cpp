// The user, computer, directory, keyboard and colour readings of the statistics window.
#include "forms/QtDisplayFacts.h"
#include "forms/RunTime.h"
#include "startup/VelmoraModule.h"
#include "statistics/VelmoraForm.h"
#include "system/core/Checked.h"

namespace velmora {

void VelmoraForm::UserName() {
    try {
        const UserNameReading reading = VelmoraModule::ReadUserName();
        if (reading.found)
            write("usrtxt", reading.name, reading.name);
    } catch (const RuntimeError&) {
        // The user's name is left as it was.
    }
}

void VelmoraForm::NameOfComputer() {
    std::int32_t size = 20;
    QByteArray bytes = ComputerNameBuffer.toBytes();
    sys().GetComputerNameA(bytes.data(), &size);
    ComputerNameBuffer.fromBytes(bytes);
    RunTime::MsgBox(QStringLiteral("The name of this computer is --> ") +
                        ComputerNameBuffer.upToNul(),
                    vbInformation);
}

void VelmoraForm::SystemDirectory() {
    QByteArray bytes = SysDirBuffer.toBytes();
    sys().GetSystemDirectoryA(bytes.data(), 30);
    SysDirBuffer.fromBytes(bytes);
    RunTime::MsgBox(QStringLiteral("Your temporary windows directory is --->") +
                        SysDirBuffer.upToNul(),
                    vbInformation);
}

void VelmoraForm::KeyboardType() {
    FunctionKeyCount = checked::narrow16(sys().GetKeyboardType(2));
    write("KTtxt", QString::number(FunctionKeyCount), FunctionKeyCount);
}

void VelmoraForm::SystemColors() {
    // The display's colour: none without a window system.
    if (!hasDisplay())
        return;
    // The scroll-bar colour; its value reads as one integer, red in the lowest byte.
    SysColorValue = static_cast<std::int32_t>(sys().GetSysColor(COLOR_SCROLLBAR));
    write("SysColtxt", QString::number(SysColorValue), SysColorValue);
}

} // namespace velmora
