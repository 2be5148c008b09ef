#include "menu/Shelf.h"

namespace menu {

void Shelf::LoadSettings() {
  state_.documentName = std::string(kDocumentNameLength, ' ');
  console_.ClearWindow();
  state_.quitFlag = false;
}

}  // namespace menu
