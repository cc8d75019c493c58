#pragma once
// Pictures built into the program as resources under ":/finder/".
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/graphics.h"

namespace lumsift {

// The bytes of a built-in file ("bad_file.bmp", "product.bmp", "lumsift.png",
// "lumsift.ico"); empty when there is no such file.
std::vector<uint8_t> AssetBytes(const std::string& name);

// A built-in BMP as a bitmap; raises EInvalidGraphic when it is missing.
platform::TBitmap LoadAssetBitmap(const std::string& name);

}  // namespace lumsift
