#include "console/terminal/TerminalDevice.h"

#include <type_traits>

namespace console {
namespace {

// The device owns the terminal from Open to its end: a copy, or a moved-from
// husk, would restore the terminal and close its descriptor a second time.
static_assert(!std::is_copy_constructible_v<TerminalDevice>);
static_assert(!std::is_copy_assignable_v<TerminalDevice>);
static_assert(!std::is_move_constructible_v<TerminalDevice>);
static_assert(!std::is_move_assignable_v<TerminalDevice>);
// Final, so that its destructor's restore never meets a derived class's
// half-destroyed overrides.
static_assert(std::is_final_v<TerminalDevice>);

}  // namespace
}  // namespace console
