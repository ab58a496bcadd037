// The user, computer, directory, keyboard and colour readings of the statistics window.
#include "Checked.h"
#include "CodePage.h"
#include "FittingTextBox.h"
#include "RunTime.h"
#include "VelmoraForm.h"
#include "VelmoraModule.h"

namespace velmora {

namespace {

// A fixed text handed to a query: one single-byte character of the system's code page for
// each of its characters, exactly `length` bytes.
QByteArray toAnsi(const QString& text, int length) {
    QByteArray bytes = CodePage::encode(text).left(length);
    bytes.append(length - bytes.size(), '\0');
    return bytes;
}

// The bytes a query left, converted back and kept at the fixed text's length.
QString fixedText(const QByteArray& bytes, int length) {
    QString text = fromAnsi(bytes.constData(), static_cast<int>(bytes.size())).left(length);
    text.append(QString(length - text.size(), QChar(u'\0')));
    return text;
}

QString upToNul(const QString& text) {
    return text.left(text.indexOf(QChar(u'\0')));
}

} // namespace

void VelmoraForm::UserName() {
    try {
        const UserNameReading reading = VelmoraModule::ReadUserName();
        if (reading.found)
            usrtxt->setFittedText(reading.name);
    } catch (const RuntimeError&) {
        // The user's name is left as it was.
    }
}

void VelmoraForm::NameOfComputer() {
    std::int32_t size = 20;
    QByteArray bytes = toAnsi(ComputerNameBuffer, 20);
    sys().GetComputerNameA(bytes.data(), &size);
    ComputerNameBuffer = fixedText(bytes, 20);
    RunTime::MsgBox(QStringLiteral("The name of this computer is --> ") +
                        upToNul(ComputerNameBuffer),
                    vbInformation);
}

void VelmoraForm::SystemDirectory() {
    QByteArray bytes = toAnsi(SysDirBuffer, 30);
    sys().GetSystemDirectoryA(bytes.data(), 30);
    SysDirBuffer = fixedText(bytes, 30);
    RunTime::MsgBox(QStringLiteral("Your temporary windows directory is --->") +
                        upToNul(SysDirBuffer),
                    vbInformation);
}

void VelmoraForm::KeyboardType() {
    FunctionKeyCount = checked::narrow16(sys().GetKeyboardType(2));
    KTtxt->setFittedText(QString::number(FunctionKeyCount));
}

void VelmoraForm::SystemColors() {
    // The scroll-bar colour; its value reads as one integer, red in the lowest byte.
    SysColorValue = static_cast<std::int32_t>(sys().GetSysColor(COLOR_SCROLLBAR));
    SysColtxt->setFittedText(QString::number(SysColorValue));
}

} // namespace velmora
