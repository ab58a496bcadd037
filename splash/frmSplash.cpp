#include "splash/frmSplash.h"

#include "controls/FittingLabel.h"
#include "controls/GroupOutline.h"
#include "forms/Accessible.h"
#include "forms/Pictures.h"
#include "forms/PlaceKeeper.h"
#include "forms/RunTime.h"
#include "forms/Twips.h"
#include "notes/frmTip.h"

#include <QEvent>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QTimer>

namespace velmora {

namespace {

QFont arial(double points, bool bold = false, bool italic = false) {
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(points);
    font.setBold(bold);
    font.setItalic(italic);
    return font;
}

using Sizing = FittingLabel::Sizing;

// A label placed as designed; one that sizes itself then takes the size of its text.
FittingLabel* label(QWidget* parent, const char* name, const QString& text, int left, int top,
                    int width, int height, const QFont& font, Qt::Alignment align, Sizing sizing,
                    const QColor& colour = QColor()) {
    auto* l = new FittingLabel(font, sizing, parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setAlignment(align | Qt::AlignTop);
    // Drawn on the face of the frame it lies on: a fill of its own would show as a patch
    // wherever the style shades the frame.
    l->setAutoFillBackground(false);
    if (colour.isValid()) {
        QPalette palette = l->palette();
        palette.setColor(QPalette::WindowText, colour);
        l->setPalette(palette);
    }
    twips::place(l, left, top, width, height);
    l->setCaption(text);
    return l;
}

// The platform the program was built for.
#ifdef _WIN32
const char* const PlatformLine = "Platform : Windows 9x / NT";
#else
const char* const PlatformLine = "Platform : Linux";
#endif

// The light face the design draws its red and blue lines on, whatever the desktop's colours:
// those two colours are fixed, so the face they are read on is fixed too.
QPalette lightFace() {
    QPalette face(QColor(240, 240, 240));
    face.setColor(QPalette::WindowText, QColor(0, 0, 0));
    face.setColor(QPalette::Text, QColor(0, 0, 0));
    face.setColor(QPalette::ButtonText, QColor(0, 0, 0));
    face.setColor(QPalette::Base, QColor(255, 255, 255));
    return face;
}

} // namespace

QWidget* frmSplash::createWindow() {
    // The fixed dialog border around a client area without a title bar; a splash window is
    // kept out of the task bar.
    auto* window = new QFrame(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint);
    // Each load has a timer of its own, started when its window is first shown.
    started_ = false;
    window->setPalette(lightFace());
    window->setFrameStyle(QFrame::WinPanel | QFrame::Raised);
    const int border = window->frameWidth();
    const QSize clientSize = twips::size(7380, 4245);
    window->setFixedSize(clientSize + QSize(2 * border, 2 * border));

    client = new QWidget(window);
    client->setGeometry(QRect(QPoint(border, border), clientSize));

    Frame1 = new GroupOutline(client);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    twips::place(Frame1, 150, 60, 7080, 4050);

    Timer1 = new QTimer(window);
    // A coarse timer may tick up to 5 % (450 ms) early.
    Timer1->setTimerType(Qt::PreciseTimer);
    Timer1->setInterval(9000);
    QObject::connect(Timer1, &QTimer::timeout, this,
                     RunTime::handler(this, &frmSplash::Timer1_Timer));

    imgLogo = new QLabel(Frame1);
    imgLogo->setObjectName(QStringLiteral("imgLogo"));
    imgLogo->setScaledContents(true);
    twips::place(imgLogo, 360, 795, 1815, 2385);
    // The picture fills its box drawn at the box's device pixels: a small one stretched up
    // would blur.
    imgLogo->setPixmap(logoPicture(imgLogo->size(), window->devicePixelRatioF()));

    const auto left = Qt::AlignLeft;
    const auto right = Qt::AlignRight;
    lblLicenseTo = label(Frame1, "lblLicenseTo", QStringLiteral("LicenseTo : "), 120, 240, 6855,
                         255, arial(8.25), right, Sizing::Fixed);
    lblCompanyProduct =
        label(Frame1, "lblCompanyProduct", QStringLiteral("A Velmora Labs utility"), 2475, 705,
              3030, 240, arial(9.75, true, true), left, Sizing::ToText, QColor(255, 0, 0));
    lblProductName = label(Frame1, "lblProductName", QStringLiteral("Product"), 2520, 1140, 1950,
                           615, arial(26.25, true), left, Sizing::ToText, QColor(0, 0, 255));
    lblPlatform = label(Frame1, "lblPlatform", QString::fromLatin1(PlatformLine), 2790, 2340, 4065,
                        360, arial(15.75, true), right, Sizing::ToText);
    lblVersion = label(Frame1, "lblVersion", QStringLiteral("Version        : 1.0.0"), 2775, 2700,
                       2040, 285, arial(12, true), right, Sizing::ToText);
    lblCopyright =
        label(Frame1, "lblCopyright", QStringLiteral("Copyright : (c) 2026 Velmora Labs"), 3600,
              3060, 3255, 255, arial(8.25), left, Sizing::Fixed);
    lblCompany = label(Frame1, "lblCompany", QStringLiteral("Company : Velmora Labs"), 3600, 3390,
                       3135, 255, arial(8.25), left, Sizing::Fixed);
    lblWarning = label(Frame1, "lblWarning",
                       QStringLiteral("Warning : This program is protected by copyright law."), 150,
                       3660, 6495, 315, arial(8.25), left, Sizing::Fixed);

    describe(window, QStringLiteral("Velmora is starting."), RunTime::title());
    describe(Frame1, QStringLiteral("About this copy of Velmora."), RunTime::title());
    describe(imgLogo, QStringLiteral("The program's logo."), QStringLiteral("Velmora logo"));
    describe(lblLicenseTo, QStringLiteral("Who this copy is licensed to."));
    describe(lblCompanyProduct, QStringLiteral("Who makes the program."));
    describe(lblProductName, QStringLiteral("The program's name."));
    describe(lblPlatform, QStringLiteral("The system the program was built for."));
    describe(lblVersion, QStringLiteral("The program's version."));
    describe(lblCopyright, QStringLiteral("Who holds the rights."));
    describe(lblCompany, QStringLiteral("The maker's company."));
    describe(lblWarning, QStringLiteral("Legal notice."));

    twips::centre(window);
    // No title bar and no state but the normal one: a window manager's maximise or move is
    // undone.
    PlaceKeeper::keep(window);
    return window;
}

void frmSplash::Form_Load() {
    // The label keeps its left and top edges as it sizes itself to the new text.
    lblProductName->setCaption(RunTime::title());
}

bool frmSplash::eventFilter(QObject* watched, QEvent* event) {
    // Enabled as designed, the timer runs from the window's load, which ends in the show of
    // Main: it starts as the window is shown, after the toolkit has built its native window,
    // so that its 9000 ms are the ones the window is seen.
    if (watched == window() && event->type() == QEvent::Show && !started_) {
        started_ = true;
        Timer1->start();
    }
    return Form::eventFilter(watched, event);
}

void frmSplash::afterFirstPaint() {
    // The pointers come from the cursor theme, which takes a while to read: not before the
    // splash is first on screen. The window's own pointer is the hourglass; its controls keep
    // the default one.
    window()->setCursor(Qt::WaitCursor);
    Frame1->setCursor(Qt::ArrowCursor);
}

void frmSplash::Timer1_Timer() {
    Unload();
    form<frmTip>().Show();
}

} // namespace velmora
