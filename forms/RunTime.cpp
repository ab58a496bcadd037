#include "forms/RunTime.h"

#include "forms/Form.h"
#include "forms/IdleWork.h"
#include "forms/Pictures.h"
#include "forms/QtDisplayFacts.h"

#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QMetaObject>
#include <QStyle>
#include <map>
#include <vector>

namespace velmora {

namespace {

QWidget* raisingWindow();

class QtMessageBoxes : public MessageBoxService {
public:
    void show(const QString& text, int style) override {
        const bool critical = (style & vbCritical) == vbCritical;
        // Its parent makes the box transient for the window that raised it, so that the
        // window manager or compositor places it over that window (X11 and Wayland alike).
        QWidget* parent = raisingWindow();
        QMessageBox box(QMessageBox::NoIcon, RunTime::title(), text, QMessageBox::NoButton, parent);
        // A plain OK: the standard one takes a picture from the icon theme where the desktop
        // puts pictures on buttons.
        box.setDefaultButton(box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole));
        // The program's own marks: the standard ones are looked up in the desktop's icon
        // themes, which took two thirds of the time the first box took to show.
        const int side = box.style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, &box);
        box.setIconPixmap(
            boxMark(critical ? BoxMark::Critical : BoxMark::Information, side,
                    parent != nullptr ? parent->devicePixelRatioF() : qApp->devicePixelRatio()));
        // A reader announcing the box reads its text with it.
        box.setAccessibleDescription(text);
        box.exec();
    }
};

struct State {
    std::optional<QString> programFolder;
    MessageBoxService* messages = nullptr;
    std::function<void(int)> quit;
    // Forms in creation order, so that they are released in reverse.
    std::vector<std::pair<std::type_index, std::unique_ptr<Form>>> forms;
    int loaded = 0;
    int handlerDepth = 0;
    bool mainReturned = false;
    bool ended = false;
    bool checkPending = false;
    bool checkDeferred = false;
    Form* raising = nullptr;
};

// Never destroyed: when the window system ends the process with exit() from inside the event
// loop, static destructors run while Qt's own globals are going; the forms' widgets must not
// be deleted then. The normal end releases the forms before the application object goes.
State& state() {
    static State& s = *new State;
    return s;
}

// The window of the form whose handler raises the box, else the active window.
QWidget* raisingWindow() {
    const Form* form = state().raising;
    if (form != nullptr && form->window() != nullptr && form->window()->isVisible())
        return form->window();
    return QApplication::activeWindow();
}

QtMessageBoxes& qtMessageBoxes() {
    static QtMessageBoxes boxes;
    return boxes;
}

void defaultQuit(int code) {
    QCoreApplication::exit(code);
}

} // namespace

QString RunTime::programFolder() {
    if (state().programFolder)
        return *state().programFolder;
    return QDir::toNativeSeparators(QCoreApplication::applicationDirPath());
}

void RunTime::setProgramFolder(std::optional<QString> folder) {
    state().programFolder = std::move(folder);
}

void RunTime::MsgBox(const QString& text, int style) {
    if (state().ended)
        return;
    MessageBoxService* service = state().messages;
    (service ? *service : static_cast<MessageBoxService&>(qtMessageBoxes())).show(text, style);
}

void RunTime::setMessageBoxes(MessageBoxService* service) {
    state().messages = service;
}

void RunTime::reportError(const RuntimeError& error) {
    MsgBox(QString::fromStdString(error.description()), vbCritical);
}

void RunTime::guard(const std::function<void()>& handler) {
    State& s = state();
    if (s.ended)
        return;
    ++s.handlerDepth;
    try {
        try {
            handler();
        } catch (const ProgramEnd&) {
        } catch (const RuntimeError& error) {
            reportError(error);
        } catch (const std::bad_alloc&) {
            reportError(RuntimeError(ErrOutOfMemory, "Out of memory."));
        } catch (const std::exception& error) {
            reportError(RuntimeError(ErrInvalidCall, error.what()));
        }
    } catch (...) {
        // The error box itself failed; nothing more can be reported.
    }
    --s.handlerDepth;
    if (s.handlerDepth == 0 && s.checkDeferred) {
        s.checkDeferred = false;
        scheduleLifetimeCheck();
    }
}

RunTime::RaisingForm::RaisingForm(Form* form) : previous(std::exchange(state().raising, form)) {}

RunTime::RaisingForm::~RaisingForm() {
    state().raising = previous;
}

void RunTime::End() {
    State& s = state();
    s.ended = true;
    (s.quit ? s.quit : defaultQuit)(0);
    throw ProgramEnd{};
}

bool RunTime::hasEnded() {
    return state().ended;
}

void RunTime::start(const std::function<void()>& main) {
    // Only the rule of loaded forms ends the program; a message box that closes with no other
    // window shown must not end it, as Qt's default would.
    if (qGuiApp != nullptr)
        QGuiApplication::setQuitOnLastWindowClosed(false);
    // The system queries ask the display's facts of the run time, which has the application.
    if (qGuiApp != nullptr)
        installQtDisplayFacts();
    guard(main);
    state().mainReturned = true;
    scheduleLifetimeCheck();
}

void RunTime::setQuit(std::function<void(int)> quit) {
    state().quit = std::move(quit);
}

int RunTime::loadedForms() {
    return state().loaded;
}

Form* RunTime::findForm(std::type_index type) {
    for (auto& [key, form] : state().forms)
        if (key == type)
            return form.get();
    return nullptr;
}

void RunTime::addForm(std::type_index type, std::unique_ptr<Form> form) {
    state().forms.emplace_back(type, std::move(form));
}

void RunTime::releaseForms() {
    auto& forms = state().forms;
    while (!forms.empty()) {
        auto form = std::move(forms.back().second);
        forms.pop_back();
        form->release();
        form.reset();
    }
}

void RunTime::reset() {
    State& s = state();
    s.ended = false;
    s.quit = [](int) {};
    releaseForms();
    s.ended = false;
    s.loaded = 0;
    s.handlerDepth = 0;
    s.mainReturned = false;
    s.checkPending = false;
    s.checkDeferred = false;
    s.programFolder.reset();
    s.messages = nullptr;
    IdleWork::reset();
    s.quit = nullptr;
}

void RunTime::formLoaded() {
    ++state().loaded;
}

void RunTime::formUnloaded() {
    --state().loaded;
    scheduleLifetimeCheck();
}

void RunTime::scheduleLifetimeCheck() {
    State& s = state();
    if (s.checkPending || QCoreApplication::instance() == nullptr)
        return;
    s.checkPending = true;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [] { checkLifetime(); }, Qt::QueuedConnection);
}

void RunTime::checkLifetime() {
    State& s = state();
    s.checkPending = false;
    // A message box's own event loop is not "back in the event loop": wait for the handler.
    if (s.handlerDepth > 0) {
        s.checkDeferred = true;
        return;
    }
    if (!s.ended && s.mainReturned && s.loaded == 0) {
        s.ended = true;
        (s.quit ? s.quit : defaultQuit)(0);
    }
}

} // namespace velmora
