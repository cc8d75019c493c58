/*
 * Supplies an empty RegisterPictureFormats: calling it here adds no decoder.
 */
#include "finder/picture_formats.h"

namespace lumsift {

void RegisterPictureFormats() {}

}  // namespace lumsift
