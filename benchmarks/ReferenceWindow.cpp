#include "benchmarks/ReferenceWindow.h"

#include "statistics/readings/StatisticsDesign.h"
#include "system/core/SystemQueries.h"

#include <QCoreApplication>
#include <QFont>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <array>
#include <cstdint>
#include <memory>

using namespace velmora;

namespace {

// Twips at the logical DPI of 96: 15 to a pixel.
QRect place(const design::Place& at) {
    return QRect(at.left / 15, at.top / 15, at.width / 15, at.height / 15);
}

// Reads up to the first null byte, so the buffer must be terminated; the handler zeroes its own
// character buffers beforehand.
QString text(const char* buffer) {
    return QString::fromLocal8Bit(buffer);
}

} // namespace

QWidget* referenceWindow(bool captions) {
    auto* window = new QWidget;
    window->setWindowTitle(QStringLiteral("Velmora"));
    auto* client = new QWidget(window);
    client->setFixedSize(design::ClientWidth / 15, design::ClientHeight / 15);
    if (captions) {
        auto* layout = new QGridLayout(window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(client, 0, 0, Qt::AlignCenter);
        for (const design::Field& field : design::Fields) {
            auto* label = new QLabel(QString::fromLatin1(field.caption), client);
            label->setWordWrap(true);
            label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            label->setGeometry(place(field.label.place));
        }
    }
    std::array<QLineEdit*, design::FieldCount> boxes{};
    for (std::size_t i = 0; i < design::FieldCount; ++i) {
        auto* box = new QLineEdit(client);
        QFont font(QStringLiteral("MS Sans Serif"));
        font.setPointSizeF(design::Fields[i].points);
        font.setBold(true);
        box->setFont(font);
        box->setReadOnly(true);
        box->setEnabled(false);
        box->setGeometry(place(design::Fields[i].box.place));
        boxes[i] = box;
    }
    auto* button = new QPushButton(QString::fromLatin1(design::showcommandCaption), client);
    button->setObjectName(QStringLiteral("showcommand"));
    button->setGeometry(place(design::showcommand.place));
    auto first = std::make_shared<bool>(true);
    QObject::connect(button, &QPushButton::clicked, window, [window, boxes, button, first] {
        SystemQueries& q = sys();
        if (*first) {
            char name[16] = {};
            std::int32_t size = sizeof name;
            q.GetComputerNameA(name, &size);
            QMessageBox::information(window, QStringLiteral("Velmora"),
                                     QStringLiteral("The name of this computer is --> ") +
                                         text(name));
            char folder[256] = {};
            q.GetSystemDirectoryA(folder, sizeof folder);
            QMessageBox::information(window, QStringLiteral("Velmora"),
                                     QStringLiteral("The system directory is --> ") + text(folder));
            *first = false;
        }
        char user[200] = {};
        std::int32_t userSize = 199;
        q.GetUserNameA(user, &userSize);
        boxes[0]->setText(text(user));
        MEMORYSTATUS memory;
        q.GlobalMemoryStatus(&memory);
        boxes[1]->setText(QString::number(memory.dwTotalPhys));
        boxes[2]->setText(QString::number(memory.dwAvailPhys));
        const Drive drive = q.DriveOf(QCoreApplication::applicationDirPath().toStdString());
        std::uint64_t available = 0, total = 0, free = 0;
        q.GetDiskFreeSpaceExA(drive.root.c_str(), &available, &total, &free);
        boxes[3]->setText(QString::number(total));
        boxes[4]->setText(QString::number(available));
        boxes[5]->setText(QString::fromStdString(drive.shown));
        const QSize screen = window->screen()->size() * window->screen()->devicePixelRatio();
        boxes[6]->setText(QStringLiteral("%1 X %2").arg(screen.width()).arg(screen.height()));
        boxes[7]->setText(QString::number(q.GetDeviceCaps(window->winId(), NUMCOLORS)));
        boxes[8]->setText(QString::number(memory.dwTotalVirtual));
        boxes[9]->setText(QString::number(memory.dwAvailVirtual));
        OSVERSIONINFOA version;
        version.dwOSVersionInfoSize = sizeof version;
        q.GetVersionExA(&version);
        boxes[10]->setText(QString::number(version.dwPlatformId));
        boxes[11]->setText(
            QStringLiteral("%1.%2").arg(version.dwMajorVersion).arg(version.dwMinorVersion));
        boxes[12]->setText(QString::number(version.dwBuildNumber & 0xFFFF));
        boxes[13]->setText(text(version.szCSDVersion));
        SYSTEM_INFO info;
        q.GetSystemInfo(&info);
        boxes[14]->setText(QString::number(info.dwProcessorType));
        boxes[15]->setText(QString::number(q.GetKeyboardType(2)));
        boxes[16]->setText(QString::number(q.GetSysColor(COLOR_SCROLLBAR)));
        button->setText(QStringLiteral("Refresh"));
    });
    return window;
}
