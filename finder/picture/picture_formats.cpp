/*
 * Adds GIF, the finder's own decoder, to the loader's formats.
 */
#include "finder/picture/picture_formats.h"

#include "finder/gif/gif_image.h"

namespace lumsift {

void RegisterPictureFormats() { RegisterGifFormat(); }

}  // namespace lumsift
