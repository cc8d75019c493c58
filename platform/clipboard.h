#pragma once
// The system clipboard through the toolkit, lent to the core's clipboard.
#include "platform/core/clipboard.h"

namespace platform {

class TQtClipboardStore : public TClipboardStore {
public:
    bool Available() const override;
    void Publish(TClipboardContent content) override;
    bool HasData(const std::string& mimeType) const override;
    bool HasPicture() const override;
    std::vector<uint8_t> Data(const std::string& mimeType) const override;
    TBitmap Picture() const override;
    void Clear() override;
};

}  // namespace platform
