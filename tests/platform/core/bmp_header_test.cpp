#include <gtest/gtest.h>

#include "platform/core/exceptions.h"
#include "platform/core/graphics.h"
#include "platform/core/streams.h"

using namespace platform;

namespace {
void Put(std::vector<uint8_t>& v, uint32_t x, int bytes) {
    for (int i = 0; i < bytes; ++i) v.push_back(uint8_t(x >> (8 * i)));
}

// A 2 x 2, 16-bit bit-field BMP with the given info header size, cut to total bytes.
std::vector<uint8_t> BitfieldBmp(uint32_t headerSize, size_t total) {
    std::vector<uint8_t> v = {'B', 'M'};
    Put(v, uint32_t(total), 4);
    Put(v, 0, 4);
    Put(v, uint32_t(total - 2), 4);
    Put(v, headerSize, 4);
    Put(v, 2, 4);
    Put(v, 2, 4);
    Put(v, 1, 2);
    Put(v, 16, 2);
    Put(v, 3, 4);
    v.resize(total, 0);
    return v;
}
}  // namespace

TEST(BmpHeader, BitfieldMasksPastTheEndAreRefused) {
    // The masks occupy bytes 54 to 65 whatever the header size; files that end
    // before them must not be read past their end.
    for (uint32_t headerSize : {40u, 41u, 44u, 48u, 51u}) {
        for (size_t total : {size_t(14 + headerSize), size_t(60), size_t(65)}) {
            if (total < 14 + headerSize) continue;
            SCOPED_TRACE(testing::Message() << "header " << headerSize << ", " << total << " bytes");
            TMemoryStream m(BitfieldBmp(headerSize, total));
            TBitmap b;
            EXPECT_THROW(b.LoadFromStream(m), EInvalidGraphic);
        }
    }
}
