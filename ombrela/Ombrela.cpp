#include "ombrela/Ombrela.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <string_view>
#include <vector>

#include "console/Colours.h"

namespace ombrela {

namespace {

using console::kScreenHeight;
using console::kScreenWidth;
using console::ScreenBuffer;

using enum console::Colour;
constexpr int kNone = -1;  // a half cell the umbrella or the moon does not cover

// Code page 437 characters of the picture.
constexpr std::uint8_t kFullBlock = 219;
constexpr std::uint8_t kLowerHalf = 220;
constexpr std::uint8_t kUpperHalf = 223;
constexpr std::uint8_t kLightShade = 176;
constexpr std::uint8_t kMediumShade = 177;
constexpr std::uint8_t kDarkShade = 178;
constexpr std::uint8_t kVerticalLine = 179;
constexpr std::uint8_t kDoubleVertical = 186;
constexpr std::uint8_t kHorizontalLine = 196;
constexpr std::uint8_t kUpAndRight = 192;
constexpr std::uint8_t kUpAndLeft = 217;
constexpr std::uint8_t kSmallDot = 250;
constexpr std::uint8_t kBullet = 249;
constexpr std::uint8_t kFace = 2;

constexpr std::string_view kTitle = "OMBRELA - an EGA experiment";
constexpr std::string_view kPrompt = "Press any key";
constexpr int kTitleRow = 1;
constexpr int kPromptRow = kScreenHeight;
constexpr int kRainTopRow = 4;  // just below the clouds
constexpr int kLastGroundRow = 24;

constexpr std::uint8_t Attribute(int colour, int background) {
  return static_cast<std::uint8_t>(((background & 7) << 4) | (colour & 15));
}

// The canopy seen from the side is half a ball cut by ribs at equal angles:
// on a grid of half cells (two a row) a rib stands where dx / halfWidth is
// the sine of its angle. Twelve ribs, 30 degrees apart, one panel facing us.
constexpr double kPi = 3.14159265358979323846;
constexpr double kDomeWidth = kCanopyHalfWidth + 0.5;
constexpr int kRimUpperHalf = 2 * (kCanopyRimRow - 1);     // the last half row of the dome
constexpr int kDomeTopHalf = 2 * (kCanopyTopRow - 1) + 1;  // the first
constexpr double kDomeHeight = kRimUpperHalf - kDomeTopHalf + 1;
constexpr std::array<int, 6> kPanelColours = {kLightRed,  kYellow,    kLightGreen,
                                              kLightCyan, kLightBlue, kLightMagenta};

struct PanelPoint {
  int colour = kNone;
  double across = 0;  // -1 at the left rim to 1 at the right
  double within = 0;  // 0 at a panel's left rib to 1 at its right
};

PanelPoint PanelAt(double dx, double halfWidth) {
  PanelPoint point;
  point.across = std::clamp(dx / halfWidth, -1.0, 1.0);
  const double degrees = std::asin(point.across) * 180.0 / kPi;
  const double panel = std::floor((degrees + 15.0) / 30.0);
  point.within = (degrees + 15.0) / 30.0 - panel;
  point.colour = kPanelColours[static_cast<std::size_t>((static_cast<int>(panel) + 6) % 6)];
  return point;
}

// The canopy at half row `half` (0 is the upper half of row 1) of column x.
// Below the dome the cloth sags up between the rib tips, which hang lowest.
PanelPoint CanopyAt(int x, int half) {
  const int dx = x - kShaftColumn;
  if (half < kDomeTopHalf || half > kRimUpperHalf + 1) return {};
  if (half >= kRimUpperHalf - 1) {
    double nearestTip = kDomeWidth;
    for (const double degrees : {-90.0, -75.0, -45.0, -15.0, 15.0, 45.0, 75.0, 90.0}) {
      nearestTip = std::min(nearestTip, std::abs(dx - kDomeWidth * std::sin(degrees * kPi / 180.0)));
    }
    const int lowestHalf = nearestTip <= 1.0   ? kRimUpperHalf + 1
                           : nearestTip <= 2.5 ? kRimUpperHalf
                                               : kRimUpperHalf - 1;
    if (half > lowestHalf) return {};
    if (half == kRimUpperHalf + 1) {
      return std::abs(dx) <= kCanopyHalfWidth ? PanelAt(dx, kDomeWidth) : PanelPoint{};
    }
  }
  const double height = (kRimUpperHalf + 0.5 - half) / kDomeHeight;
  const double halfWidth = kDomeWidth * std::sqrt(1.0 - height * height);
  if (std::abs(dx) <= halfWidth) return PanelAt(dx, halfWidth);
  return {};
}

// A crescent moon peeking out below the clouds.
int MoonAt(int x, int half) {
  const double dx = x - 71.0;
  const double dy = half - 9.0;
  const double cutX = dx - 2.5;
  const double cutY = dy + 1.5;
  if (dx * dx + dy * dy > 5.0 * 5.0 || cutX * cutX + cutY * cutY <= 4.0 * 4.0) return kNone;
  return kYellow;
}

constexpr int kLampColumn = 12;

struct Star {
  int x, y;
};
constexpr Star kStars[] = {{3, 6},  {7, 4},  {19, 5},  {22, 9},  {27, 4}, {33, 6},  {38, 4}, {55, 5},
                           {61, 6}, {77, 9}, {69, 12}, {75, 14}, {2, 12}, {23, 14}, {79, 5}, {65, 4}};

struct Drop {
  int x = 1;
  int y = kRainTopRow;
  int kind = 0;  // looks and speed, an index into kDropLooks
};

struct DropLook {
  std::uint8_t character;
  int colour;
  int speed;  // rows a frame
  bool tail;  // a dim streak in the row above
};
constexpr DropLook kDropLooks[] = {
    {'|', kLightBlue, 2, true},
    {'|', kLightCyan, 2, true},
    {',', kLightCyan, 1, false},
    {kSmallDot, kLightBlue, 1, false},
};
constexpr int kDropKinds = static_cast<int>(std::size(kDropLooks));
constexpr int kDropCount = 64;

struct Splash {
  int x, y;
  bool onGround;
  int age = 0;
};
constexpr int kGroundSplashFrames = 3;
constexpr int kCanopySplashFrames = 2;

// The columns under the rib tips from which the canopy drips, clear of the
// figure under it.
constexpr int kDripColumns[] = {kShaftColumn - kCanopyHalfWidth, kShaftColumn - 14, kShaftColumn + 14,
                                kShaftColumn + kCanopyHalfWidth};

// Small and deterministic, so that every run rains alike.
class Random {
 public:
  int Below(int bound) {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return static_cast<int>(state_ % static_cast<std::uint32_t>(bound));
  }

