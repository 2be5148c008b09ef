#pragma once

#include "console/Console.h"
#include "console/web/WebDevice.h"
#include "menu/MenuPlatform.h"

namespace web {

// The menu's platform in a browser page: the browser's clock, the disk's
// other programs run in the same page, and files kept in the browser's
// storage.
class WebPlatform : public menu::MenuPlatform {
 public:
  WebPlatform(console::Console& console, console::WebDevice& device) : console_(console), device_(device) {}

  menu::CalendarDate Today() override;
  // Runs the viewer or Ombrela on the same screen with a console of its
  // own, as a started process would have it; the break key ends only it.
  void StartProgram(std::string_view fileName) override;
  bool PersistFiles() override;

 private:
  console::Console& console_;
  console::WebDevice& device_;
};

}  // namespace web
