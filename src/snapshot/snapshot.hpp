// Snapshots: a frame written as an 8-bit RGB PNG, one pixel per screen pixel, marked with the
// program that wrote it (a tEXt chunk "Software" right after the header).
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "screen/display.hpp"

namespace pelvorin {

// The maker every snapshot names, the replay tool's and the screenshot key's alike (they are the
// same file for the same screen): the replay tool writes over no other file.
inline constexpr std::string_view snapshotMaker = "Pelvorin";

// The frame through its palette, 3 bytes a pixel, each level as Level8 gives it.
std::vector<std::uint8_t> FrameToRgb(const Frame& frame);
// Opens the file a snapshot goes into, for writing; nullptr, with the whole message in `why`,
// when it cannot.
using SnapshotOpener = std::function<std::FILE*(std::string& why)>;
// Writes the frame as PNG into the file `open` gives, and closes it. The picture is made before
// the file is opened: a file, once it is there, is written at once. The message otherwise:
// open's own, or "cannot write NAME (...)", in our words (the PNG library prints nothing).
std::optional<std::string> WritePng(const Frame& frame, const SnapshotOpener& open, const std::string& name);
// The same into the file at `path`, made or emptied first: a regular file only (a FIFO, a
// socket or a device is refused without waiting).
bool WritePng(const Frame& frame, const std::string& path, std::string* error = nullptr);
// Reads an 8-bit RGB PNG back (for tests): false when it is not one.
bool ReadPng(const std::string& path, int& width, int& height, std::vector<std::uint8_t>& rgb);

}  // namespace pelvorin