 private:
  std::uint32_t state_ = 0x2545F491u;
};

// The night scene and its rain. The still picture is drawn once and kept;
// every frame starts from it and lays the rain over it.
class RainyNight {
 public:
  explicit RainyNight(console::Console& console) : console_(console) {
    DrawPicture();
    scene_ = console_.Screen();
    for (Drop& drop : drops_) {
      drop = NewDrop();
      const int lowest = canopyTop_[Index(drop.x)] != 0 ? canopyTop_[Index(drop.x)] - 1 : kGroundRow - 1;
      drop.y = kRainTopRow + random_.Below(lowest - kRainTopRow + 1);
    }
  }

  void DrawFrame(int frame) {
    ScreenBuffer& screen = console_.Screen();
    screen = scene_;
    for (std::size_t i = 0; i < std::size(kStars); i += 3) {
      const Star& star = kStars[i];
      if ((frame + static_cast<int>(i)) % 8 < 2) Overlay(star.x, star.y, '*', kWhite);
    }
    // The canopy's colours shimmer in the wet street.
    for (int x = kShaftColumn - kCanopyHalfWidth + 2; x <= kShaftColumn + kCanopyHalfWidth - 2; ++x) {
      if ((x + frame) % 5 == 0) {
        Overlay(x, kLastGroundRow, kMediumShade, screen.Attribute(x, kLastGroundRow) & 15);
      }
    }
    for (const Drop& drop : drops_) DrawDrop(drop);
    for (const Drop& drip : drips_) DrawDrop(drip);
    for (const Splash& splash : splashes_) DrawSplash(splash);
  }

