#include "notes/NotesDialog.h"

#include "forms/PlaceKeeper.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QPushButton>

namespace velmora {

namespace {

bool usable(const QPushButton* button) {
    return button != nullptr && button->isEnabled() && button->isVisible();
}

} // namespace

NotesDialog::NotesDialog()
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
    PlaceKeeper::keep(this);
}

void NotesDialog::done(int) {
    close();
}

void NotesDialog::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Cancel)) {
        if (usable(cancel_))
            cancel_->click();
        event->accept();
        return;
    }
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        // A focused button that is not the default lets Enter through to its window.
        if (auto* focused = qobject_cast<QPushButton*>(focusWidget()); focused && usable(focused)) {
            focused->click();
            event->accept();
            return;
        }
    }
    QDialog::keyPressEvent(event);
}

void NotesDialog::closeEvent(QCloseEvent* event) {
    // Not QDialog's, which would reject and so hide the window without a close.
    QWidget::closeEvent(event);
}

} // namespace velmora
