#pragma once
// LZW coder with a hashed string table (gif/lzw_hash_table.h).
#include "gif/gif_encoder.h"

namespace tabulon {

class TLZWEncoder : public TGIFEncoder {
protected:
    void Compress() override;
};

}  // namespace tabulon
