#pragma once

#include <QString>
#include <optional>

// What a failed read or write says about the line. Where the system reports
// through errno, Qt words such a failure with it even when the system set
// none; a line that has hung up simply reads as its end, with errno still 0.
// The reason is made from the error itself and from whether the device is
// still there (each system has a file of its own):
//   nothing                  a transient "try again": the call is repeated
//   "the device was removed" the device is gone from the system
//   "the device hung up"     it is there, but its line has ended
//   the system's own words   any other failure
std::optional<QString> lineLossReason(int systemError, bool devicePresent);
