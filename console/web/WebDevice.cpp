#include "console/web/WebDevice.h"

#include <emscripten.h>

#include <cstring>

// The page's side: web/page.js sets these up under Module.page.
EM_JS(void, PagePresent, (const std::uint8_t* cells, int size, int cursorX, int cursorY), {
  Module.page.present(HEAPU8.subarray(cells, cells + size), cursorX, cursorY);
});
EM_JS(void, PageStartTone, (int hz), { Module.page.startTone(hz); });
EM_JS(void, PageStopTone, (), { Module.page.stopTone(); });
EM_JS(void, PageBell, (), { Module.page.bell(); });
// Resolves at the next key the page hands over.
EM_ASYNC_JS(void, PageWaitForKey, (), { await Module.page.nextKey(); });
EM_JS(void, PageShowScreen, (const char* screen, int number, int cameBack), {
  Module.page.showScreen(UTF8ToString(screen), number, cameBack !== 0);
});

namespace console {

namespace {

// The screen's name as the page knows it (console/web/PageLink.md).
const char* ScreenName(Screen screen) {
  switch (screen) {
    case Screen::kNone: return "none";
    case Screen::kMenu: return "menu";
    case Screen::kHelp: return "help";
    case Screen::kNotice: return "notice";
    case Screen::kExitQuestion: return "exit question";
    case Screen::kSetupQuestion: return "setup question";
    case Screen::kColourChoice: return "colour choice";
    case Screen::kPager: return "pager";
    case Screen::kPagerKeyBar: return "pager key bar";
    case Screen::kMissingDocument: return "missing document";
    case Screen::kNotSaved: return "not saved";
    case Screen::kSela: return "sela";
    case Screen::kOmbrela: return "ombrela";
    case Screen::kEnded: return "ended";
  }
  return "none";
}

}  // namespace

WebDevice& PageDevice() {
  static WebDevice device;
  return device;
}

void WebDevice::Present(const ScreenBuffer& screen, int cursorX, int cursorY) {
  PagePresent(screen.CellPointer(1, 1), kScreenBytes, cursorX, cursorY);
}

void WebDevice::ReadInput(std::vector<InputEvent>& events, bool wait) {
  while (wait && !keys_.HasInput()) PageWaitForKey();
  keys_.HandOver(events);
}

bool WebDevice::BreakRequested() { return keys_.TakeBreak(); }

void WebDevice::Bell() { PageBell(); }
void WebDevice::StartTone(int hz) { PageStartTone(hz); }
void WebDevice::StopTone() { PageStopTone(); }
void WebDevice::Sleep(int milliseconds) { emscripten_sleep(static_cast<unsigned>(milliseconds)); }
void WebDevice::ShowScreen(const ShownScreen& shown) {
  PageShowScreen(ScreenName(shown.screen), shown.number, shown.cameBack ? 1 : 0);
}

bool WebDevice::TakeKey(const BrowserKey& key) { return keys_.TakeKey(key); }

}  // namespace console

namespace {
// Where the page writes a key's two names as UTF-8 before calling web_key_down.
constexpr int kKeyNameRoom = 64;
char keyNames[2][kKeyNameRoom];
}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE char* web_key_names() { return &keyNames[0][0]; }
EMSCRIPTEN_KEEPALIVE int web_key_name_room() { return kKeyNameRoom; }

// The page's keydown: modifier bits 1 Shift, 2 Ctrl, 4 Alt, 8 Meta. Returns
// 1 when the page should keep the key from the browser.
EMSCRIPTEN_KEEPALIVE int web_key_down(int modifiers) {
  keyNames[0][kKeyNameRoom - 1] = '\0';
  keyNames[1][kKeyNameRoom - 1] = '\0';
  console::BrowserKey key;
  key.key = std::string_view(keyNames[0], std::strlen(keyNames[0]));
  key.code = std::string_view(keyNames[1], std::strlen(keyNames[1]));
  key.shift = (modifiers & 1) != 0;
  key.ctrl = (modifiers & 2) != 0;
  key.alt = (modifiers & 4) != 0;
  key.meta = (modifiers & 8) != 0;
  return console::PageDevice().TakeKey(key) ? 1 : 0;
}

}  // extern "C"