  void Advance() {
    for (Splash& splash : splashes_) ++splash.age;
    std::erase_if(splashes_, [](const Splash& splash) {
      return splash.age >= (splash.onGround ? kGroundSplashFrames : kCanopySplashFrames);
    });
    for (Drop& drop : drops_) {
      if (!Fall(drop)) drop = NewDrop();
    }
    std::size_t kept = 0;
    for (Drop& drip : drips_) {
      if (Fall(drip)) drips_[kept++] = drip;
    }
    drips_.resize(kept);
    for (const int x : kDripColumns) {
      if (random_.Below(5) == 0) drips_.push_back({x, kCanopyRimRow + 1, 2});
    }
  }

 private:
  static constexpr std::size_t Index(int x, int y = 0) {
    return static_cast<std::size_t>(y) * (kScreenWidth + 1) + static_cast<std::size_t>(x);
  }
  static bool OnScreen(int x, int y) { return x >= 1 && x <= kScreenWidth && y >= 1 && y <= kScreenHeight; }

  void Cell(int x, int y, std::uint8_t character, int colour, int background) {
    if (OnScreen(x, y)) console_.Screen().SetCell(x, y, character, Attribute(colour, background));
  }
  // A cell of something the rain passes behind.
  void Solid(int x, int y, std::uint8_t character, int colour) {
    if (!OnScreen(x, y)) return;
    Cell(x, y, character, colour, console_.Screen().Attribute(x, y) >> 4);
    open_[Index(x, y)] = false;
  }
  // Rain and splashes go on open cells only and keep the cell's background;
  // in the lamplight they shine white, all but the dim tails.
  void Overlay(int x, int y, std::uint8_t character, int colour) {
    if (!OnScreen(x, y) || !open_[Index(x, y)]) return;
    ScreenBuffer& screen = console_.Screen();
    const int background = (screen.Attribute(x, y) >> 4) & 7;
    if (lit_[Index(x, y)] && colour != kBlue) colour = kWhite;
    screen.SetCell(x, y, character, Attribute(colour, background));
  }

  // Draws two half cells a cell from `colourAt(x, half)` over the rows
  // firstRow to lastRow, leaving cells it does not cover as they are; the
  // rain passes behind what it draws.
  template <typename ColourAt, typename CharacterAt>
  void PaintHalves(int firstX, int lastX, int firstRow, int lastRow, ColourAt colourAt,
                   CharacterAt fullCharacter) {
    ScreenBuffer& screen = console_.Screen();
    for (int y = firstRow; y <= lastRow; ++y) {
      for (int x = firstX; x <= lastX; ++x) {
        const int top = colourAt(x, 2 * (y - 1));
        const int bottom = colourAt(x, 2 * (y - 1) + 1);
        if (top == kNone && bottom == kNone) continue;
        open_[Index(x, y)] = false;
        const int behind = (screen.Attribute(x, y) >> 4) & 7;
        // A half cell's colour shows as the background only when it is dark,
        // so two bright colours cannot share a cell: the upper one takes it.
        if (top == bottom || (top >= 8 && bottom >= 8)) {
          Cell(x, y, fullCharacter(x, y), top, top & 7);
        } else if (bottom == kNone) {
          Cell(x, y, kUpperHalf, top, behind);
        } else if (top == kNone) {
          Cell(x, y, kLowerHalf, bottom, behind);
        } else if (top < 8) {
          Cell(x, y, kLowerHalf, bottom, top);
        } else {
          Cell(x, y, kUpperHalf, top, bottom);
        }
      }
    }
  }

  void DrawPicture() {
    console_.SetWindow(1, 1, kScreenWidth, kScreenHeight);
    console_.SetBackground(kBlack);
    console_.SetTextColour(kLightGrey);
    console_.ClearWindow();
    open_.fill(true);
    lit_.fill(false);
    canopyTop_.fill(0);

    DrawTitleAndPrompt();
    DrawSky();
    DrawLamp();
    DrawStreet();
    DrawUmbrella();
    DrawFigure();

    // The cursor waits after the prompt, as at any prompt.
    console_.MoveCursor(
        static_cast<int>(kScreenWidth - kPrompt.size()) / 2 + 1 + static_cast<int>(kPrompt.size()),
        kPromptRow);
  }

