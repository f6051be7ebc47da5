/*
 * Keeps a symbolic link to the device at the given path for as long as the object lives. The
 * constructor looks at the path itself without following a link, so a dangling one is replaced
 * too.
 */
#include "boardsim/device_link.h"

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

DeviceLink::DeviceLink(std::string path, std::string device)
    : path_(std::move(path))
    , device_(std::move(device))
{
    std::error_code error;
    const fs::file_type there = fs::symlink_status(path_, error).type();
    if (there == fs::file_type::none) // the folder cannot be searched, say
        throw std::runtime_error("cannot link " + path_ + ": " + error.message());
    if (there != fs::file_type::not_found && there != fs::file_type::symlink)
        throw Refused("--link " + path_ + ": it is there already and is not a symbolic link; it was left as it is");
    // A failed removal needs no check: creating the link then finds the name taken, and that error
    // is thrown.
    if (there == fs::file_type::symlink)
        fs::remove(path_, error);
    fs::create_symlink(device_, path_, error);
    if (error)
        throw std::runtime_error("cannot link " + path_ + ": " + error.message());
}

DeviceLink::~DeviceLink()
{
    std::error_code error;
    const fs::path target = fs::read_symlink(path_, error);
    if (!error && target == device_)
        fs::remove(path_, error);
}
