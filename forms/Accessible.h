#pragma once

#include "text/Characters.h"

#include <QString>
#include <QStringView>
#include <functional>

class QAccessibleEvent;
class QWidget;

namespace velmora {

// What a screen reader says of a control: its name (empty keeps the name Qt derives from the
// control's caption or text) and a description of what it is for.
void describe(QWidget* control, const QString& description, const QString& name = {});

// The access-key grammar of captions: a single "&" is not shown and marks the character
// after it (a pair of surrogates whole) as the access key, "&&" shows one "&", and a "&" at
// the end shows nothing. Calls `each(end, shown, marked)` for each character shown, in
// order: `end` is where its part of the caption ends, its mark with it, and `shown` what it
// shows. Stops where `each` returns false.
template <class Each> void forEachShown(QStringView caption, Each each) {
    const qsizetype n = caption.size();
    for (qsizetype i = 0; i < n;) {
        const bool mark = caption[i] == u'&';
        if (mark && i + 1 == n)
            return;
        const bool escaped = mark && caption[i + 1] == u'&';
        const qsizetype at = mark && !escaped ? i + 1 : i;
        const qsizetype length = escaped ? 1 : characterLength(caption, at);
        i = escaped ? i + 2 : at + length;
        if (!each(i, caption.sliced(at, length), mark && !escaped))
            return;
    }
}

// A caption as it reads aloud: access-key marks removed ("&Next Tip" reads "Next Tip",
// "&&" reads "&").
QString spokenCaption(const QString& caption);

// Installs, once, the program's own accessible interfaces: its windows leave hidden controls
// out of their tree (a plain widget window is announced as a window), and the controls marked
// below get theirs. Forms call it before they build their windows.
void installAccessibleInterfaces();

// Announces a line as a separator. Call it before anything else names or describes the line:
// a control keeps the accessible interface it was first given.
void markSeparator(QWidget* line);

// Makes a label readable as text, its text being its accessible name, so that a reader can
// read it by character, word or line and speak its changes (announceTextChange). Call it
// before the label gets its first caption.
void readAsText(QWidget* label);

// While `whole` is set, a control made readable as text gives what it returns as its
// accessible description, made only when a reader asks: for a text too long to make ahead.
void describeOnDemand(QWidget* control, std::function<QString()> whole);

// Tells a screen reader that the text of a control made readable as text has changed, by the
// text-changed events (the old text removed, the new one inserted) that readers speak.
void announceTextChange(QWidget* control, const QString& before, const QString& after);
// Sees each event announceTextChange sends, before Qt hands it to the screen reader's bridge
// (tests: with no reader attached, as on the headless platform, Qt drops the events).
void setAnnouncementObserver(std::function<void(QAccessibleEvent*)> observer);

} // namespace velmora
