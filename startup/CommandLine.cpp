#include "startup/CommandLine.h"

#include <array>
#include <string_view>

namespace velmora {

namespace {

// Qt's own options, which its application object takes from the command line, and whether
// each takes the next argument as its value. Qt reads them with one dash or two.
struct QtOption {
    std::string_view name;
    bool valued;
};
constexpr std::array<QtOption, 21> QtOptions = {{
    {"platform", true},
    {"platformpluginpath", true},
    {"platformtheme", true},
    {"plugin", true},
    {"qwindowgeometry", true},
    {"qwindowicon", true},
    {"qwindowtitle", true},
    {"session", true},
    {"display", true},
    {"geometry", true},
    {"title", true},
    {"icon", true},
    {"name", true},
    {"visual", true},
    {"style", true},
    {"stylesheet", true},
    {"reverse", false},
    {"widgetcount", false},
    {"nograb", false},
    {"dograb", false},
    {"sync", false},
}};

// The options Qt also takes as "-name=value".
constexpr std::array<std::string_view, 3> QtJoinedOptions = {"style", "stylesheet",
                                                             "qmljsdebugger"};

const QtOption* qtOption(std::string_view name) {
    for (const QtOption& option : QtOptions)
        if (option.name == name)
            return &option;
    return nullptr;
}

bool qtJoinedOption(std::string_view name) {
    const auto equals = name.find('=');
    if (equals == std::string_view::npos)
        return false;
    for (std::string_view joined : QtJoinedOptions)
        if (name.substr(0, equals) == joined)
            return true;
    return false;
}

CommandLine wrong(std::string what) {
    CommandLine line;
    line.action = CommandLine::Action::Wrong;
    line.wrong = std::move(what);
    return line;
}

} // namespace

CommandLine parseCommandLine(int argc, const char* const* argv) {
    CommandLine line;
    bool readings = false;
    bool json = false;
    bool help = false;
    bool version = false;
    bool options = true;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i] != nullptr ? argv[i] : "";
        if (options && argument == "--") {
            // The end of the options; what follows would be arguments, which none is taken.
            options = false;
        } else if (!options || argument.size() < 2 || argument[0] != '-') {
            return wrong("no argument is taken: '" + std::string(argument) + "'");
        } else if (argument == "--readings") {
            readings = true;
        } else if (argument == "--json") {
            json = true;
        } else if (argument == "--help" || argument == "-h") {
            help = true;
        } else if (argument == "--version") {
            version = true;
        } else {
            const std::string_view name = argument.substr(argument[1] == '-' ? 2 : 1);
            const QtOption* option = qtOption(name);
            if (option == nullptr && !qtJoinedOption(name))
                return wrong("unknown option '" + std::string(argument) +
                             "'; 'velmora --help' lists the options");
            if (option != nullptr && option->valued) {
                if (i + 1 >= argc)
                    return wrong("the option '" + std::string(argument) + "' needs a value");
                ++i;
                const std::string value = argv[i] != nullptr ? argv[i] : "";
                if (name == "platform")
                    line.platform = value;
                else if (name == "display")
                    line.display = value;
            }
        }
    }
    if (help)
        line.action = CommandLine::Action::Help;
    else if (version)
        line.action = CommandLine::Action::Version;
    else if (readings && json)
        return wrong("--readings and --json are given one at a time");
    else if (readings)
        line.action = CommandLine::Action::Readings;
    else if (json)
        line.action = CommandLine::Action::Json;
    return line;
}

std::string helpText() {
    return "Usage: velmora [--readings | --json]\n"
           "Shows how the machine you sit at is configured. With no option it opens its\n"
           "windows: a splash, the Read Me notes, then the statistics window.\n"
           "\n"
           "  --readings  print the seventeen readings of the statistics window as its copy\n"
           "              has them, one \"Caption: reading\" line each, then the computer\n"
           "              name and the system folder, and leave; no window opens\n"
           "  --json      print the same readings as one JSON object in UTF-8: each under\n"
           "              its own key, with its value (amounts in bytes) and its text\n"
           "  -h, --help  print this help and leave\n"
           "  --version   print the version and leave\n"
           "\n"
           "Where no display answers, the screen, colour and system-colour readings are\n"
           "left out. Exit status: 0 when every reading was printed, 1 when one failed or\n"
           "the output could not be written, 2 for an option the program does not know.\n";
}

std::string versionText() {
    return "velmora " VELMORA_VERSION "\n";
}

} // namespace velmora
