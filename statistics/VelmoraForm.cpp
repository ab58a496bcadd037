#include "statistics/VelmoraForm.h"

#include "controls/CommandButton.h"
#include "controls/FittingLabel.h"
#include "controls/FittingTextBox.h"
#include "forms/Accessible.h"
#include "forms/Pictures.h"
#include "forms/RunTime.h"
#include "forms/Twips.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFrame>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <algorithm>
#include <array>
#include <vector>

namespace velmora {

namespace {

// The area the controls are laid out on: the lines cross it from side to side, and below the
// button it keeps the margin the labels keep at its left edge.
constexpr int DesignedWidth = 11880;
constexpr int DesignedHeight = 7440 + 735 + 120;

// Each text box with the label that names it, in the window's order: down each column.
std::array<std::pair<FittingLabel*, FittingTextBox*>, 17> fieldsOf(const VelmoraForm& f) {
    return {{{f.Label1, f.usrtxt},
             {f.Label2, f.TotalPhysicalMemorytxt},
             {f.Label4, f.TotalAvailableMemorytxt},
             {f.Label6, f.TotalDiskSpacetxt},
             {f.Label8, f.TotalFreeDiskSpacetxt},
             {f.Label10, f.CurrentDrivetxt},
             {f.Label12, f.ScreenResolutiontxt},
             {f.Label13, f.Colorstxt},
             {f.Label17, f.TVMtxt},
             {f.Label16, f.TAVMtxt},
             {f.Label3, f.OperatingSystemtxt},
             {f.Label5, f.Versiontxt},
             {f.Label7, f.BuildNumbertxt},
             {f.Label9, f.ServicePacktxt},
             {f.Label11, f.Processortxt},
             {f.Label15, f.KTtxt},
             {f.Label14, f.SysColtxt}}};
}

// A line across the window, drawn in the window's text colour: a style sheet that recolours
// the window's background recolours the text too, so the line never takes the colour of the
// ground it crosses.
class Separator : public QFrame {
public:
    explicit Separator(QWidget* parent) : QFrame(parent) {
        markSeparator(this);
        setFrameShape(QFrame::NoFrame);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), palette().color(QPalette::WindowText));
    }
};

// What the window scrolls: at least the designed area, which stands centred on it, with the
// lines crossing it from side to side at their designed heights.
class Canvas : public QWidget {
public:
    Canvas(QWidget* client, QFrame* line1, QFrame* line3)
        : client_(client), line1_(line1), line3_(line3) {
        client_->setParent(this);
        line1_->setParent(this);
        line3_->setParent(this);
        setMinimumSize(client_->size());
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        const QSize room = size() - client_->size();
        client_->move(std::max(0, room.width() / 2), std::max(0, room.height() / 2));
        const int top = client_->y();
        // 3 pixels thick, centred on the designed height.
        line1_->setGeometry(0, top + twips::toPixelsY(5280) - 1, width(), 3);
        line3_->setGeometry(0, top + twips::toPixelsY(7320) - 1, width(), 3);
    }

private:
    QWidget* client_;
    QFrame* line1_;
    QFrame* line3_;
};

// Keeps the focused control of a scrolled view in sight: whenever the focus moves, and with
// every new size of the view (the window opening, the screen changing), when the view shows as
// much of its contents from their top-left corner as the focused control leaves in sight.
class FocusFollower : public QObject {
public:
    FocusFollower(QScrollArea* view, QWidget* contents)
        : QObject(view), view_(view), viewport_(view->viewport()), contents_(contents) {
        viewport_->installEventFilter(this);
        connect(qApp, &QApplication::focusChanged, this,
                [this](QWidget*, QWidget* now) { follow(now, false); });
        // Tab with no other control to go to leaves the focus where it is, with no change to
        // follow: the key itself brings the focused control into sight.
        for (QWidget* control : contents->findChildren<QWidget*>())
            if (control->focusPolicy() & Qt::TabFocus)
                control->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The view's size comes from the window system after the window opens. Compared by
        // address alone: the viewport also sees events while the view is taken down.
        if (watched == viewport_ && event->type() == QEvent::Resize)
            QMetaObject::invokeMethod(
                this, [this] { follow(view_ ? view_->window()->focusWidget() : nullptr, true); },
                Qt::QueuedConnection);
        if (watched != viewport_ && event->type() == QEvent::KeyPress &&
            (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Tab ||
             static_cast<QKeyEvent*>(event)->key() == Qt::Key_Backtab))
            QMetaObject::invokeMethod(
                this, [this] { follow(QApplication::focusWidget(), false); }, Qt::QueuedConnection);
        return false;
    }

private:
    void follow(QWidget* focused, bool fromCorner) {
        if (focused == nullptr || !view_ || !contents_ || !contents_->isAncestorOf(focused))
            return;
        if (fromCorner) {
            view_->horizontalScrollBar()->setValue(0);
            view_->verticalScrollBar()->setValue(0);
        }
        view_->ensureWidgetVisible(focused, 0, 0);
    }

