#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/ConsoleDevice.h"
#include "console/terminal/TerminalAnswer.h"

namespace console {

// Turns the bytes a terminal sends into the keys of the PC keyboard: plain
// characters as their code page 437 code, function, cursor and Alt keys as
// their BIOS scan codes. It knows the xterm family (CSI and SS3, with
// modifier parameters), tmux and screen, the Linux console and rxvt/PuTTY,
// whatever the terminal claims to be. Unknown sequences are dropped whole.
// The terminal's answers to our questions (cursor reports, device
// attributes, mode reports, its name) are told from keys and kept apart:
// none of them ever reads as a key.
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

  // True while the bytes so far can only be the start of an answer, which
  // a terminal may take longer to finish than a key.
  bool PendingIsAnswer() const;

  // No more bytes came in time: a lone Esc is the Esc key, ESC O, ESC [
  // and ESC P are Alt+O, Alt+[ and Alt+P, any other unfinished sequence
  // is dropped.
  void Flush(std::vector<InputEvent>& events);

  // Moves the answers decoded so far, oldest first, to the end of `into`.
  void TakeAnswers(std::vector<TerminalAnswer>& into);

 private:
  enum class Step { kDone, kIncomplete };
  Step DecodeOne(std::string_view bytes, std::size_t& used, std::vector<InputEvent>& events);
  Step DecodeEscape(std::string_view bytes, std::size_t& used, std::vector<InputEvent>& events);
  Step DecodeUtf8(std::string_view bytes, std::size_t& used, std::vector<InputEvent>& events);
  // ESC P: a string the terminal sends as an answer, or Alt+P.
  Step DecodeDeviceString(std::string_view bytes, std::size_t& used, std::vector<InputEvent>& events);
  void KeepAnswer(TerminalAnswer answer);

  // Inside an overlong sequence, dropping it to its end by the same rules
  // that would have read it whole: where in the sequence we are. A string
  // ends at ST, ESC and a backslash.
  enum class Discarding { kNone, kParameters, kIntermediates, kDigits, kString, kStringEscape };
  bool DiscardByte(char c);

  std::string pending_;
  std::vector<TerminalAnswer> answers_;
  std::optional<std::array<std::optional<std::uint8_t>, 128>> highBytes_;  // unset: UTF-8
  Discarding discarding_ = Discarding::kNone;
};

}  // namespace console
