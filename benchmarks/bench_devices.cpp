// The keyboard reading over an input-device list of 1,000 and 10,000 devices (laptops, docks
// and virtual machines list dozens; a host of many virtual keyboards, thousands), beside a raw
// read of the same file, in turn in the same run: the backend reads the list as a press does
// (through its sources, from a file standing in for /proc/bus/input/devices) and parses it.
// The goal is the reading within 2x of the raw read at 10,000 devices, and a cost per device
// that does not grow with the list.
#include "benchmarks/Median.h"
#include "benchmarks/RawCalls.h"
#include "system/linux/LinuxParsers.h"
#include "system/linux/LinuxSources.h"
#include "system/linux/LinuxSystemQueries.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <malloc.h>
#include <string>
#include <unistd.h>
#include <vector>

using namespace velmora;
using Clock = std::chrono::steady_clock;

namespace {

// The kinds of device a list holds, as the kernel writes them; `%d` is the device's number.
constexpr const char* Devices[] = {
    "I: Bus=0011 Vendor=0001 Product=0001 Version=ab83\n"
    "N: Name=\"AT Translated Set 2 keyboard\"\n"
    "P: Phys=isa0060/serio0/input0\n"
    "S: Sysfs=/devices/platform/i8042/serio0/input/input%d\n"
    "U: Uniq=\n"
    "H: Handlers=sysrq kbd leds event%d \n"
    "B: PROP=0\n"
    "B: EV=120013\n"
    "B: KEY=402000000 3803078f800d001 feffffdfffefffff fffffffffffffffe\n"
    "B: MSC=10\n"
    "B: LED=7\n\n",
    "I: Bus=0003 Vendor=046d Product=c52b Version=0111\n"
    "N: Name=\"Logitech USB Receiver Mouse\"\n"
    "P: Phys=usb-0000:00:14.0-2/input1\n"
    "S: Sysfs=/devices/pci0000:00/0000:00:14.0/usb1/1-2/1-2:1.1/input/input%d\n"
    "U: Uniq=\n"
    "H: Handlers=mouse0 event%d \n"
    "B: PROP=0\n"
    "B: EV=17\n"
    "B: KEY=ffff0000 0 0 0 0\n"
    "B: REL=1943\n"
    "B: MSC=10\n\n",
    "I: Bus=0019 Vendor=0000 Product=0001 Version=0000\n"
    "N: Name=\"Power Button\"\n"
    "P: Phys=LNXPWRBN/button/input0\n"
    "S: Sysfs=/devices/LNXSYSTM:00/LNXPWRBN:00/input/input%d\n"
    "U: Uniq=\n"
    "H: Handlers=kbd event%d \n"
    "B: PROP=0\n"
    "B: EV=3\n"
    "B: KEY=10000000000000 0\n\n",
    "I: Bus=0019 Vendor=0000 Product=0005 Version=0000\n"
    "N: Name=\"Lid Switch\"\n"
    "P: Phys=PNP0C0D/button/input0\n"
    "S: Sysfs=/devices/LNXSYSTM:00/LNXSYBUS:00/PNP0C0D:00/input/input%d\n"
    "U: Uniq=\n"
    "H: Handlers=event%d \n"
    "B: PROP=0\n"
    "B: EV=21\n"
    "B: SW=1\n\n",
};

std::string deviceList(int count) {
    std::string list;
    char device[1024];
    for (int i = 0; i < count; ++i) {
        std::snprintf(device, sizeof device, Devices[i % std::size(Devices)], i, i);
        list += device;
    }
    return list;
}

// The real sources, with the device list read from a file of the benchmark's own.
class DeviceListFile : public linux_backend::LinuxSources {
public:
    std::string path;
    std::optional<std::string> readTextFile(const std::string& wanted) override {
        if (wanted == "/proc/bus/input/devices")
            return readRegularFile(path, textFileCap(wanted));
        return LinuxSources::readTextFile(wanted);
    }
};

// The sources of the running system, with the device list read, as a press reads it (kept
// open, into the room kept between presses), from a file of the benchmark's own.
class SystemWithDeviceList : public linux_backend::SystemSources {
public:
    std::string path;
    std::optional<std::string_view> readHeldTextFile(const std::string& wanted) override {
        if (wanted == "/proc/bus/input/devices")
            return readKeptFile(wanted, path);
        return SystemSources::readHeldTextFile(wanted);
    }
};

// A device list of `devices` devices in a file of its own, removed with the object.
struct DeviceListOnDisk {
    std::string path;
    explicit DeviceListOnDisk(int devices) {
        char name[] = "/tmp/velmora-devices-XXXXXX";
        const int fd = ::mkstemp(name);
        const std::string list = deviceList(devices);
        if (fd >= 0 && ::write(fd, list.data(), list.size()) == static_cast<ssize_t>(list.size()))
            path = name;
        if (fd >= 0)
            ::close(fd);
    }
    ~DeviceListOnDisk() {
        if (!path.empty())
            ::unlink(path.c_str());
    }
};

// A whole press (every query, through the kept sources) with 10,000 input devices beside a
// press with a laptop's 12, in turn in the same run; the goal is within 2x. The first press,
// which makes the list's room, is shown apart.
void PressWithManyDevices(benchmark::State& state) {
    DeviceListOnDisk many(10000), usual(12);
    if (many.path.empty() || usual.path.empty()) {
        state.SkipWithError("cannot write the device lists");
        return;
    }
    SystemWithDeviceList manySources, usualSources;
    manySources.path = many.path;
    usualSources.path = usual.path;
    linux_backend::LinuxSystemQueries manyQueries(manySources), usualQueries(usualSources);
    std::size_t sink = 0;
    // The heap a first press leaves in use: the rooms kept for the next presses.
    const auto heapInUse = [] { return static_cast<double>(::mallinfo2().uordblks); };
    double heap = heapInUse();
    auto start = Clock::now();
    sink += pressQueries(manyQueries);
    const double manyFirst =
        std::chrono::duration<double, std::micro>(Clock::now() - start).count();
    const double manyHeap = heapInUse() - heap;
    heap = heapInUse();
    start = Clock::now();
    sink += pressQueries(usualQueries);
    const double usualFirst =
        std::chrono::duration<double, std::micro>(Clock::now() - start).count();
    const double usualHeap = heapInUse() - heap;
    std::vector<double> withMany, withUsual;
    for (auto _ : state) {
        start = Clock::now();
        sink += pressQueries(manyQueries);
        const auto between = Clock::now();
        sink += pressQueries(usualQueries);
        const auto end = Clock::now();
        withMany.push_back(std::chrono::duration<double, std::micro>(between - start).count());
        withUsual.push_back(std::chrono::duration<double, std::micro>(end - between).count());
        state.SetIterationTime(std::chrono::duration<double>(between - start).count());
    }
    benchmark::DoNotOptimize(sink);
    state.counters["press_us"] = median(withMany);
    state.counters["reference_press_us"] = median(withUsual);
    state.counters["x_reference"] = median(withMany) / median(withUsual);
    state.counters["goal_x"] = 2;
    state.counters["first_press_us"] = manyFirst;
    state.counters["reference_first_press_us"] = usualFirst;
    state.counters["first_press_kept_KiB"] = manyHeap / 1024;
    state.counters["reference_first_press_kept_KiB"] = usualHeap / 1024;
}
BENCHMARK(PressWithManyDevices)->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(0.5);

// Reads the file through: the least any reader of it costs.
std::size_t rawRead(const std::string& path) {
    return makeRawCalls({RawCall{RawCall::File, path}});
}

void KeyboardReadingOfDeviceList(benchmark::State& state) {
    const int devices = static_cast<int>(state.range(0));
    char name[] = "/tmp/velmora-devices-XXXXXX";
    const int fd = ::mkstemp(name);
    const std::string list = deviceList(devices);
    if (fd < 0 || ::write(fd, list.data(), list.size()) != static_cast<ssize_t>(list.size())) {
        state.SkipWithError("cannot write the device list");
        return;
    }
    ::close(fd);
    DeviceListFile sources;
    sources.path = name;
    linux_backend::LinuxSystemQueries queries(sources);
    if (queries.GetKeyboardType(2) != 12 || rawRead(name) != list.size()) {
        state.SkipWithError("the device list was not read whole");
        ::unlink(name);
        return;
    }

    std::vector<double> reading, raw;
    std::size_t sink = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        sink += static_cast<std::size_t>(queries.GetKeyboardType(2));
        const auto read = Clock::now();
        sink += rawRead(name);
        const auto end = Clock::now();
        reading.push_back(std::chrono::duration<double, std::micro>(read - start).count());
        raw.push_back(std::chrono::duration<double, std::micro>(end - read).count());
        state.SetIterationTime(std::chrono::duration<double>(read - start).count());
    }
    benchmark::DoNotOptimize(sink);
    ::unlink(name);
    state.counters["devices"] = devices;
    state.counters["list_KB"] = static_cast<double>(list.size()) / 1e3;
    state.counters["reading_us"] = median(reading);
    state.counters["raw_read_us"] = median(raw);
    state.counters["x_raw"] = median(reading) / median(raw);
    state.counters["goal_x"] = 2;
    state.counters["ns_per_device"] = median(reading) * 1e3 / devices;
}
BENCHMARK(KeyboardReadingOfDeviceList)
    ->Arg(1000)
    ->Arg(10000)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(0.5);

} // namespace

BENCHMARK_MAIN();
