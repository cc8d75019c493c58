#pragma once
// Decode size hints: a caller that will only show a picture reduced to a
// known size may say so, and graphics able to decode a reduced copy (JPEG)
// then decode just enough pixels. Width() and Height() keep reporting the
// picture's full size; only the pixels kept for drawing are fewer.
namespace platform {

// Implemented by graphics that can decode a reduced copy.
class TScaledDecode {
public:
    // Decode at least w x h pixels where the picture has that many; 0 x 0
    // (the default) decodes at full size. Takes effect at the next load.
    virtual void SetScaleTarget(int w, int h) = 0;

protected:
    ~TScaledDecode() = default;
};

struct TDecodeHint {
    int Width = 0, Height = 0;
    bool Active() const { return Width > 0 && Height > 0; }
};

// The hint TPicture::LoadFromFile passes to graphics that take one, per thread.
// 0 x 0 clears it.
void SetPictureDecodeHint(int w, int h);
TDecodeHint PictureDecodeHint();

// Sets the hint for the lifetime of the object and restores the previous one.
class TDecodeHintScope {
public:
    TDecodeHintScope(int w, int h) : saved_(PictureDecodeHint()) { SetPictureDecodeHint(w, h); }
    ~TDecodeHintScope() { SetPictureDecodeHint(saved_.Width, saved_.Height); }
    TDecodeHintScope(const TDecodeHintScope&) = delete;
    TDecodeHintScope& operator=(const TDecodeHintScope&) = delete;

private:
    TDecodeHint saved_;
};

}  // namespace platform