  void DrawTitleAndPrompt() {
    for (const int y : {kTitleRow, kPromptRow}) {
      for (int x = 1; x <= kScreenWidth; ++x) {
        Cell(x, y, ' ', kWhite, kBlue);
        open_[Index(x, y)] = false;
      }
    }
    console_.SetBackground(kBlue);
    console_.SetTextColour(kYellow);
    console_.MoveCursor(static_cast<int>(kScreenWidth - kTitle.size()) / 2 + 1, kTitleRow);
    console_.WriteText(kTitle);
    console_.SetTextColour(kWhite);
    console_.MoveCursor(static_cast<int>(kScreenWidth - kPrompt.size()) / 2 + 1, kPromptRow);
    console_.WriteText(kPrompt);
  }

  void DrawSky() {
    for (const Star& star : kStars) {
      const std::uint8_t character = star.x % 3 == 0 ? kBullet : kSmallDot;
      Cell(star.x, star.y, character, star.x % 2 == 0 ? kLightGrey : kDarkGrey, kBlack);
    }
    PaintHalves(64, 78, 3, 8, MoonAt, [](int, int) { return kFullBlock; });
    // Rain clouds over the top two rows: thick everywhere, ragged below,
    // their edges silvered where the moon is.
    for (int x = 1; x <= kScreenWidth; ++x) {
      const double thickness = std::sin(x * 0.37) + std::cos(x * 0.11 + 1.0) + 0.5 * std::sin(x * 1.3);
      const int colour = (x >= 65 && x <= 77) ? kLightGrey : kDarkGrey;
      Cell(x, 2, thickness > 0.8 ? kFullBlock : kDarkShade, kDarkGrey, kBlack);
      if (thickness > 0.2) {
        Cell(x, 3, thickness > 1.2 ? kMediumShade : kUpperHalf, colour, kBlack);
      } else if (thickness > -0.7) {
        Cell(x, 3, kLightShade, colour, kBlack);
      }
    }
  }

  void DrawLamp() {
    // A glow round the lantern; below it the light falls in a cone that
    // shows only in the rain it lights and in a pool on the street.
    for (int y = 5; y <= 11; ++y) {
      for (int x = kLampColumn - 5; x <= kLampColumn + 5; ++x) {
        const double across = (x - kLampColumn) / 5.5;
        const double down = (y - 8) / 3.2;
        if (across * across + down * down > 1.0) continue;
        Cell(x, y, kLightShade, kBrown, kBlack);
        lit_[Index(x, y)] = true;
      }
    }
    for (int y = 10; y < kGroundRow; ++y) {
      const double reach = (y - 9) * 0.55 + 0.6;
      for (int x = kLampColumn - 9; x <= kLampColumn + 9; ++x) {
        if (std::abs(x - kLampColumn) <= reach && OnScreen(x, y)) lit_[Index(x, y)] = true;
      }
    }
    Solid(kLampColumn - 2, 7, kLowerHalf, kDarkGrey);
    for (int x = kLampColumn - 1; x <= kLampColumn + 1; ++x) Solid(x, 7, kFullBlock, kDarkGrey);
    Solid(kLampColumn + 2, 7, kLowerHalf, kDarkGrey);
    Solid(kLampColumn - 1, 8, kFullBlock, kYellow);
    Solid(kLampColumn, 8, kFullBlock, kWhite);
    Solid(kLampColumn + 1, 8, kFullBlock, kYellow);
    Solid(kLampColumn - 1, 9, kUpperHalf, kDarkGrey);
    Solid(kLampColumn, 9, kFullBlock, kDarkGrey);
    Solid(kLampColumn + 1, 9, kUpperHalf, kDarkGrey);
    for (int y = 10; y < kGroundRow - 1; ++y) Solid(kLampColumn, y, kDoubleVertical, kLightGrey);
    Solid(kLampColumn - 1, kGroundRow - 1, kLowerHalf, kDarkGrey);
    Solid(kLampColumn, kGroundRow - 1, kFullBlock, kDarkGrey);
    Solid(kLampColumn + 1, kGroundRow - 1, kLowerHalf, kDarkGrey);
  }