    QPointer<QScrollArea> view_;
    QObject* viewport_;
    QPointer<QWidget> contents_;
};

// The restored window is centred by its whole frame, which the window manager reckons only
// once it has framed the window. The window opens maximized, so the first time it is seen
// framed in its normal state at its restored size the user has not moved it yet: it moves to
// the centred place.
class FrameCentring : public QObject {
public:
    explicit FrameCentring(QWidget* window)
        : QObject(window), window_(window), restored_(window->size()) {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == window_ && !done_ &&
            (event->type() == QEvent::Move || event->type() == QEvent::Resize ||
             event->type() == QEvent::WindowStateChange)) {
            tries_ = 0;
            QMetaObject::invokeMethod(
                this, [this] { look(); }, Qt::QueuedConnection);
        }
        return false;
    }

private:
    void look() {
        constexpr Qt::WindowStates NotNormal =
            Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen;
        if (done_ || !window_->isVisible() || (window_->windowState() & NotNormal))
            return;
        const QRect frame = window_->frameGeometry();
        // The restored size comes after the state, and the frame's extents with no event of
        // their own: until both are in, look again shortly, a few times.
        if (window_->size() != restored_ || frame.size() == window_->size()) {
            if (tries_++ < 20)
                QTimer::singleShot(50, this, [this] { look(); });
            return;
        }
        done_ = true;
        window_->move(twips::centredPlace(frame.size()));
    }

    QWidget* window_;
    // The restored client area, as the window was made.
    QSize restored_;
    bool done_ = false;
    int tries_ = 0;
};

} // namespace

