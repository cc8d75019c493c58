#pragma once
#include "platform/graphics.h"

namespace lumsift {

// The 254 x 280 "BAD FILE" picture shown when a file cannot be previewed.
platform::TBitmap MakeFallbackBitmap();

}  // namespace lumsift
