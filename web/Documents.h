#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace web {

// One of the collection documents that come with the page, as it lies in disk/.
struct Document {
  std::string_view name;
  std::span<const std::uint8_t> bytes;
};

// The documents, in the menu's order (made by the build: tools/EmbedDocuments.cmake).
std::span<const Document> Documents();

}  // namespace web
