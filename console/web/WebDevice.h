#pragma once

#include "console/ConsoleDevice.h"
#include "console/web/BrowserKeyQueue.h"

namespace console {

// The console in a browser page. The page's script draws the frames on its
// canvas, sounds the tones and hands over the keys; every wait gives the
// page back to the browser until a key comes or the time is up. What crosses
// between the module and the page is listed in console/web/PageLink.md.
class WebDevice : public ConsoleDevice {
 public:
  void Present(const ScreenBuffer& screen, int cursorX, int cursorY) override;
  void ReadInput(std::vector<InputEvent>& events, bool wait) override;
  // Takes the break key: the console that asks ends at once.
  bool BreakRequested() override;
  void Bell() override;
  void StartTone(int hz) override;
  void StopTone() override;
  void Sleep(int milliseconds) override;
  // Tells the page which screen the program shows.
  void ShowScreen(const ShownScreen& shown) override;

  // A keydown from the page; true when the page should keep it from the
  // browser.
  bool TakeKey(const BrowserKey& key);

 private:
  BrowserKeyQueue keys_;
};

// The one device of the page, which the page's key handler feeds.
WebDevice& PageDevice();

}  // namespace console
