#pragma once

#include "forms/RunTime.h"
#include "startup/Fonts.h"

#include <QList>
#include <QString>
#include <functional>

namespace velmora::test {

// Answers every message box at once and keeps what it showed; `onShow` lets a test look at
// the program while a box is up.
class MessageRecorder : public MessageBoxService {
public:
    struct Box {
        QString text;
        int style;
    };
    QList<Box> boxes;
    std::function<void(const Box&)> onShow;

    MessageRecorder() { RunTime::setMessageBoxes(this); }
    ~MessageRecorder() override { RunTime::setMessageBoxes(nullptr); }

    void show(const QString& text, int style) override {
        boxes.append({text, style});
        if (onShow)
            onShow(boxes.back());
    }
};

// A new run for each test case: forms released, End forgotten, boxes recorded, the end of
// the event loop recorded instead of performed, and the program's fonts in use.
class RunFixture {
public:
    MessageRecorder messages;
    int quitCalls = 0;
    int quitCode = -1;

    RunFixture() {
        useProgramFonts();
        RunTime::reset();
        RunTime::setMessageBoxes(&messages);
        RunTime::setQuit([this](int code) {
            ++quitCalls;
            quitCode = code;
        });
    }
    ~RunFixture() { RunTime::reset(); }
    RunFixture(const RunFixture&) = delete;
    RunFixture& operator=(const RunFixture&) = delete;
};

// Lets the event loop run what is queued, deferred deletes included.
void processQueued();

} // namespace velmora::test
