/*
 * Converts the C library's local time to a CalendarDate: tm_year counts from 1900 and tm_mon from
 * 0, so 90 and 0 become 1990 and 1.
 */
#include "menu/LocalDate.h"

#include <cstdint>
#include <ctime>

namespace menu {

CalendarDate LocalToday() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return CalendarDate{static_cast<std::uint16_t>(local.tm_year + 1900), static_cast<std::uint16_t>(local.tm_mon + 1),
                      static_cast<std::uint16_t>(local.tm_mday), static_cast<std::uint16_t>(local.tm_wday)};
}

}  // namespace menu