QWidget* VelmoraForm::createWindow() {
    // Sizable, with the minimize and close buttons but no maximize button.
    auto* window =
        new QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                 Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                                 Qt::WindowCloseButtonHint);
    window->setWindowTitle(RunTime::title());
    window->setWindowIcon(appIcon());

    // The controls lie on a client area of the designed size, which scrolls when the window
    // is smaller; with room it stands centred in the window.
    scroller = new QScrollArea(window);
    scroller->setObjectName(QStringLiteral("scroller"));
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setFocusPolicy(Qt::NoFocus);
    scroller->setWidgetResizable(true);
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    // The window keeps its own sizes; the scroll area only fills it.
    layout->setSizeConstraint(QLayout::SetNoConstraint);
    layout->addWidget(scroller);
    client = new QWidget;
    client->setObjectName(QStringLiteral("client"));
    client->setFixedSize(twips::size(DesignedWidth, DesignedHeight));

    std::vector<std::pair<int, QWidget*>> tabOrder;
    const auto label = [&](const char* name, const char* text, int left, int top, int width,
                           int height, int tab) {
        auto* l = new FittingLabel(window->font(), FittingLabel::Sizing::Fixed, client);
        l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        l->setObjectName(QString::fromLatin1(name));
        twips::place(l, left, top, width, height);
        l->setCaption(QString::fromLatin1(text));
        tabOrder.emplace_back(tab, l);
        return l;
    };
    const auto box = [&](const char* name, int left, int top, int width, int height, int tab,
                         double points = ReadingPoints) {
        auto* b = new FittingTextBox(BoxFont(points), client);
        b->setObjectName(QString::fromLatin1(name));
        b->setReadOnly(true);
        b->setEnabled(false);
        b->setFocusPolicy(Qt::NoFocus);
        twips::place(b, left, top, width, height);
        tabOrder.emplace_back(tab, b);
        return b;
    };

    Label1 = label("Label1", "User Name :", 120, 360, 1215, 375, 0);
    usrtxt = box("usrtxt", 1560, 240, 5295, 615, 1, UserNamePoints);
    Label2 = label("Label2", "Total Physical Memory (Bytes)", 120, 1200, 1215, 495, 3);
    TotalPhysicalMemorytxt = box("TotalPhysicalMemorytxt", 1560, 1080, 2055, 615, 15);
    Label4 = label("Label4", "Total Available Memory (Bytes)", 120, 2040, 1215, 495, 5);
    TotalAvailableMemorytxt = box("TotalAvailableMemorytxt", 1560, 1920, 2055, 615, 16);
    Label6 = label("Label6", "Total Disk Space (Bytes)", 120, 2880, 1215, 495, 7);
    TotalDiskSpacetxt = box("TotalDiskSpacetxt", 1560, 2760, 2055, 615, 17);
    Label8 = label("Label8", "Total Free Disk Space (Bytes)", 120, 3720, 1215, 375, 9);
    TotalFreeDiskSpacetxt = box("TotalFreeDiskSpacetxt", 1560, 3600, 2055, 615, 18);
    Label10 = label("Label10", "Current Drive", 120, 4560, 1215, 375, 11);
    CurrentDrivetxt = box("CurrentDrivetxt", 1560, 4440, 735, 615, 19);
    Label12 = label("Label12", "Screen Resolution", 120, 5640, 1215, 375, 13);
    ScreenResolutiontxt = box("ScreenResolutiontxt", 1560, 5520, 2175, 615, 20);
    Label13 = label("Label13", "Number of Colors :", 120, 6480, 1335, 375, 14);
    Colorstxt = box("Colorstxt", 1560, 6360, 2175, 615, 21);
    Label17 = label("Label17", "Total Virtual Memory (Bytes)", 3840, 1200, 1215, 495, 34);
    TVMtxt = box("TVMtxt", 5280, 1080, 2055, 615, 32);
    Label16 = label("Label16", "Total Available Virtual Memory (Bytes)", 3840, 1920, 1215, 615, 33);
    TAVMtxt = box("TAVMtxt", 5280, 1920, 2055, 615, 31);
    Label3 = label("Label3", "Operating System", 7800, 1200, 1215, 375, 4);
    OperatingSystemtxt = box("OperatingSystemtxt", 9360, 1080, 2295, 615, 22);
    Label5 = label("Label5", "Version", 7800, 2040, 1215, 375, 6);
    Versiontxt = box("Versiontxt", 9360, 1920, 2295, 615, 23);
    Label7 = label("Label7", "Build Number", 7800, 2880, 1215, 375, 8);
    BuildNumbertxt = box("BuildNumbertxt", 9360, 2760, 2295, 615, 24);
    Label9 = label("Label9", "Service Pack", 7800, 3720, 1215, 375, 10);
    ServicePacktxt = box("ServicePacktxt", 9360, 3600, 2295, 615, 25);
    Label11 = label("Label11", "Processor", 7800, 4560, 1215, 375, 12);
    Processortxt = box("Processortxt", 9360, 4440, 2295, 615, 26);
    Label15 =
        label("Label15", "No. of Function Keys in your Keyboard :", 7800, 5520, 1215, 615, 30);
    KTtxt = box("KTtxt", 9360, 5520, 2295, 615, 28);
    Label14 = label("Label14", "Number of System Colors :", 7800, 6480, 1335, 375, 29);
    SysColtxt = box("SysColtxt", 9360, 6360, 2295, 615, 27);

    showcommand = new CommandButton(QStringLiteral("&Show Statistics"), client);
    showcommand->setObjectName(QStringLiteral("showcommand"));
    twips::place(showcommand, 3360, 7440, 4455, 735);
    tabOrder.emplace_back(2, showcommand);
    QObject::connect(showcommand, &QPushButton::clicked, this,
                     RunTime::handler(this, &VelmoraForm::showcommand_Click));

    // The lines run from (0, 5280) to (11880, 5280) and from (11880, 7320) to (0, 7320): across
    // the whole window.
    Line1 = new Separator(client);
    Line3 = new Separator(client);
    Line1->setObjectName(QStringLiteral("Line1"));
    Line3->setObjectName(QStringLiteral("Line3"));

    // Each field is named by the label beside it, for a screen reader and as the label's buddy.
    for (const auto& [caption, field] : fieldsOf(*this)) {
        caption->setBuddy(field);
        describe(caption, QStringLiteral("Names the field beside it."));
        describe(field, QStringLiteral("Read-only. Filled when the button below is pressed."),
                 caption->caption());
    }
    describe(window, QStringLiteral("How this machine is configured."));
    describe(scroller,
             QStringLiteral("The readings and the button; scrolls when the screen is "
                            "smaller than the window's design."),
             QStringLiteral("Readings"));
    describe(client, QStringLiteral("The fields and the button."), QStringLiteral("Fields"));
    describe(showcommand, QStringLiteral("Fills the fields with this machine's readings; the first "
                                         "press also shows the computer name and the system "
                                         "folder."));
    describe(Line1, QStringLiteral("Separates the drive from the display readings."),
             QStringLiteral("Separator"));
    describe(Line3, QStringLiteral("Separates the readings from the button."),
             QStringLiteral("Separator"));

    std::sort(tabOrder.begin(), tabOrder.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    // Qt links only focusable widgets into the focus chain; the controls that never take the
    // focus are made focusable while the chain is laid in the designed order.
    std::vector<Qt::FocusPolicy> policies;
    for (const auto& [tab, control] : tabOrder) {
        policies.push_back(control->focusPolicy());
        control->setFocusPolicy(Qt::TabFocus);
    }
    for (std::size_t i = 1; i < tabOrder.size(); ++i)
        QWidget::setTabOrder(tabOrder[i - 1].second, tabOrder[i].second);
    for (std::size_t i = 0; i < tabOrder.size(); ++i)
        tabOrder[i].second->setFocusPolicy(policies[i]);

    // One size for all the captions: the largest at which every one of them fits whole.
    QList<FittingLabel*> captions;
    for (const auto& [caption, field] : fieldsOf(*this))
        captions.append(caption);
    FittingLabel::shareSize(captions);
    // And one for the readings, the largest at which the short ones fit their boxes.
    const auto all = boxes();
    FittingTextBox::shareSize(QList<FittingTextBox*>(all.begin(), all.end()));

    canvas = new Canvas(client, Line1, Line3);
    canvas->setObjectName(QStringLiteral("canvas"));
    scroller->setWidget(canvas);
    // The view follows the focus, so that the control that takes the keys is always in sight.
    new FocusFollower(scroller, canvas);

    // Copying puts the readings where a report can take them; the boxes never take the focus,
    // so the window does the copying, for Ctrl+C and from its background's context menu.
    copyReadings = new QAction(QStringLiteral("Copy Readings"), window);
    // Nothing to copy before the first press.
    copyReadings->setEnabled(false);
    copyReadings->setShortcut(QKeySequence::Copy);
    copyReadings->setShortcutContext(Qt::WindowShortcut);
    window->addAction(copyReadings);
    QObject::connect(copyReadings, &QAction::triggered, this,
                     RunTime::handler(this, &VelmoraForm::CopyReadings));
    readingsMenu = new QMenu(window);
    readingsMenu->addAction(copyReadings);
    window->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(
        window, &QWidget::customContextMenuRequested, readingsMenu,
        [this, window](const QPoint& at) { readingsMenu->popup(window->mapToGlobal(at)); });

    // The restored client area, centred, by the frame once it is known; the window itself
    // opens maximized.
    window->resize(twips::size(4680, 3195));
    twips::centre(window);
    new FrameCentring(window);
    window->setWindowState(Qt::WindowMaximized);
    return window;
}

