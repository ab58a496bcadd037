#pragma once

#include "system/core/SystemQueries.h"
#include "system/linux/LinuxSources.h"

#include <cstddef>
#include <string>
#include <vector>

// The system calls one press makes, as the Linux backend's sources record them, so that the
// same calls can be replayed directly: the reference a press is measured against.
struct RawCall {
    enum Kind { User, File, Statvfs, Uname, HostName, Rlimit, Library, Sysconf, Depth, Colour };
    Kind kind;
    std::string path;
};

// Records every source read, then reads it as the real sources do.
class RecordingSources : public velmora::linux_backend::LinuxSources {
public:
    std::vector<RawCall> calls;

    std::optional<std::string> loginName(uid_t uid) override;
    std::optional<std::string> readTextFile(const std::string& path) override;
    std::optional<velmora::linux_backend::FileSystemStats>
    fileSystemStats(const std::string& path) override;
    std::optional<velmora::linux_backend::FileSystemStats> programFileSystemStats() override;
    std::optional<std::string> kernelRelease() override;
    std::optional<std::string> hostName() override;
    std::optional<std::uint64_t> addressSpaceLimit() override;
    std::optional<std::string> systemLibraryFile() override;
    std::uint32_t pageSize() override;
    std::uint32_t processorCount() override;
    std::optional<int> screenColourBits(std::uintptr_t windowId) override;
    std::optional<std::uint32_t> sysColour(std::int32_t index) override;
};

// The queries of one press, in the order the statistics window makes them, without the
// window; returns a checksum of the answers.
std::size_t pressQueries(velmora::SystemQueries& queries);

// Makes the calls directly, touching each answer so that none is left out; returns a checksum.
std::size_t makeRawCalls(const std::vector<RawCall>& calls);

// One call a line ("kind path"), for handing a recording to another process.
std::string serialise(const std::vector<RawCall>& calls);
std::vector<RawCall> deserialise(const std::string& text);
