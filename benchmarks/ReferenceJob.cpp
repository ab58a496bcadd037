// The reference of the whole-run benchmark: the whole job as a good engineer would write it in
// plain Qt Widgets, with Qt's widgets and its own readings as they come. A frameless splash of
// the designed size with its eight labels and a picture for 9 s; then a "Read Me" dialog that
// reads the notes file and shows one line of it per Next Tip, whose Finish is enabled and made
// the default once the notes have gone round; then the statistics window, maximised, with its
// seventeen read-only fields and captions at their designed places (the design's table, the one
// fact it shares with Velmora), whose button shows the two information boxes on its first press
// and fills the fields on every press.
//
// Usage: velmora_reference_job NOTES_FILE
#include "statistics/readings/StatisticsDesign.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QStorageInfo>
#include <QStringList>
#include <QSysInfo>
#include <QTimer>
#include <array>
#include <memory>
#include <pwd.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

namespace design = velmora::design;

// Twips at the logical DPI of 96: 15 to a pixel.
QRect place(int left, int top, int width, int height) {
    return QRect(left / 15, top / 15, width / 15, height / 15);
}

QRect place(const design::Place& at) {
    return place(at.left, at.top, at.width, at.height);
}

QFont font(const char* family, double points, bool bold = false, bool italic = false) {
    QFont f(QString::fromLatin1(family));
    f.setPointSizeF(points);
    f.setBold(bold);
    f.setItalic(italic);
    return f;
}

QLabel* label(QWidget* parent, const QString& text, QRect at, const QFont& font,
              Qt::Alignment align, const QColor& colour = QColor()) {
    auto* l = new QLabel(text, parent);
    l->setFont(font);
    l->setAlignment(align | Qt::AlignTop);
    if (colour.isValid()) {
        QPalette palette = l->palette();
        palette.setColor(QPalette::WindowText, colour);
        l->setPalette(palette);
    }
    l->setGeometry(at);
    return l;
}

QString userName() {
    const passwd* entry = getpwuid(geteuid());
    return entry != nullptr ? QString::fromLocal8Bit(entry->pw_name) : QString::number(geteuid());
}

QWidget* splash() {
    auto* window = new QFrame(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint);
    window->setFrameStyle(QFrame::WinPanel | QFrame::Raised);
    window->setFixedSize(place(0, 0, 7380, 4245).size() + QSize(4, 4));
    auto* frame = new QFrame(window);
    frame->setFrameStyle(QFrame::Box | QFrame::Sunken);
    frame->setGeometry(place(150, 60, 7080, 4050).translated(2, 2));
    QPixmap picture(place(0, 0, 1815, 2385).size());
    picture.fill(QColor(0, 0, 128));
    QPainter(&picture).fillRect(picture.rect().adjusted(8, 8, -8, -40), QColor(0, 0, 255));
    auto* logo = new QLabel(frame);
    logo->setPixmap(picture);
    logo->setGeometry(place(360, 795, 1815, 2385));
    label(frame, QStringLiteral("LicenseTo : ") + userName(), place(120, 240, 6855, 255),
          font("Arial", 8.25), Qt::AlignRight);
    label(frame, QStringLiteral("A Velmora Labs utility"), place(2475, 705, 3030, 240),
          font("Arial", 9.75, true, true), Qt::AlignLeft, QColor(255, 0, 0));
    label(frame, QStringLiteral("Velmora"), place(2520, 1140, 1950, 615),
          font("Arial", 26.25, true), Qt::AlignLeft, QColor(0, 0, 255));
    label(frame, QStringLiteral("Platform : Linux"), place(2790, 2340, 4065, 360),
          font("Arial", 15.75, true), Qt::AlignRight);
    label(frame, QStringLiteral("Version        : 1.0.0"), place(2775, 2700, 2040, 285),
          font("Arial", 12, true), Qt::AlignRight);
    label(frame, QStringLiteral("Copyright : (c) 2026 Velmora Labs"), place(3600, 3060, 3255, 255),
          font("Arial", 8.25), Qt::AlignLeft);
    label(frame, QStringLiteral("Company : Velmora Labs"), place(3600, 3390, 3135, 255),
          font("Arial", 8.25), Qt::AlignLeft);
    label(frame, QStringLiteral("Warning : This program is protected by copyright law."),
          place(150, 3660, 6495, 315), font("Arial", 8.25), Qt::AlignLeft);
    return window;
}

// The notes of the file, one to a line, blank lines left out.
QStringList notes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {QStringLiteral("Tips are either not ready or corrupted.")};
    QStringList all;
    for (QString line : QString::fromLocal8Bit(file.readAll()).split(u'\n')) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (!line.isEmpty())
            all.append(line);
    }
    return all;
}

// A figure of /proc/meminfo in bytes.
qint64 memoryFigure(const QByteArray& meminfo, const char* name) {
    for (const QByteArray& line : meminfo.split('\n'))
        if (line.startsWith(name))
            return line.mid(qstrlen(name) + 1).trimmed().split(' ').value(0).toLongLong() * 1024;
    return 0;
}

qint64 processSize() {
    QFile status(QStringLiteral("/proc/self/status"));
    return status.open(QIODevice::ReadOnly) ? memoryFigure(status.readAll(), "VmSize") : 0;
}

