// Feeds arbitrary bytes to the settings reader, both from memory and from a
// real file through the buffered reader, and checks that it ends, never
// reads past the data, and gives the same settings either way.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "menu/SettingsFile.h"
#include "menu/TextFileReader.h"

namespace {

void Check(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "settings reader: %s\n", what);
    std::abort();
  }
}

// One scratch file for the whole run, already unlinked (tmpfile), so that
// nothing is left behind however the run ends; the reader opens it afresh
// through its descriptor's name.
std::FILE* ScratchFile() {
  static std::FILE* const file = std::tmpfile();
  Check(file != nullptr, "cannot create the scratch file");
  return file;
}

std::string ScratchPath() { return "/proc/self/fd/" + std::to_string(fileno(ScratchFile())); }

void Rewrite(std::FILE* file, const std::string& text) {
  std::rewind(file);
  Check(ftruncate(fileno(file), 0) == 0, "cannot empty the scratch file");
  Check(std::fwrite(text.data(), 1, text.size(), file) == text.size() && std::fflush(file) == 0,
        "cannot write the scratch file");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // An exact-size copy, so that the address sanitizer catches any read past it.
  const std::string text(reinterpret_cast<const char*>(data), size);
  menu::StringTextSource source(text);
  const menu::SettingsState fromMemory = menu::ReadSettings(source);

  Rewrite(ScratchFile(), text);
  menu::TextFileReader reader;
  Check(reader.Open(ScratchPath()), "cannot read the scratch file");
  const menu::SettingsState fromFile = menu::ReadSettings(reader);
  reader.Close();

  Check(fromMemory.colourScreenAnswer == fromFile.colourScreenAnswer, "answers differ between memory and file");
  Check(fromMemory.backgroundColour == fromFile.backgroundColour, "background colours differ");
  Check(fromMemory.printColour == fromFile.printColour, "print colours differ");
  // What the writer writes, the reader reads back unchanged.
  const std::string written = menu::FormatSettings(fromMemory);
  menu::StringTextSource again(written);
  const menu::SettingsState reread = menu::ReadSettings(again);
  if (fromMemory.colourScreenAnswer > ' ' && fromMemory.colourScreenAnswer != 26) {
    Check(reread.colourScreenAnswer == fromMemory.colourScreenAnswer, "the answer does not survive writing");
    Check(reread.backgroundColour == fromMemory.backgroundColour, "the background does not survive writing");
    Check(reread.printColour == fromMemory.printColour, "the print colour does not survive writing");
  }
  return 0;
}
