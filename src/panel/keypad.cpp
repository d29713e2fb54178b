// The sixteen keys: pressed and released pictures, the click, and the key's
// command put into the link's one-place slot.
#include "link/framing.h"
#include "panel/main_window.h"

namespace vantiro {
// Control k's place and code, as the keys lie on the instrument:
//   7 8 9 MENU / 4 5 6 up / 1 2 3 down / 0 . left ENT
const std::array<KeySpec, 16> kKeys = {{
    {60, 400, '0'},
    {60, 344, '1'},
    {140, 344, '2'},
    {220, 344, '3'},
    {60, 288, '4'},
    {140, 288, '5'},
    {220, 288, '6'},
    {60, 232, '7'},
    {140, 232, '8'},
    {220, 232, '9'},
    {140, 400, ':'},  // decimal point
    {300, 344, '?'},  // down / minus
    {300, 400, '='},  // ENT
    {220, 400, ';'},  // left arrow
    {300, 232, '<'},  // MENU
    {300, 288, '>'},  // up / plus
}};

void MainWindow::KeyMouseDown(int k) {
    DrawKey(k, 2 * k);
    if (savedSettings.keySound == 1) MessageBeep();
    link.QueueCommand(KeyCommand(kKeys[k].code));
}

void MainWindow::KeyMouseUp(int k) {
    DrawKey(k, 2 * k + 1);
}

}  // namespace vantiro
