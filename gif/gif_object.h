#pragma once
// Common base of the GIF model's objects, so that warnings can name their sender.

namespace tabulon {

class TGIFImage;

class TGIFObject {
public:
    virtual ~TGIFObject() = default;
    TGIFObject() = default;
    TGIFObject(const TGIFObject&) = delete;
    TGIFObject& operator=(const TGIFObject&) = delete;
};

}  // namespace tabulon