QFont VelmoraForm::BoxFont(double points) {
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPointSizeF(points);
    font.setBold(true);
    return font;
}

void VelmoraForm::Form_Load() {
    // The designed caption carries an access key; the command compares the caption without it.
    showcommand->setText(QStringLiteral("Show Statistics"));
    // The one control that takes the focus has it when the window opens.
    showcommand->setFocus(Qt::OtherFocusReason);
}

void VelmoraForm::showcommand_Click() {
    if (showcommand->text() == QLatin1String("Show Statistics")) {
        NameOfComputer();
        SystemDirectory();
        // From here on there is something to copy: the two names shown, and the readings.
        namesShown_ = true;
        copyReadings->setEnabled(true);
        UserName();
        SystemInformation();
        VersionInformation();
        KeyboardType();
        SystemColors();
        showcommand->setText(QStringLiteral("Refresh"));
    } else if (showcommand->text() == QLatin1String("Refresh")) {
        UserName();
        SystemInformation();
        VersionInformation();
        KeyboardType();
        SystemColors();
    }
}

QString VelmoraForm::Readings() const {
    if (!namesShown_)
        return {};
    QString lines;
    for (const auto& [caption, field] : fieldsOf(*this)) {
        QString name = caption->caption().trimmed();
        if (name.endsWith(u':'))
            name.chop(1);
        lines += name.trimmed() + QStringLiteral(": ") + field->text() + u'\n';
    }
    // What the first press showed in its boxes.
    lines += QStringLiteral("Computer Name: ") + ComputerNameBuffer.upToNul() + u'\n';
    lines += QStringLiteral("System Folder: ") + SysDirBuffer.upToNul() + u'\n';
    return lines;
}

void VelmoraForm::CopyReadings() {
    if (namesShown_)
        QApplication::clipboard()->setText(Readings());
}

std::array<FittingTextBox*, 17> VelmoraForm::boxes() const {
    std::array<FittingTextBox*, 17> all{};
    const auto fields = fieldsOf(*this);
    for (std::size_t i = 0; i < fields.size(); ++i)
        all[i] = fields[i].second;
    return all;
}

void VelmoraForm::report(const RuntimeError& error) {
    if (!rehearsing_)
        RunTime::reportError(error);
}

void VelmoraForm::Form_Unload() {
    RunTime::End();
}

void VelmoraForm::Form_Terminate() {
    RunTime::End();
}

} // namespace velmora
