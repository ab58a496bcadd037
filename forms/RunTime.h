#pragma once

#include "system/core/RuntimeError.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <typeindex>

class QObject;

namespace velmora {

class Form;

// Message box styles: one OK button with the information or the critical icon.
constexpr int vbCritical = 16;
constexpr int vbInformation = 64;

// Shows a modal message box and returns when it is dismissed. Tests install a recorder.
class MessageBoxService {
public:
    virtual ~MessageBoxService() = default;
    virtual void show(const QString& text, int style) = 0;
};

// Thrown by End to leave the running handler; caught at the event boundary.
struct ProgramEnd {};

// The window run time: forms created on first reference, the program's lifetime, End,
// message boxes, and the boundary at which untrapped run-time errors are reported.
class RunTime {
public:
    static QString title() { return QStringLiteral("Velmora"); }

    // The native absolute folder that holds the program file, links resolved.
    static QString programFolder();
    static void setProgramFolder(std::optional<QString> folder);

    static void MsgBox(const QString& text, int style);
    static void setMessageBoxes(MessageBoxService* service);
    // Shows the critical box with the error's description.
    static void reportError(const RuntimeError& error);

    // Runs an event handler. A run-time error that escapes it is reported in the critical
    // box and the program carries on; End stops here; no exception passes into Qt.
    static void guard(const std::function<void()>& handler);
    // A form's event handler run through guard; the boxes it raises belong to its window.
    template <class Owner> static auto handler(Owner* owner, void (Owner::*method)()) {
        return [owner, method] {
            const RaisingForm raising(owner);
            guard([owner, method] { (owner->*method)(); });
        };
    }

    // Stops the program at once: leaves the running handler, and no further handler runs.
    [[noreturn]] static void End();
    static bool hasEnded();

    // Runs the start-up routine, then lets the lifetime rule end the program once no form
    // is loaded; the rule is checked only when control is back in the event loop.
    static void start(const std::function<void()>& main);
    // What ends the event loop (QCoreApplication::exit unless a test replaces it).
    static void setQuit(std::function<void(int)> quit);

    template <class F> static F& form() {
        if (Form* existing = findForm(typeid(F)))
            return static_cast<F&>(*existing);
        auto created = std::make_unique<F>();
        F& ref = *created;
        addForm(typeid(F), std::move(created));
        return ref;
    }
    static int loadedForms();
    // Releases every form object; their terminate handlers run.
    static void releaseForms();
    // Back to a new run: forms released, End forgotten, default services.
    static void reset();

private:
    friend class Form;
    // Marks the form whose handler runs, for as long as it runs.
    struct RaisingForm {
        explicit RaisingForm(Form* form);
        ~RaisingForm();
        RaisingForm(const RaisingForm&) = delete;
        RaisingForm& operator=(const RaisingForm&) = delete;
        Form* previous;
    };
    static Form* findForm(std::type_index type);
    static void addForm(std::type_index type, std::unique_ptr<Form> form);
    static void formLoaded();
    static void formUnloaded();
    static void scheduleLifetimeCheck();
    static void checkLifetime();
};

template <class F> F& form() {
    return RunTime::form<F>();
}

} // namespace velmora