QWidget* statisticsWindow() {
    auto* window = new QWidget;
    window->setWindowTitle(QStringLiteral("Velmora"));
    auto* client = new QWidget(window);
    client->setFixedSize(design::ClientWidth / 15, design::ClientHeight / 15);
    auto* layout = new QGridLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(client, 0, 0, Qt::AlignCenter);
    std::array<QLineEdit*, design::FieldCount> boxes{};
    for (std::size_t i = 0; i < design::Fields.size(); ++i) {
        const design::Field& f = design::Fields[i];
        auto* caption = new QLabel(QString::fromLatin1(f.caption), client);
        caption->setWordWrap(true);
        caption->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        caption->setGeometry(place(f.label.place));
        auto* box = new QLineEdit(client);
        box->setFont(font("MS Sans Serif", f.points, true));
        box->setReadOnly(true);
        box->setEnabled(false);
        box->setGeometry(place(f.box.place));
        boxes[i] = box;
    }
    auto* button = new QPushButton(QStringLiteral("&Show Statistics"), client);
    button->setGeometry(place(design::showcommand.place));
    QObject::connect(button, &QPushButton::clicked, window, [window, boxes, button] {
        if (button->text() == QLatin1String("&Show Statistics")) {
            QMessageBox::information(window, QStringLiteral("Velmora"),
                                     QStringLiteral("The name of this computer is --> ") +
                                         QSysInfo::machineHostName());
            QMessageBox::information(window, QStringLiteral("Velmora"),
                                     QStringLiteral("Your temporary windows directory is --->") +
                                         QLibraryInfo::path(QLibraryInfo::LibrariesPath));
            button->setText(QStringLiteral("Refresh"));
        }
        boxes[0]->setText(userName());
        QFile meminfo(QStringLiteral("/proc/meminfo"));
        const QByteArray memory = meminfo.open(QIODevice::ReadOnly) ? meminfo.readAll() : "";
        boxes[1]->setText(QLocale::c().toString(memoryFigure(memory, "MemTotal")));
        boxes[2]->setText(QLocale::c().toString(memoryFigure(memory, "MemAvailable")));
        const QStorageInfo disk(QCoreApplication::applicationDirPath());
        boxes[3]->setText(QLocale::c().toString(disk.bytesTotal()));
        boxes[4]->setText(QLocale::c().toString(disk.bytesAvailable()));
        boxes[5]->setText(disk.rootPath());
        const QScreen* screen = window->screen();
        const QSize pixels = screen->size() * screen->devicePixelRatio();
        boxes[6]->setText(QStringLiteral("%1 X %2").arg(pixels.width()).arg(pixels.height()));
        boxes[7]->setText(QString::number(qint64(1) << std::min(screen->depth(), 24)));
        rlimit limit{};
        getrlimit(RLIMIT_AS, &limit);
        const qint64 space =
            limit.rlim_cur == RLIM_INFINITY ? (qint64(1) << 47) : qint64(limit.rlim_cur);
        boxes[8]->setText(QLocale::c().toString(space));
        boxes[9]->setText(QLocale::c().toString(space - processSize()));
        boxes[10]->setText(QSysInfo::kernelType());
        const QStringList release = QSysInfo::kernelVersion().split(u'.');
        boxes[11]->setText(release.value(0) + u'.' + release.value(1));
        boxes[12]->setText(QStringLiteral("0"));
        boxes[13]->setText(QSysInfo::prettyProductName());
        boxes[14]->setText(QSysInfo::currentCpuArchitecture());
        boxes[15]->setText(QStringLiteral("12"));
        boxes[16]->setText(QString::number(window->palette().color(QPalette::Button).rgb()));
    });
    return window;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QString notesFile = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();

    std::unique_ptr<QWidget> first(splash());
    std::unique_ptr<QWidget> window;
    std::unique_ptr<QDialog> dialog;
    QStringList all;
    qsizetype shown = 0;
    const auto showNotes = [&] {
        dialog = std::make_unique<QDialog>();
        dialog->setWindowTitle(QStringLiteral("Read Me"));
        dialog->resize(place(0, 0, 5415, 4290).size());
        auto* panel = new QFrame(dialog.get());
        panel->setFrameStyle(QFrame::WinPanel | QFrame::Sunken);
        panel->setAutoFillBackground(true);
        panel->setPalette(QPalette(QColor(255, 255, 255)));
        panel->setGeometry(place(120, 120, 3855, 3675));
        label(panel, QStringLiteral("Please note..."), place(540, 180, 2655, 255),
              font("MS Sans Serif", 9.75, true), Qt::AlignLeft, QColor(255, 0, 255));
        QLabel* note = label(panel, QString(), place(180, 840, 3495, 4395),
                             font("MS Sans Serif", 9.75), Qt::AlignLeft, QColor(0, 0, 0));
        note->setWordWrap(true);
        auto* next = new QPushButton(QStringLiteral("&Next Tip"), dialog.get());
        next->setGeometry(place(4080, 600, 1215, 375));
        next->setDefault(true);
        auto* finish = new QPushButton(QStringLiteral("&Finish"), dialog.get());
        finish->setGeometry(place(4080, 120, 1215, 375));
        finish->setEnabled(false);
        all = notes(notesFile);
        note->setText(all.value(0));
        QObject::connect(next, &QPushButton::clicked, [&all, &shown, note, next, finish] {
            ++shown;
            note->setText(all.value(shown % all.size()));
            // Once round, back at the first note: Finish may end the notes.
            if (shown % all.size() == 0 && !finish->isEnabled()) {
                finish->setEnabled(true);
                next->setDefault(false);
                finish->setDefault(true);
            }
        });
        QObject::connect(finish, &QPushButton::clicked, [&] {
            dialog->close();
            window.reset(statisticsWindow());
            window->showMaximized();
        });
        dialog->show();
    };
    first->show();
    QTimer::singleShot(9000, Qt::PreciseTimer, [&] {
        first.reset();
        showNotes();
    });
    const int status = QApplication::exec();
    window.reset();
    return status;
}
