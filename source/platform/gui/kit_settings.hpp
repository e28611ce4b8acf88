// Process settings of the window kit that matter only on the kit's original platform.
//
// Both are accepted for the programs that call them and have no effect on Linux: there is
// no per-process limit of file handles to raise here, and no switch between one and
// several instances of the kit's program.
#pragma once

namespace kestrel::gui {

// Accepts the several-instances switch; does nothing.
void SETMULTIPLE(bool on);

// Accepts the wanted number of file handles; does nothing.
void SETHANDLECOUNT(int count);

}  // namespace kestrel::gui
