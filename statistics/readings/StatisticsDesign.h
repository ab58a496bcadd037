#pragma once

#include <array>
#include <cstddef>
#include <string_view>

// The statistics window as it is designed: its seventeen fields (a caption's label and a
// read-only text box), its button and its lines, with their places in twips. The window is
// built from this table, and its readings are copied and printed in its order.
namespace velmora::design {

struct Place {
    int left;
    int top;
    int width;
    int height;
};

struct Control {
    const char* name;
    Place place;
    int tab;
};

// The gatherer that writes a box.
enum class Gatherer { UserName, SystemInformation, VersionInformation, KeyboardType, SystemColors };

struct Field {
    Control label;
    const char* caption;
    Control box;
    // The box's font: MS Sans Serif, bold, at this size.
    double points;
    Gatherer filledBy;
    // The reading's name where it is printed as data (JSON); never changes.
    const char* key;
};

constexpr std::size_t FieldCount = 17;

// The fields in the window's order: down the first column, then the second, then the third.
// clang-format off
inline constexpr std::array<Field, FieldCount> Fields = {{
    {{"Label1", {120, 360, 1215, 375}, 0}, "User Name :",
     {"usrtxt", {1560, 240, 5295, 615}, 1}, 13.5, Gatherer::UserName, "user_name"},
    {{"Label2", {120, 1200, 1215, 495}, 3}, "Total Physical Memory (Bytes)",
     {"TotalPhysicalMemorytxt", {1560, 1080, 2055, 615}, 15}, 12, Gatherer::SystemInformation,
     "total_physical_memory"},
    {{"Label4", {120, 2040, 1215, 495}, 5}, "Total Available Memory (Bytes)",
     {"TotalAvailableMemorytxt", {1560, 1920, 2055, 615}, 16}, 12, Gatherer::SystemInformation,
     "available_physical_memory"},
    {{"Label6", {120, 2880, 1215, 495}, 7}, "Total Disk Space (Bytes)",
     {"TotalDiskSpacetxt", {1560, 2760, 2055, 615}, 17}, 12, Gatherer::SystemInformation,
     "total_disk_space"},
    {{"Label8", {120, 3720, 1215, 375}, 9}, "Total Free Disk Space (Bytes)",
     {"TotalFreeDiskSpacetxt", {1560, 3600, 2055, 615}, 18}, 12, Gatherer::SystemInformation,
     "free_disk_space"},
    {{"Label10", {120, 4560, 1215, 375}, 11}, "Current Drive",
     {"CurrentDrivetxt", {1560, 4440, 735, 615}, 19}, 12, Gatherer::SystemInformation,
     "current_drive"},
    {{"Label12", {120, 5640, 1215, 375}, 13}, "Screen Resolution",
     {"ScreenResolutiontxt", {1560, 5520, 2175, 615}, 20}, 12, Gatherer::SystemInformation,
     "screen_resolution"},
    {{"Label13", {120, 6480, 1335, 375}, 14}, "Number of Colors :",
     {"Colorstxt", {1560, 6360, 2175, 615}, 21}, 12, Gatherer::SystemInformation,
     "number_of_colors"},
    {{"Label17", {3840, 1200, 1215, 495}, 34}, "Total Virtual Memory (Bytes)",
     {"TVMtxt", {5280, 1080, 2055, 615}, 32}, 12, Gatherer::SystemInformation,
     "total_virtual_memory"},
    {{"Label16", {3840, 1920, 1215, 615}, 33}, "Total Available Virtual Memory (Bytes)",
     {"TAVMtxt", {5280, 1920, 2055, 615}, 31}, 12, Gatherer::SystemInformation,
     "available_virtual_memory"},
    {{"Label3", {7800, 1200, 1215, 375}, 4}, "Operating System",
     {"OperatingSystemtxt", {9360, 1080, 2295, 615}, 22}, 12, Gatherer::VersionInformation,
     "operating_system"},
    {{"Label5", {7800, 2040, 1215, 375}, 6}, "Version",
     {"Versiontxt", {9360, 1920, 2295, 615}, 23}, 12, Gatherer::VersionInformation, "version"},
    {{"Label7", {7800, 2880, 1215, 375}, 8}, "Build Number",
     {"BuildNumbertxt", {9360, 2760, 2295, 615}, 24}, 12, Gatherer::VersionInformation,
     "build_number"},
    {{"Label9", {7800, 3720, 1215, 375}, 10}, "Service Pack",
     {"ServicePacktxt", {9360, 3600, 2295, 615}, 25}, 12, Gatherer::VersionInformation,
     "service_pack"},
    {{"Label11", {7800, 4560, 1215, 375}, 12}, "Processor",
     {"Processortxt", {9360, 4440, 2295, 615}, 26}, 12, Gatherer::VersionInformation,
     "processor"},
    {{"Label15", {7800, 5520, 1215, 615}, 30}, "No. of Function Keys in your Keyboard :",
     {"KTtxt", {9360, 5520, 2295, 615}, 28}, 12, Gatherer::KeyboardType, "function_keys"},
    {{"Label14", {7800, 6480, 1335, 375}, 29}, "Number of System Colors :",
     {"SysColtxt", {9360, 6360, 2295, 615}, 27}, 12, Gatherer::SystemColors, "system_color"},
}};
// clang-format on

// The command button, whose caption the load handler replaces.
inline constexpr Control showcommand = {"showcommand", {3360, 7440, 4455, 735}, 2};
inline constexpr const char* showcommandCaption = "&Show Statistics";

// The two lines, 3 pixels thick, cross the whole window at these heights: Line1 from (0, 5280)
// to (11880, 5280), between the drive and the display readings, and Line3 from (11880, 7320)
// to (0, 7320), just above the button.
inline constexpr int LineLength = 11880;
inline constexpr int Line1Y = 5280;
inline constexpr int Line3Y = 7320;

// The area the controls are laid out on: the lines cross it from side to side, and below the
// button it keeps the margin the labels keep at its left edge.
inline constexpr int ClientWidth = LineLength;
inline constexpr int ClientHeight =
    showcommand.place.top + showcommand.place.height + Fields[0].label.place.left;

// The client area of the restored window.
inline constexpr int RestoredWidth = 4680;
inline constexpr int RestoredHeight = 3195;

// The field whose box, or whose label, has this name; a name the design lacks does not
// compile.
consteval std::size_t fieldOfBox(std::string_view name) {
    for (std::size_t i = 0; i < Fields.size(); ++i)
        if (name == Fields[i].box.name)
            return i;
    throw "no box of the design has this name";
}
consteval std::size_t fieldOfLabel(std::string_view name) {
    for (std::size_t i = 0; i < Fields.size(); ++i)
        if (name == Fields[i].label.name)
            return i;
    throw "no label of the design has this name";
}

// A box named as the design names it ("usrtxt"), checked when the program is built.
struct BoxName {
    consteval BoxName(const char* name) : field(fieldOfBox(name)) {}
    std::size_t field;
};

} // namespace velmora::design
