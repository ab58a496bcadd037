#pragma once

#include <optional>
#include <string>

namespace velmora {

// What the command line asks of the program. With no option it opens its windows; Qt's own
// options (-platform, -display, -style and the others Qt documents) go on to the toolkit.
struct CommandLine {
    enum class Action {
        Windows,  // the splash, the notes and the statistics window
        Readings, // --readings: the readings as text, then leave
        Json,     // --json: the readings as one JSON object, then leave
        Help,     // -h, --help
        Version,  // --version
        Wrong,    // an option the program does not know, or an argument it does not take
    };
    Action action = Action::Windows;
    // For Wrong: what is wrong, in one line without the program's name (the argument's bytes
    // as they were given).
    std::string wrong;
    // The values of Qt's -platform and -display, which decide where a display is sought.
    std::optional<std::string> platform;
    std::optional<std::string> display;
};

CommandLine parseCommandLine(int argc, const char* const* argv);

// What --help and --version print, each line with its end of line.
std::string helpText();
std::string versionText();

} // namespace velmora