  void DrawStreet() {
    for (int y = kGroundRow; y <= kLastGroundRow; ++y) {
      for (int x = 1; x <= kScreenWidth; ++x) {
        const int dx = x - kShaftColumn;
        std::uint8_t character = y == kGroundRow ? kMediumShade : kLightShade;
        int colour = kDarkGrey;
        if (std::abs(x - kLampColumn) <= 7 - (y - kGroundRow)) {
          // The pool of lamplight, brightest straight below the lamp.
          character = std::abs(x - kLampColumn) <= 1   ? kDarkShade
                      : std::abs(x - kLampColumn) <= 4 ? kMediumShade
                                                       : kLightShade;
          colour = kBrown;
          lit_[Index(x, y)] = true;
        } else if (y > kGroundRow && std::abs(dx) <= kCanopyHalfWidth - 2) {
          // The umbrella mirrored in a puddle, in the panels' dark shades.
          colour = PanelAt(dx, kDomeWidth).colour & 7;
        } else if (y == kLastGroundRow && (x % 11 < 4)) {
          colour = kBlue;  // puddles holding the night sky
        }
        Cell(x, y, character, colour, kBlack);
      }
    }
  }

  void DrawUmbrella() {
    const int firstX = kShaftColumn - kCanopyHalfWidth;
    const int lastX = kShaftColumn + kCanopyHalfWidth;
    PaintHalves(
        firstX, lastX, kCanopyTopRow, kCanopyRimRow, [](int x, int half) { return CanopyAt(x, half).colour; },
        [](int x, int y) {
          // Full cells carry the shading: the far side in shadow, and a fold
          // along the right of every panel.
          const PanelPoint point = CanopyAt(x, 2 * (y - 1));
          if (point.across > 0.75) return kMediumShade;
          if (point.within > 0.72) return kDarkShade;
          return kFullBlock;
        });
    for (int x = firstX; x <= lastX; ++x) {
      for (int y = kCanopyTopRow; y <= kCanopyRimRow && canopyTop_[Index(x)] == 0; ++y) {
        if (CanopyAt(x, 2 * (y - 1)).colour != kNone || CanopyAt(x, 2 * (y - 1) + 1).colour != kNone) {
          canopyTop_[Index(x)] = y;
        }
      }
    }
    // The tip, the shaft and the hooked handle.
    Solid(kShaftColumn, kCanopyTopRow - 1, kVerticalLine, kLightGrey);
    canopyTop_[Index(kShaftColumn)] = kCanopyTopRow - 1;
    for (int y = kCanopyRimRow; y <= kCanopyRimRow + 4; ++y) {
      if (open_[Index(kShaftColumn, y)]) Solid(kShaftColumn, y, kVerticalLine, kLightGrey);
    }
    Solid(kShaftColumn, kCanopyRimRow + 5, kVerticalLine, kBrown);
    Solid(kShaftColumn, kCanopyRimRow + 6, kUpAndRight, kBrown);
    Solid(kShaftColumn + 1, kCanopyRimRow + 6, kHorizontalLine, kBrown);
    Solid(kShaftColumn + 2, kCanopyRimRow + 6, kUpAndLeft, kBrown);
  }

