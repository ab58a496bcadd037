// The readings printed on the command line (declared with start-up, which runs them).
#include "startup/ReadingsCommand.h"

#include "forms/QtDisplayFacts.h"
#include "forms/RunTime.h"
#include "startup/Console.h"
#include "startup/DisplayProbe.h"
#include "startup/GraphicalSession.h"
#include "statistics/ReadingsJson.h"
#include "statistics/VelmoraForm.h"

#include <QApplication>
#include <QJsonDocument>
#include <memory>
#include <optional>

namespace velmora {

namespace {

// The boxes of the press: the two names' boxes say nothing, for the names are printed with the
// readings; an error is said in one line on standard error.
class ConsoleMessages : public MessageBoxService {
public:
    bool failed = false;

    void show(const QString& text, int style) override {
        if ((style & vbCritical) != vbCritical)
            return;
        failed = true;
        Console::error(QStringLiteral("velmora: ") + text);
    }
};

} // namespace

int runReadingsCommand(int argc, char** argv, const CommandLine& line) {
    const DisplayReach reach = reachDisplay(line);
    std::unique_ptr<QCoreApplication> app;
    if (reach.reachable) {
        if (!reach.platform.empty())
            qputenv("QT_QPA_PLATFORM", QByteArray::fromStdString(reach.platform));
        // As for the windows: the one line of a window system that fails as Qt starts it.
        const WindowSystemWatch watch;
        app = std::make_unique<QApplication>(argc, argv);
        installQtDisplayFacts();
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }

    ConsoleMessages messages;
    RunTime::setMessageBoxes(&messages);
    const bool json = line.action == CommandLine::Action::Json;
    bool written = false;
    {
        VelmoraForm statistics;
        RunTime::guard([&] { statistics.gather(VelmoraForm::Press::First); });
        const QString printed =
            json ? QString::fromUtf8(QJsonDocument(readingsJson(statistics)).toJson())
                 : statistics.Readings();
        written =
            Console::out(printed, json ? Console::Encoding::Utf8 : Console::Encoding::CodePage);
    }
    RunTime::setMessageBoxes(nullptr);
    if (!written) {
        Console::error(QStringLiteral("velmora: the readings could not be written"));
        return 1;
    }
    return messages.failed ? 1 : 0;
}

} // namespace velmora
