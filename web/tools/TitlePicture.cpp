// Writes the cells of the Selantara title picture, as the viewer draws it,
// to a file: 80 x 25 cells, character then attribute. The page's icons are
// painted from it at build time.

#include <cstdio>
#include <vector>

#include "console/Console.h"
#include "console/ConsoleDevice.h"
#include "viewer/Viewer.h"

namespace {

// A console device that answers the title screen's one key at once.
class OneKeyDevice : public console::ConsoleDevice {
 public:
  void Present(const console::ScreenBuffer&, int, int) override {}
  void ReadInput(std::vector<console::InputEvent>& events, bool) override {
    events.push_back(console::InputEvent::Character(13));
  }
  bool BreakRequested() override { return false; }
  void Bell() override {}
  void StartTone(int) override {}
  void StopTone() override {}
  void Sleep(int) override {}
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: title_picture OUTPUT\n");
    return 2;
  }
  OneKeyDevice device;
  console::Console console(device);
  viewer::ShowTitleScreen(console);
  std::FILE* out = std::fopen(argv[1], "wb");
  if (out == nullptr) {
    std::perror(argv[1]);
    return 1;
  }
  const auto size = static_cast<std::size_t>(console::kScreenBytes);
  const bool written = std::fwrite(console.Screen().CellPointer(1, 1), 1, size, out) == size;
  if (std::fclose(out) != 0 || !written) {
    std::perror(argv[1]);
    return 1;
  }
  return 0;
}
