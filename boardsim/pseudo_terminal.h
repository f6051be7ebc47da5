#pragma once

#include <chrono>
#include <cstdint>
#include <string>

// The board's end of a pseudo-terminal. The program opens the other end, the
// slave, as if it were a serial port.
class PseudoTerminal {
public:
    PseudoTerminal();
    ~PseudoTerminal();
    PseudoTerminal(const PseudoTerminal &) = delete;
    PseudoTerminal &operator=(const PseudoTerminal &) = delete;

    const std::string &slavePath() const { return slavePath_; }
    int masterFd() const { return master_; }

    struct LineSettings {
        int baud = 0;
        int dataBits = 0;
        char parity = 'n';
        int stopBits = 1;
        std::string text() const; // "19200 8N2"
        bool is8N2() const { return dataBits == 8 && parity == 'n' && stopBits == 2; }
    };
    // The settings the program put on the line.
    LineSettings lineSettings() const;

    // Writes all of it; false when the other side can no longer be written to.
    bool write(const std::uint8_t *bytes, std::size_t count);

    // Waits until the program has read everything written to it, at most `limit`.
    void waitUntilRead(std::chrono::milliseconds limit) const;

    // Closes both ends: the program sees the line hang up.
    void hangUp();

private:
    int master_ = -1;
    int slaveKeptOpen_ = -1; // so the line stays up while the program has it closed
    std::string slavePath_;
};
