#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/ConsoleDevice.h"

namespace console {

// Turns the bytes a terminal sends into the keys of the PC keyboard: plain
// characters as their code page 437 code, function, cursor and Alt keys as
// their BIOS scan codes. It knows the xterm family (CSI and SS3, with
// modifier parameters), tmux and screen, the Linux console and rxvt/PuTTY,
// whatever the terminal claims to be. Unknown sequences are dropped whole.
class KeyDecoder {
 public:
  // Typed characters come in a character set of one byte a character
  // (Latin-1, say) instead of UTF-8: each byte from 0x80 on is the code page
  // 437 character given here, or nothing to drop.
  void UseSingleByteCharacterSet(const std::array<std::optional<std::uint8_t>, 128>& highBytes) {
    highBytes_ = highBytes;
  }

  // Decodes `bytes` after whatever was left pending; an unfinished sequence
  // at the end is kept until more bytes come or Flush is called.
  void Feed(std::string_view bytes, std::vector<InputEvent>& events);

  // True while the bytes so far could still be the start of a longer key;
  // the caller then waits a short time for the rest before calling Flush.
  bool HasPending() const { return !pending_.empty() || discarding_ != Discarding::kNone; }

  // No more bytes came in time: a lone Esc is the Esc key, ESC O and ESC [
  // are Alt+O and Alt+[, any other unfinished sequence is dropped.
  void Flush(std::vector<InputEvent>& events);

 private:
  enum class Step { kDone, kIncomplete };
  Step DecodeOne(std::string_view bytes, std::size_t& used, std::vector<InputEvent>& events);
  Step DecodeEscape(std::string_view bytes, std::size_t& used, std::vector<InputEvent>& events);
  Step DecodeUtf8(std::string_view bytes, std::size_t& used, std::vector<InputEvent>& events);

  // Inside an overlong sequence, dropping it to its end by the same rules
  // that would have read it whole: where in the sequence we are.
  enum class Discarding { kNone, kParameters, kIntermediates, kDigits };
  bool DiscardByte(char c);

  std::string pending_;
  std::optional<std::array<std::optional<std::uint8_t>, 128>> highBytes_;  // unset: UTF-8
  Discarding discarding_ = Discarding::kNone;
};

}  // namespace console
