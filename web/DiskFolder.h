#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace web {

// The disk's folder, /disk, in the module's memory: the documents that
// come with the page and the settings file the menu writes. The programs
// reach it through their usual file calls (open, read, write, rename,
// directory listings, ...), which this folder answers in place of an
// operating system (DiskFolder.cpp), so the module carries no file system
// of emscripten's. There is no other folder: a path elsewhere is not found.
inline constexpr std::string_view kDiskFolder = "/disk";

// Puts a file with `bytes` into the folder under `name`, replacing one there.
void PlaceFile(std::string_view name, std::span<const std::uint8_t> bytes);

// The contents of the file `name` in the folder, or nothing when there is none.
std::optional<std::vector<std::uint8_t>> FileContents(std::string_view name);

}  // namespace web
