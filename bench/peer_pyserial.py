#!/usr/bin/python3
"""The peer: one exchange done the way a user would script it with pyserial
(write the frame, sleep 0.05 s, read with a one-second timeout), repeated.
Prints one line per run: wall seconds and CPU seconds."""

import sys
import time

import serial


def main():
    device, baud, frame, expected, runs = sys.argv[1], int(sys.argv[2]), sys.argv[3], int(sys.argv[4]), int(sys.argv[5])
    data = bytes(int(b) for b in frame.split(","))
    line = serial.Serial(device, baud, bytesize=8, parity="N", stopbits=2, timeout=1)
    for _ in range(runs):
        wall, cpu = time.perf_counter(), time.process_time()
        line.write(data)
        time.sleep(0.05)
        reply = line.read(expected)
        print("%.6f %.6f %d" % (time.perf_counter() - wall, time.process_time() - cpu, len(reply)), flush=True)
    line.close()


main()
