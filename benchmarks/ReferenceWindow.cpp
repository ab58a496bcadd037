/*
 * Builds the statistics window from stock Qt widgets, with the fields and button at fixed places
 * and, on request, the captions. Construction only lays out empty fields; the system is first
 * queried when the button is clicked. The click handler then asks the shared SystemQueries object
 * for each figure and writes it into the field of the matching index, so the order of the Fields
 * table and the numbers in the handler must change together. The first click also shows two
 * message boxes before it fills anything.
 */
#include "benchmarks/ReferenceWindow.h"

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
QRect place(int left, int top, int width, int height) {
    // The tables here hold multiples of 15, so the integer division loses nothing: the first
    // caption, at 120, 360 and sized 1215 by 375, lands at 8, 24 and measures 81 by 25 pixels.
    return QRect(left / 15, top / 15, width / 15, height / 15);
}

// Reads up to the first null byte, so the buffer must be terminated; the handler zeroes its own
// character buffers beforehand.
QString text(const char* buffer) {
    return QString::fromLocal8Bit(buffer);
}

struct Caption {
    const char* text;
    int left, top, width, height;
};

// The statistics window's captions, at their places.
constexpr std::array<Caption, 17> Captions = {
    {{"User Name :", 120, 360, 1215, 375},
     {"Total Physical Memory (Bytes)", 120, 1200, 1215, 495},
     {"Total Available Memory (Bytes)", 120, 2040, 1215, 495},
     {"Total Disk Space (Bytes)", 120, 2880, 1215, 495},
     {"Total Free Disk Space (Bytes)", 120, 3720, 1215, 375},
     {"Current Drive", 120, 4560, 1215, 375},
     {"Screen Resolution", 120, 5640, 1215, 375},
     {"Number of Colors :", 120, 6480, 1335, 375},
     {"Total Virtual Memory (Bytes)", 3840, 1200, 1215, 495},
     {"Total Available Virtual Memory (Bytes)", 3840, 1920, 1215, 615},
     {"Operating System", 7800, 1200, 1215, 375},
     {"Version", 7800, 2040, 1215, 375},
     {"Build Number", 7800, 2880, 1215, 375},
     {"Service Pack", 7800, 3720, 1215, 375},
     {"Processor", 7800, 4560, 1215, 375},
     {"No. of Function Keys in your Keyboard :", 7800, 5520, 1215, 615},
     {"Number of System Colors :", 7800, 6480, 1335, 375}}};

} // namespace

// The caller owns the returned window and must delete it; client, labels, fields and button are
// its descendants and go with it.
QWidget* referenceWindow(bool captions) {
    auto* window = new QWidget;
    window->setWindowTitle(QStringLiteral("Velmora"));
    auto* client = new QWidget(window);
    // 792 by 553 pixels, whatever size the window takes.
    client->setFixedSize(11880 / 15, 8295 / 15);
    if (captions) {
        // The layout keeps the fixed-size client centred when the window is maximised. Without
        // captions there is no layout, so the client stays at the top left and the caller has to
        // size the window.
        auto* layout = new QGridLayout(window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(client, 0, 0, Qt::AlignCenter);
        for (const Caption& c : Captions) {
            auto* label = new QLabel(QString::fromLatin1(c.text), client);
            label->setWordWrap(true);
            label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            label->setGeometry(place(c.left, c.top, c.width, c.height));
        }
    }
    struct Field {
        int left, top, width;
        double points;
    };
    // Left, top, width and point size of each field, in the index order the click handler relies
    // on; the height, 615 twips or 41 pixels, is common to all.
    constexpr std::array<Field, 17> Fields = {{{1560, 240, 5295, 13.5},
                                               {1560, 1080, 2055, 12},
                                               {1560, 1920, 2055, 12},
                                               {1560, 2760, 2055, 12},
                                               {1560, 3600, 2055, 12},
                                               {1560, 4440, 735, 12},
                                               {1560, 5520, 2175, 12},
                                               {1560, 6360, 2175, 12},
                                               {5280, 1080, 2055, 12},
                                               {5280, 1920, 2055, 12},
                                               {9360, 1080, 2295, 12},
                                               {9360, 1920, 2295, 12},
                                               {9360, 2760, 2295, 12},
                                               {9360, 3600, 2295, 12},
                                               {9360, 4440, 2295, 12},
                                               {9360, 5520, 2295, 12},
                                               {9360, 6360, 2295, 12}}};
    std::array<QLineEdit*, 17> boxes{};
    for (std::size_t i = 0; i < Fields.size(); ++i) {
        auto* box = new QLineEdit(client);
        QFont font(QStringLiteral("MS Sans Serif"));
        font.setPointSizeF(Fields[i].points);
        font.setBold(true);
        box->setFont(font);
        box->setReadOnly(true);
        box->setEnabled(false);
        box->setGeometry(place(Fields[i].left, Fields[i].top, Fields[i].width, 615));
        boxes[i] = box;
    }
    auto* button = new QPushButton(QStringLiteral("&Show Statistics"), client);
    button->setObjectName(QStringLiteral("showcommand"));
    button->setGeometry(place(3360, 7440, 4455, 735));
    // The handler's captures are const copies, so the flag sits behind a pointer through which it
    // can still be changed. It lives as long as the connection does.
    auto first = std::make_shared<bool>(true);
    // Everything is captured by value because the locals are gone once this function returns. With
    // window as the context object, the connection ends when the window is destroyed.
    QObject::connect(button, &QPushButton::clicked, window, [window, boxes, button, first] {
        SystemQueries& q = sys();
        // Each message box runs its own event loop until it is closed, so the fields stay empty
        // until both have been answered. Later clicks skip this block and only refill.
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
        // Leaves the last of the 200 zeroed bytes out of reach, as a terminator.
        std::int32_t userSize = 199;
        q.GetUserNameA(user, &userSize);
        boxes[0]->setText(text(user));
        MEMORYSTATUS memory;
        q.GlobalMemoryStatus(&memory);
        boxes[1]->setText(QString::number(memory.dwTotalPhys));
        boxes[2]->setText(QString::number(memory.dwAvailPhys));
        // The drive is the one that holds the program's directory. Its root goes to the disk
        // query, while its shown form is kept for the field.
        const Drive drive = q.DriveOf(QCoreApplication::applicationDirPath().toStdString());
        std::uint64_t available = 0, total = 0, free = 0;
        q.GetDiskFreeSpaceExA(drive.root.c_str(), &available, &total, &free);
        boxes[3]->setText(QString::number(total));
        boxes[4]->setText(QString::number(available));
        boxes[5]->setText(QString::fromStdString(drive.shown));
        // Qt gives the size in device-independent pixels, so the ratio turns it back into physical
        // ones: 1280 by 720 at a ratio of 1.5 is shown as 1920 X 1080.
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
        // Keeps the low 16 bits, since Windows 95 and 98 put the major and minor version in the
        // high ones: 0x040A08AE gives 0x08AE, shown as 2222.
        boxes[12]->setText(QString::number(version.dwBuildNumber & 0xFFFF));
        boxes[13]->setText(text(version.szCSDVersion));
        SYSTEM_INFO info;
        q.GetSystemInfo(&info);
        boxes[14]->setText(QString::number(info.dwProcessorType));
        boxes[15]->setText(QString::number(q.GetKeyboardType(2)));
        boxes[16]->setText(QString::number(q.GetSysColor(COLOR_SCROLLBAR)));
        // Set on every click, though only the first changes the caption; the new text has no
        // ampersand, so the keyboard shortcut goes with the old one.
        button->setText(QStringLiteral("Refresh"));
    });
    return window;
}
