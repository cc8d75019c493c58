#pragma once
// Colour tables cut down to what the frames show: one global table holding every colour when
// they fit, otherwise each table shrunk to its used colours and local tables folded into the
// global one where it holds their colours. Every transparent frame gets an index it does not
// show. The displayed animation stays the same.

namespace tabulon {

class TGIFImage;

void PackColorTables(TGIFImage& image);

}  // namespace tabulon
