#pragma once

#include "menu/MenuState.h"

namespace menu {

// Today's date in the local time zone, as the main menu shows it; the same
// for every platform that has the C library's clock.
CalendarDate LocalToday();

}  // namespace menu
