/*
 * Keeps one picture size hint per thread, storing 0 x 0 unless both sides are positive.
 */
#include "platform/core/decode_hint.h"

namespace platform {

namespace {
thread_local TDecodeHint currentHint;
}

void SetPictureDecodeHint(int w, int h) {
    currentHint = (w > 0 && h > 0) ? TDecodeHint{w, h} : TDecodeHint{};
}

TDecodeHint PictureDecodeHint() { return currentHint; }

}  // namespace platform
