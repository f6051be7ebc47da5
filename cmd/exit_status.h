#pragma once
// q417-cmd's exit statuses, as its help and man page give them.

namespace ExitStatus {

inline constexpr int allComplete = 0;
inline constexpr int answerShort = 2;
inline constexpr int portFailed = 3;
inline constexpr int channelsDiffer = 4; // and a board test that failed
inline constexpr int usageError = 64;
inline constexpr int dataError = 65; // a file that is not what it should be
inline constexpr int noInput = 66;   // a file or a history that is not there
inline constexpr int outputFailed = 74;
inline constexpr int interrupted = 130;

} // namespace ExitStatus
