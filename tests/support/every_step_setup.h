#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "sim/wardpost_profile.h"
#include "support/virtual_bench.h"

namespace tarvik::test {

// A device and files with which each of the ten sequences, started as its
// command starts it, sends every one of its steps: twenty events (a WR, two
// WA with records and a last WA with none), an image of three UD commands,
// a modification file of three lines.
constexpr int kEveryStepEvents = 20;
constexpr std::uint32_t kEveryStepMagic = 0x4711;
constexpr std::int32_t kEveryStepBootPassword = 271828;  // the default device's
constexpr std::uint32_t kEveryStepImageStart = 0x00104000;
constexpr std::size_t kEveryStepImageSize = 70;
// What the modification file sets: PW 251 to 600, 232 to 300, 235 to 7.
constexpr const char* kEveryStepModification =
    "PW 251 00 00 02 58\nPW 232 00 00 01 2c\nPW 235 00 00 00 07\n";

sim::CWardpostProfile EveryStepDevice();
std::vector<std::uint8_t> EveryStepImage();
// The update image file that carries EveryStepImage for the device.
std::string EveryStepImageFile();

// Starts the sequence the way its command does (the readout, modification
// and update through their buttons, the rest directly), with the files at
// these paths; the bench must be logged in for all but the login.
void StartAsItsCommand(CVirtualBench& bench, int sequence, const std::string& imagePath,
                       const std::string& modificationPath);

}  // namespace tarvik::test
