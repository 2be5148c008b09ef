#include "web/WebPlatform.h"

#include <emscripten.h>

#include <array>
#include <cstdint>
#include <string>
#include <utility>

#include "menu/LocalDate.h"
#include "menu/SettingsFile.h"
#include "web/DiskFolder.h"
#include "ombrela/Ombrela.h"
#include "viewer/Viewer.h"

// Writes the file `name` (its `size` bytes, or none where size is -1) to
// the browser's storage; 1 when it took it.
EM_ASYNC_JS(int, PageSaveFiles, (const char* name, const std::uint8_t* bytes, int size), {
  return await Module.saveFiles(UTF8ToString(name), size < 0 ? null : HEAPU8.slice(bytes, bytes + size));
});

namespace web {

namespace {

using Program = void (*)(console::Console&);

void RunOmbrelaUntilAKey(console::Console& console) { ombrela::RunOmbrela(console); }

// The program files of the disk, linked into the page.
constexpr std::array<std::pair<std::string_view, Program>, 2> kPrograms = {{
    {"Sela.exe", viewer::RunViewer},
    {"Ombrela.exe", RunOmbrelaUntilAKey},
}};

}  // namespace

menu::CalendarDate WebPlatform::Today() { return menu::LocalToday(); }

void WebPlatform::StartProgram(std::string_view fileName) {
  for (const auto& [name, program] : kPrograms) {
    if (name != fileName) continue;
    console_.Present();
    // A started program's console starts from the screen as it is.
    console::Console programConsole(device_, console_.Screen(), console_.WindowLeft() + console_.CursorX() - 1,
                                    console_.WindowTop() + console_.CursorY() - 1);
    try {
      program(programConsole);
      programConsole.Present();
    } catch (const console::BreakExit&) {
      // The break key ended the program, and only it.
    }
    return;
  }
}

// The settings file is the one file of the disk's folder that the browser keeps.
bool WebPlatform::PersistFiles() {
  const std::string name(menu::kSettingsFileName);
  const auto contents = FileContents(name);
  const int size = contents ? static_cast<int>(contents->size()) : -1;
  return PageSaveFiles(name.c_str(), contents ? contents->data() : nullptr, size) != 0;
}

}  // namespace web
