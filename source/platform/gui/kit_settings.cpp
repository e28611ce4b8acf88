/*
 * Gives both settings calls empty bodies; their arguments are ignored.
 */
#include "kit_settings.hpp"

namespace kestrel::gui {

void SETMULTIPLE(bool) {}

void SETHANDLECOUNT(int) {}

}  // namespace kestrel::gui