  // Someone in a coat holding the umbrella, keeping dry.
  void DrawFigure() {
    const int x = kShaftColumn - 3;
    Solid(x, kCanopyRimRow + 2, kFace, kYellow);
    Solid(x - 1, kCanopyRimRow + 3, kLowerHalf, kMagenta);
    Solid(x, kCanopyRimRow + 3, kFullBlock, kMagenta);
    Solid(x + 1, kCanopyRimRow + 3, kLowerHalf, kMagenta);
    Solid(x + 2, kCanopyRimRow + 3, kLowerHalf, kMagenta);  // the arm up to the shaft
    for (int y = kCanopyRimRow + 4; y <= kCanopyRimRow + 5; ++y) {
      for (int dx = -1; dx <= 1; ++dx) Solid(x + dx, y, kFullBlock, kMagenta);
    }
    for (int dx = -1; dx <= 1; ++dx) Solid(x + dx, kCanopyRimRow + 6, kUpperHalf, kMagenta);
    for (int y = kCanopyRimRow + 7; y < kGroundRow; ++y) {
      Solid(x - 1, y, kVerticalLine, kLightGrey);
      Solid(x + 1, y, kVerticalLine, kLightGrey);
    }
  }

  bool Blocked(int x, int y) const { return y >= kGroundRow || canopyTop_[Index(x)] == y; }

  Drop NewDrop() {
    return {1 + random_.Below(kScreenWidth), kRainTopRow + random_.Below(2), random_.Below(kDropKinds)};
  }

  // Moves a drop down; false when it met the umbrella or the street, where
  // it leaves a splash.
  bool Fall(Drop& drop) {
    for (int step = 0; step < kDropLooks[drop.kind].speed; ++step) {
      if (Blocked(drop.x, drop.y + 1)) {
        const bool onGround = drop.y + 1 >= kGroundRow;
        splashes_.push_back({drop.x, onGround ? kGroundRow : drop.y, onGround});
        return false;
      }
      ++drop.y;
    }
    return true;
  }

  void DrawDrop(const Drop& drop) {
    const DropLook& look = kDropLooks[drop.kind];
    if (look.tail && drop.y - 1 >= kRainTopRow) Overlay(drop.x, drop.y - 1, kVerticalLine, kBlue);
    Overlay(drop.x, drop.y, look.character, look.colour);
  }

  void DrawSplash(const Splash& splash) {
    const int x = splash.x;
    const int y = splash.y;
    if (splash.onGround) {
      switch (splash.age) {
        case 0:
          Overlay(x, y, 'o', kLightCyan);
          break;
        case 1:
          Overlay(x - 1, y - 1, '\\', kLightCyan);
          Overlay(x + 1, y - 1, '/', kLightCyan);
          Overlay(x, y, '.', kCyan);
          break;
        default:
          Overlay(x - 2, y - 1, '.', kCyan);
          Overlay(x + 2, y - 1, '.', kCyan);
          break;
      }
    } else if (splash.age == 0) {
      Overlay(x - 1, y, '\'', kLightCyan);
      Overlay(x + 1, y, '\'', kLightCyan);
    } else {
      Overlay(x, y - 1, '.', kCyan);
    }
  }

  console::Console& console_;
  ScreenBuffer scene_;
  std::array<bool, (kScreenWidth + 1) * (kScreenHeight + 1)> open_{};
  std::array<bool, (kScreenWidth + 1) * (kScreenHeight + 1)> lit_{};
  std::array<int, kScreenWidth + 1> canopyTop_{};  // first umbrella row of each column, 0 for none
  Random random_;
  std::array<Drop, kDropCount> drops_{};
  std::vector<Drop> drips_;
  std::vector<Splash> splashes_;
};

}  // namespace

void RunOmbrela(console::Console& console, int maxFrames) {
  const console::ShowingScreen showing(console, console::Screen::kOmbrela);
  bool keyPressed = false;
  {
    RainyNight night(console);
    for (int frame = 0; maxFrames < 0 || frame < maxFrames; ++frame) {
      night.DrawFrame(frame);
      console.Pause(kFrameMilliseconds);
      if (console.KeyPressed()) {
        keyPressed = true;
        break;
      }
      night.Advance();
    }
  }
  // The whole key goes, so that the program that started us does not get
  // half of it; a lone 0 without a scan code behind it is left at that.
  if (keyPressed && console.GetKey() == 0 && console.KeyPressed()) console.GetKey();
  console.SetWindow(1, 1, kScreenWidth, kScreenHeight);
  console.SetBackground(kBlack);
  console.SetTextColour(kLightGrey);
  console.ClearWindow();
}

}  // namespace ombrela
