// The key decoder on arbitrary terminal input, cut into reads where the input
// says, so that sequences split across reads get explored.
//
// Layout of an input: the first byte says how the rest is cut. 0 feeds the
// rest in one read; otherwise reads are 1 to n bytes long (n is the low six
// bits plus one), each read's length taken from the byte it starts with, and
// with bit 6 set an empty read comes between them.
//
// What must hold: every event is one of the three kinds, with a code the
// console can queue (0 would read as the prefix of an extended key); no read
// yields more keys than bytes came in; after Flush nothing is pending and the
// decoder reads the next byte as new. Start-up checks that 1 MB of random
// bytes in one read returns and that pending state stays bounded however
// long a sequence runs.
//
// It also checks that the keys do not depend on where the reads were cut;
// KEY_DECODER_FUZZER_SPLITS=0 in the environment turns that check off.

#include <sanitizer/allocator_interface.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "console/terminal/KeyDecoder.h"

namespace {

using console::InputEvent;
using console::KeyDecoder;

bool checkSplits = false;

void Check(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "key decoder: %s\n", what);
  std::abort();
}

void CheckEvents(const std::vector<InputEvent>& events, std::size_t bytesFed) {
  Check(events.size() <= bytesFed, "more keys than bytes");
  for (const InputEvent& event : events) {
    switch (event.kind) {
      case InputEvent::Kind::kCharacter:
        Check(event.code != 0, "character 0, which the console would read as an extended key");
        break;
      case InputEvent::Kind::kExtended:
        Check(event.code != 0, "an extended key with scan code 0");
        break;
      case InputEvent::Kind::kBreak:
        Check(event.code == 0, "a break with a code");
        break;
      default:
        Check(false, "an event of no known kind");
    }
  }
}

// Flush must leave the decoder as new: the next byte is a key of its own.
void CheckFlushed(KeyDecoder& decoder) {
  Check(!decoder.HasPending(), "bytes still pending after Flush");
  std::vector<InputEvent> events;
  decoder.Feed("a", events);
  Check(events.size() == 1 && events.front() == InputEvent::Character('a') && !decoder.HasPending(),
        "the byte after Flush is not read as new");
}

std::vector<InputEvent> DecodeInOneRead(std::string_view stream) {
  KeyDecoder decoder;
  std::vector<InputEvent> events;
  decoder.Feed(stream, events);
  decoder.Flush(events);
  return events;
}

std::uint64_t Next(std::uint64_t& state) {
  state ^= state << 13;
  state ^= state >> 7;
  state ^= state << 17;
  return state;
}

// Heap held by the decoder beyond what was allocated before: with reads of a
// few bytes it must stay small, whatever the bytes are.
void CheckPendingStaysBounded(std::string_view stream) {
  const std::size_t before = __sanitizer_get_current_allocated_bytes();
  KeyDecoder decoder;
  std::vector<InputEvent> events;
  std::size_t keys = 0;
  for (std::size_t position = 0; position < stream.size(); position += 7) {
    events.clear();
    decoder.Feed(stream.substr(position, 7), events);
    keys += events.size();
    CheckEvents(events, events.size());
    Check(keys <= std::min(position + 7, stream.size()), "more keys than bytes");
    Check(__sanitizer_get_current_allocated_bytes() < before + events.capacity() * sizeof(InputEvent) + 4096,
          "pending state grows with the input");
  }
  decoder.Flush(events);
  CheckFlushed(decoder);
}

constexpr std::size_t kMegabyte = 1 << 20;

void CheckLargeInput() {
  std::string random(kMegabyte, '\0');
  std::uint64_t state = 0x9E3779B97F4A7C15u;
  for (char& c : random) c = static_cast<char>(Next(state));

  KeyDecoder decoder;
  std::vector<InputEvent> events;
  decoder.Feed(random, events);
  CheckEvents(events, random.size());
  decoder.Flush(events);
  CheckFlushed(decoder);

  CheckPendingStaysBounded(random);
  // Sequences that never end: parameters, intermediates, a UTF-8 tail.
  CheckPendingStaysBounded("\x1b[" + std::string(kMegabyte, '1'));
  CheckPendingStaysBounded("\x1b[" + std::string(kMegabyte, ' '));
  CheckPendingStaysBounded("\x1bO" + std::string(kMegabyte, '5'));
  CheckPendingStaysBounded(std::string(kMegabyte, '\x80'));
  CheckPendingStaysBounded(std::string(kMegabyte, '\x1b'));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const char* splits = std::getenv("KEY_DECODER_FUZZER_SPLITS");
  checkSplits = splits == nullptr || std::string_view(splits) != "0";
  CheckLargeInput();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t cut = data[0];
  const std::string_view stream(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::size_t longestRead = (cut & 0x3F) + 1u;

  KeyDecoder decoder;
  std::vector<InputEvent> events;
  std::size_t position = 0;
  while (position < stream.size()) {
    std::size_t length = stream.size() - position;
    if (cut != 0) {
      length = std::min(length, 1 + static_cast<std::uint8_t>(stream[position]) % longestRead);
    }
    decoder.Feed(stream.substr(position, length), events);
    position += length;
    CheckEvents(events, position);
    if ((cut & 0x40) != 0) {
      decoder.Feed({}, events);
      CheckEvents(events, position);
    }
  }
  decoder.Flush(events);
  CheckEvents(events, stream.size());
  CheckFlushed(decoder);

  if (checkSplits && cut != 0) Check(events == DecodeInOneRead(stream), "the keys depend on where the reads were cut");
  return 0;
}
