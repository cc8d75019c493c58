#pragma once

namespace lumsift {

// Registers the finder's picture decoders with the picture loader.
void RegisterPictureFormats();

}  // namespace lumsift
