// The reference of the whole job: a plain Qt Widgets program that does what Velmora does as a
// user meets it, with Qt's own widgets as they come: a frameless splash of the designed size
// with its eight labels and a picture for 9 s, a "Read Me" dialog that shows the notes of a file
// one line at a time, its Next Tip and Finish buttons where Velmora's are, then the statistics
// window of ReferenceWindow.h with its captions, maximised. No fitting, no layout care, no
// rehearsal: what a plain program of the same screens costs.
//
// Usage: velmora_reference_job NOTES_FILE
#include "benchmarks/ReferenceWindow.h"
#include "forms/QtDisplayFacts.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QStringList>
#include <QTimer>
#include <memory>

namespace {

QRect place(int left, int top, int width, int height) {
    return QRect(left / 15, top / 15, width / 15, height / 15);
}

QFont font(const char* family, double points, bool bold = false, bool italic = false) {
    QFont f(QString::fromLatin1(family));
    f.setPointSizeF(points);
    f.setBold(bold);
    f.setItalic(italic);
    return f;
}

QLabel* label(QWidget* parent, const char* text, QRect at, const QFont& font, Qt::Alignment align,
              const QColor& colour = QColor(0, 0, 0)) {
    auto* l = new QLabel(QString::fromLatin1(text), parent);
    l->setFont(font);
    l->setAlignment(align | Qt::AlignTop);
    QPalette palette = l->palette();
    palette.setColor(QPalette::WindowText, colour);
    l->setPalette(palette);
    l->setGeometry(at);
    return l;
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
    label(frame, "LicenseTo : user", place(120, 240, 6855, 255), font("Arial", 8.25),
          Qt::AlignRight);
    label(frame, "A Velmora Labs utility", place(2475, 705, 3030, 240),
          font("Arial", 9.75, true, true), Qt::AlignLeft, QColor(255, 0, 0));
    label(frame, "Velmora", place(2520, 1140, 1950, 615), font("Arial", 26.25, true), Qt::AlignLeft,
          QColor(0, 0, 255));
    label(frame, "Platform : Linux", place(2790, 2340, 4065, 360), font("Arial", 15.75, true),
          Qt::AlignRight);
    label(frame, "Version        : 1.0.0", place(2775, 2700, 2040, 285), font("Arial", 12, true),
          Qt::AlignRight);
    label(frame, "Copyright : (c) 2026 Velmora Labs", place(3600, 3060, 3255, 255),
          font("Arial", 8.25), Qt::AlignLeft);
    label(frame, "Company : Velmora Labs", place(3600, 3390, 3135, 255), font("Arial", 8.25),
          Qt::AlignLeft);
    label(frame, "Warning : This program is protected by copyright law.",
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

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    velmora::installQtDisplayFacts();
    for (const char* family : {"MS Sans Serif", "Arial"})
        QFont::insertSubstitution(QString::fromLatin1(family), QStringLiteral("Liberation Sans"));
    const QString notesFile = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();

    std::unique_ptr<QWidget> first(splash());
    std::unique_ptr<QWidget> window;
    QDialog dialog;
    dialog.setWindowTitle(QStringLiteral("Read Me"));
    dialog.resize(place(0, 0, 5415, 4290).size());
    auto* panel = new QFrame(&dialog);
    panel->setFrameStyle(QFrame::WinPanel | QFrame::Sunken);
    panel->setAutoFillBackground(true);
    panel->setPalette(QPalette(QColor(255, 255, 255)));
    panel->setGeometry(place(120, 120, 3855, 3675));
    label(panel, "Please note...", place(540, 180, 2655, 255), font("MS Sans Serif", 9.75, true),
          Qt::AlignLeft, QColor(255, 0, 255));
    QLabel* note =
        label(panel, "", place(180, 840, 3495, 4395), font("MS Sans Serif", 9.75), Qt::AlignLeft);
    note->setWordWrap(true);
    auto* next = new QPushButton(QStringLiteral("&Next Tip"), &dialog);
    next->setGeometry(place(4080, 600, 1215, 375));
    next->setDefault(true);
    auto* finish = new QPushButton(QStringLiteral("&Finish"), &dialog);
    finish->setGeometry(place(4080, 120, 1215, 375));
    finish->setEnabled(false);

    const QStringList all = notes(notesFile);
    qsizetype shown = 0;
    note->setText(all.value(0));
    QObject::connect(next, &QPushButton::clicked, [&] {
        ++shown;
        note->setText(all.value(shown % all.size()));
        if (shown + 1 >= all.size())
            finish->setEnabled(true);
    });
    QObject::connect(finish, &QPushButton::clicked, [&] {
        dialog.close();
        window.reset(referenceWindow(true));
        window->showMaximized();
    });
    first->show();
    QTimer::singleShot(9000, [&] {
        first.reset();
        dialog.show();
    });
    const int status = QApplication::exec();
    window.reset();
    return status;
}
