#pragma once

#include "system/core/SystemQueries.h"

#include <QObject>

class QWidget;

namespace velmora {

// A window of the program with its lifecycle: load builds the window and runs the load
// handler; a modeless show loads first when needed; unload runs the unload handler and then
// destroys the window with its controls and timers; the terminate handler runs when the form
// object is released. Forms are created on first reference through RunTime::form<F>().
//
// Control pointers kept by a form are valid only while it is loaded.
class Form : public QObject {
public:
    Form() = default;
    ~Form() override;
    Form(const Form&) = delete;
    Form& operator=(const Form&) = delete;

    // Shows the window modeless, loading it first. A form that unloads itself while loading
    // is never displayed; showing a shown form changes nothing.
    void Show();
    void Unload();
    bool isLoaded() const { return window_ != nullptr; }
    QWidget* window() const { return window_; }
    // The window's device context for the display queries.
    HDC hDC() const;

protected:
    // Builds the window and its controls as designed; the run time owns the result.
    virtual QWidget* createWindow() = 0;
    virtual void Form_Load() {}
    virtual void Form_Unload() {}
    virtual void Form_Terminate() {}
    // Runs once per load, when control is back in the event loop after the window's first
    // paint: what the window does not need in order to appear (the run time's handler rules
    // apply).
    virtual void afterFirstPaint() {}

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class RunTime;
    void load();
    // Runs the terminate handler; the run time calls it just before it destroys the form.
    void release();

    QWidget* window_ = nullptr;
    bool unloading_ = false;
    bool painted_ = false;
};

} // namespace velmora
