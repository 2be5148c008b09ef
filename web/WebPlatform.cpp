#include "web/WebPlatform.h"

#include <emscripten.h>

#include <array>
#include <string>
#include <utility>

#include "menu/LocalDate.h"
#include "ombrela/Ombrela.h"
#include "viewer/Viewer.h"

// Writes the page's files to the browser's storage; 1 when it took them.
EM_ASYNC_JS(int, PageSaveFiles, (), { return await Module.saveFiles(); });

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

bool WebPlatform::PersistFiles() { return PageSaveFiles() != 0; }

}  // namespace web
