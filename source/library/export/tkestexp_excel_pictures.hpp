// CLP2XLNUMPIC: the spreadsheet number format for a column's picture. Internal to the
// export module.
#pragma once

#include "kestrel/value.hpp"

namespace kestrel {

// The number format for `cPicture`, built from the calling thread's locale separators
// (read anew on every call): "0" for a nil picture; else "#" t "##" when the thousands
// separator t occurs in the picture, followed by "0" d "00" when the decimal separator d
// does (with "." and ",": 999,999.99 gives "#,##0.00", 9999.99 "0.00", 999,999 "#,##");
// nil when neither occurs (an empty separator never does). A picture that is neither nil
// nor a text raises the "BASE" error 1108 through the current error handler and gives nil.
Value CLP2XLNUMPIC(const Value& cPicture = {});

}  // namespace kestrel
