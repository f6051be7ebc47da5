#pragma once
// PATH made a symbolic link to the board's device, so that a test or a
// person can use one name from run to run. Only a symbolic link is ever
// replaced or removed: anything else at PATH is someone's file and stays.

#include <stdexcept>
#include <string>

class DeviceLink {
public:
    // PATH holds something other than a symbolic link.
    struct Refused : std::runtime_error {
        using std::runtime_error::runtime_error;
    };

    // Replaces a symbolic link at PATH (one left by an earlier board, say).
    // Throws Refused, or std::runtime_error when the link cannot be made.
    DeviceLink(std::string path, std::string device);
    // Removes PATH while it still points at the device: someone may have
    // pointed it elsewhere meanwhile.
    ~DeviceLink();
    DeviceLink(const DeviceLink &) = delete;
    DeviceLink &operator=(const DeviceLink &) = delete;

private:
    std::string path_;
    std::string device_;
};
