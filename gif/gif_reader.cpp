// Reading a GIF stream into the item tree: the lenient block parser and the pixel decoder.
#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "gif/extensions.h"
#include "gif/gif_exception.h"
#include "gif/gif_format.h"
#include "gif/gif_image.h"
#include "gif/gif_items.h"
#include "platform/core/scope_exit.h"

namespace tabulon {

using namespace gifformat;
using platform::TSeekOrigin;
using platform::TStream;

// ---- read helpers ----

void ReadCheck(TStream& stream, void* buffer, int64_t count) {
    if (count > 0 && stream.Read(buffer, count) != count) throw GIFException(gifmsg::PrematureEnd);
}

uint8_t ReadByteCheck(TStream& stream) {
    uint8_t b;
    ReadCheck(stream, &b, 1);
    return b;
}

bool ReadByteOrEnd(TStream& stream, uint8_t& value) { return stream.Read(&value, 1) == 1; }

std::vector<std::string> ReadTextBlocks(TStream& stream) {
    std::vector<std::string> lines;
    uint8_t n;
    while (ReadByteOrEnd(stream, n) && n != 0) {
        std::string line(n, '\0');
        ReadCheck(stream, line.data(), n);
        lines.push_back(std::move(line));
    }
    return lines;
}

int ReadFixedBlock(TStream& stream, uint8_t* dest, int n) {
    uint8_t size;
    if (!ReadByteOrEnd(stream, size)) return -1;
    const int k = std::min<int>(size, n);
    if (stream.Read(dest, k) < k || stream.Size() - stream.Position() < size - k) {
        stream.SetPosition(stream.Size());
        return -1;
    }
    stream.Seek(size - k, TSeekOrigin::soCurrent);
    return size;
}

bool SkipSubBlocks(TStream& stream) {
    uint8_t n;
    for (;;) {
        if (!ReadByteOrEnd(stream, n)) return false;
        if (n == 0) return true;
        if (stream.Size() - stream.Position() < n) {
            stream.SetPosition(stream.Size());
            return false;
        }
        stream.Seek(n, TSeekOrigin::soCurrent);
    }
}

namespace {
void StepBack(TStream& stream) { stream.Seek(-1, TSeekOrigin::soCurrent); }

// Reads the next byte that is not 0x00; false at the end of the stream.
bool ReadSkippingZeros(TStream& stream, uint8_t& b) {
    do {
        if (!ReadByteOrEnd(stream, b)) return false;
    } while (b == 0);
    return true;
}
}  // namespace

// ---- image ----

void TGIFImage::LoadFromStream(TStream& stream) {
    using platform::TProgressStage;
    NotifyProgress(nullptr, TProgressStage::psStarting, 0, gifmsg::Loading);
    try {
        Clear();
        LoadedPixels = 0;
        const int64_t start = stream.Position();
        try {
            Header->LoadFromStream(stream);
            Frames->LoadFromStream(stream, this);
            TGIFTrailer trailer(this);
            trailer.LoadFromStream(stream);
        } catch (...) {
            stream.SetPosition(start);
            throw;
        }
    } catch (...) {
        NotifyProgress(nullptr, TProgressStage::psEnding, 0, gifmsg::Loading);
        throw;
    }
    NotifyProgress(nullptr, TProgressStage::psEnding, 100, gifmsg::Loading);
}

// ---- header ----

void TGIFHeader::LoadFromStream(TStream& stream) {
    const int64_t start = stream.Position();
    auto isGif = [](const uint8_t* s) {
        return (s[0] & 0xDF) == 'G' && (s[1] & 0xDF) == 'I' && (s[2] & 0xDF) == 'F';
    };
    uint8_t sig[SignatureSize];
    ReadCheck(stream, sig, SignatureSize);
    if (!isGif(sig)) {
        stream.SetPosition(start);
        stream.Seek(4, TSeekOrigin::soCurrent);
        ReadCheck(stream, sig, SignatureSize);
        if (!isGif(sig)) throw GIFException(gifmsg::InvalidSignature);
    }
    uint8_t d[7];
    ReadCheck(stream, d, 7);
    LogicalWidth = static_cast<uint16_t>(d[0] | d[1] << 8);
    LogicalHeight = static_cast<uint16_t>(d[2] | d[3] << 8);
    ScreenFlags = d[4];
    BackgroundIndex = d[5];
    AspectRatio = d[6];
    if (ScreenFlags & ScreenGlobalTable)
        ColorMap.LoadFromStream(stream, TableEntries(ScreenFlags));
    else
        ColorMap.Clear();
}

// ---- frame list ----

void TGIFImageList::LoadFromStream(TStream& stream, TGIFObject* parent) {
    auto* image = static_cast<TGIFImage*>(parent);
    uint8_t b;
    if (!ReadSkippingZeros(stream, b)) return;
    while (b != Trailer) {
        StepBack(stream);
        if (b != ExtensionIntroducer && b != ImageSeparator) {
            Warn(1, gifmsg::UnknownBlockType);
            return;
        }
        std::unique_ptr<TGIFItem> frame = TGIFSubImage::Class.Create(image);
        frame->LoadFromStream(stream);
        Add(std::move(frame));
        if (image != nullptr)
            image->NotifyProgress(this, platform::TProgressStage::psRunning,
                                  ProgressPercent(stream.Position(), stream.Size()), gifmsg::Loading);
        if (!ReadSkippingZeros(stream, b)) return;
    }
    StepBack(stream);
}

// ---- trailer ----

void TGIFTrailer::LoadFromStream(TStream& stream) {
    uint8_t b;
    if (ReadByteOrEnd(stream, b) && b != Trailer) Warn(1, gifmsg::InvalidTrailer);
}

// ---- extensions ----

void TGIFExtensionList::LoadFromStream(TStream& stream, TGIFObject* parent) {
    auto* frame = static_cast<TGIFSubImage*>(parent);
    uint8_t b;
    if (!ReadByteOrEnd(stream, b)) return;
    while (b != ImageSeparator && b != Trailer) {
        if (b != ExtensionIntroducer) {
            Warn(1, gifmsg::InvalidExtensionIntroducer);
            break;
        }
        const int64_t here = stream.Position();
        uint8_t label;
        const TGIFExtensionClass* cls = nullptr;
        if (ReadByteOrEnd(stream, label)) {
            cls = ExtensionList().Find(label);
            while (cls != nullptr) {
                const TGIFExtensionClass* next = cls->ResolveClass(cls, stream);
                if (next == cls) break;
                cls = next;
            }
        }
        stream.SetPosition(here);
        if (cls == nullptr) throw GIFException(gifmsg::UnknownExtension);
        StepBack(stream);
        std::unique_ptr<TGIFExtension> extension = cls->Create(frame);
        extension->LoadFromStream(stream);
        Add(std::move(extension));
        if (!ReadByteOrEnd(stream, b)) return;
    }
    StepBack(stream);
}

// ---- frame ----

void TGIFSubImage::LoadFromStream(TStream& stream) {
    Clear();
    Extensions.LoadFromStream(stream, this);
    uint8_t b;
    if (!ReadByteOrEnd(stream, b)) return;
    StepBack(stream);
    if (b == Trailer || b == 0) return;
    uint8_t d[10];
    ReadCheck(stream, d, 10);
    Separator = d[0];
    left_ = static_cast<uint16_t>(d[1] | d[2] << 8);
    top_ = static_cast<uint16_t>(d[3] | d[4] << 8);
    width_ = static_cast<uint16_t>(d[5] | d[6] << 8);
    height_ = static_cast<uint16_t>(d[7] | d[8] << 8);
    DescriptorFlags = d[9];
    if (width_ == 0 || height_ == 0) {
        if (Image != nullptr) {
            height_ = Image->Header->LogicalHeight;
            width_ = Image->Header->LogicalWidth;
        }
        Warn(1, gifmsg::ExceedsScreen);
    }
    if (DescriptorFlags & DescriptorLocalTable) ColorMap.LoadFromStream(stream, TableEntries(DescriptorFlags));
    Decode(stream);
}

void TGIFSubImage::AllocatePixels(uint8_t fill) {
    const int64_t n = int64_t(width_) * height_;
    int64_t* loaded = Image != nullptr ? &Image->LoadedPixels : nullptr;
    if (loaded != nullptr && *loaded + n > MaxLoadPixels) throw GIFException(gifmsg::FrameTooLarge);
    try {
        Pixels.assign(static_cast<size_t>(n), fill);
    } catch (const std::bad_alloc&) {
        throw GIFException(gifmsg::FrameTooLarge);
    }
    if (loaded != nullptr) *loaded += n;
}

// ---- pixel decoder ----

namespace {

class TGIFDecoder {
public:
    // The pixels are written to `pixels` in coding order.
    TGIFDecoder(TStream& stream, TGIFSubImage& frame, uint8_t* pixels) : stream_(stream), frame_(frame), base_(pixels) {}

    void Start(int minCodeSize) {
        SetCodeSize = minCodeSize;
        CodeSize = SetCodeSize + 1;
        ClearCode = 1 << SetCodeSize;
        EndCode = ClearCode + 1;
        CodeLimit = 2 * ClearCode;
        NextFree = ClearCode + 2;
        CurrentBit = 0;
        LastBit = 0;
        LastByte = 2;
        DataEnded = false;
        ZeroBlockSeen = false;
        ClearPending = true;
        sp_ = 0;
        std::memset(buffer_, 0, sizeof buffer_);
    }

    // Fills count pixels; false when a negative value ended the data first.
    bool ReadPixels(uint8_t* out, int64_t count) {
        while (count > 0) {
            if (sp_ > 0) {
                const int64_t n = std::min<int64_t>(sp_, count);
                for (int64_t i = 0; i < n; ++i) out[i] = static_cast<uint8_t>(stack_[--sp_]);
                out += n;
                count -= n;
                continue;
            }
            const int64_t at = out - base_;
            const int code = GetCode();
            int n = exact_ ? CopyString(code, out, count) : 0;
            if (n == 0) {
                const int v = DecodeCode(code);
                if (v < 0) return false;
                *out = static_cast<uint8_t>(v);
                n = 1;
            }
            previousStart_ = at;
            out += n;
            count -= n;
        }
        return true;
    }

    int ReadPixel() {
        if (sp_ > 0) return stack_[--sp_];
        return DecodeCode(GetCode());
    }

    // Moves past the frame's remaining sub-blocks, up to and including the terminator.
    void SkipRest() {
        if (!ended_ && !ZeroBlockSeen) tabulon::SkipSubBlocks(stream_);
        ZeroBlockSeen = true;
    }

private:
    static constexpr int kMaxChain = 4096;

    void Push(int v) { stack_[sp_++] = static_cast<uint16_t>(v); }

    // Copies the string of a data code from where it was written before, when the table is
    // exact and the string fits in count; answers its length, or 0 (nothing done) for control
    // codes, codes beyond the table and strings that do not fit.
    int CopyString(int code, uint8_t* out, int64_t count) {
        if (code < 0 || code == ClearCode || code == EndCode || code > NextFree) return 0;
        if (code < ClearCode) {
            *out = static_cast<uint8_t>(code);
        } else if (code < NextFree) {
            if (Length[code] > count) return 0;
            std::memcpy(out, base_ + Offset[code], Length[code]);
        } else {
            // The code about to be added: the previous string and its own first value.
            const int previous = Length[OldCode];
            if (previous + 1 > count) return 0;
            std::memcpy(out, base_ + previousStart_, static_cast<size_t>(previous));
            out[previous] = out[0];
        }
        FirstCode = out[0];
        AddEntry();
        OldCode = code;
        return Length[code];
    }

    // Adds the previous string extended by FirstCode, widening the codes when the table needs it.
    void AddEntry() {
        if (NextFree > 4095) return;
        Prefix[NextFree] = static_cast<uint16_t>(OldCode);
        Suffix[NextFree] = static_cast<uint16_t>(FirstCode);
        Length[NextFree] = exact_ ? static_cast<uint16_t>(Length[OldCode] + 1) : 0;
        Offset[NextFree] = static_cast<uint32_t>(previousStart_);
        ++NextFree;
        if (NextFree >= CodeLimit && CodeLimit <= 4095) {
            CodeLimit *= 2;
            ++CodeSize;
        }
    }

    int DecodeCode(int code) {
        if (code < 0) return code;
        if (code == ClearCode) {
            for (int i = 0; i < ClearCode; ++i) {
                Prefix[i] = 0;
                Suffix[i] = static_cast<uint16_t>(i);
                Length[i] = 1;
            }
            std::memset(Prefix + ClearCode, 0, sizeof(uint16_t) * static_cast<size_t>(4096 - ClearCode));
            std::memset(Suffix + ClearCode, 0, sizeof(uint16_t) * static_cast<size_t>(4096 - ClearCode));
            CodeSize = SetCodeSize + 1;
            CodeLimit = 2 * ClearCode;
            NextFree = ClearCode + 2;
            sp_ = 0;
            do {
                code = GetCode();
            } while (code == ClearCode);
            // The first code adds no entry, yet it counts for the width: with a minimum code size
            // of 0 or 1 the table is already at the limit, and the next code is one bit wider.
            if (NextFree >= CodeLimit) {
                CodeLimit *= 2;
                ++CodeSize;
            }
            FirstCode = code;
            OldCode = code;
            // Until the next clear, every entry then extends a value or an earlier entry.
            exact_ = code >= 0 && code < ClearCode;
            return code;
        }
        if (code == EndCode) {
            if (!ZeroBlockSeen) tabulon::SkipSubBlocks(stream_);
            ZeroBlockSeen = true;
            ended_ = true;
            return -2;
        }
        const int inCode = code;
        if (code >= NextFree) {
            if (OldCode < 0) return OldCode;
            // A code beyond the next one makes entries that refer to ones not yet made.
            if (code > NextFree) exact_ = false;
            Push(FirstCode);
            code = OldCode;
        }
        // A valid chain is shorter than the table; a longer one can only be a cycle.
        int chain = 0;
        while (code >= ClearCode) {
            Push(Suffix[code]);
            if (Prefix[code] == code || ++chain > kMaxChain) throw GIFException(gifmsg::CircularEntry);
            code = Prefix[code];
        }
        FirstCode = Suffix[code];
        Push(FirstCode);
        AddEntry();
        OldCode = inCode;
        return stack_[--sp_];
    }

    int GetCode() {
        if (ClearPending) {
            ClearPending = false;
            return ClearCode;
        }
        // Once the end code has been handled the data is over: nothing more is read. A code
        // wanted after an end code that ended on the last bit of the data finds no bit left.
        if (ended_) {
            if (CurrentBit >= LastBit) UnderRun();
            return -2;
        }
        while (CurrentBit + CodeSize > LastBit) {
            if (DataEnded) {
                // No bit left, or the data ends inside a code.
                UnderRun();
                return -1;
            }
            // Keep the last two bytes (they hold the bits not read yet), then append a sub-block.
            buffer_[0] = buffer_[LastByte - 2];
            buffer_[1] = buffer_[LastByte - 1];
            uint8_t length;
            if (!ReadByteOrEnd(stream_, length)) {
                // The stream ends without the terminator.
                DataEnded = true;
                continue;
            }
            int n = 0;
            if (length == 0) {
                ZeroBlockSeen = true;
                DataEnded = true;
            } else {
                n = static_cast<int>(stream_.Read(buffer_ + 2, length));
                if (n < length) frame_.Warn(1, gifmsg::PrematureEnd);
            }
            LastByte = 2 + n;
            CurrentBit = CurrentBit - LastBit + 16;
            LastBit = LastByte * 8;
        }
        const int byte = CurrentBit >> 3;
        const uint32_t raw = uint32_t(buffer_[byte]) | uint32_t(buffer_[byte + 1]) << 8 | uint32_t(buffer_[byte + 2]) << 16;
        const int code = static_cast<int>((raw >> (CurrentBit & 7)) & ((1u << CodeSize) - 1));
        CurrentBit += CodeSize;
        return code;
    }

    // Warns once per frame.
    void UnderRun() {
        if (underRun_) return;
        underRun_ = true;
        frame_.Warn(1, gifmsg::BitBufferUnderrun);
    }

    TStream& stream_;
    TGIFSubImage& frame_;

    int SetCodeSize = 0, CodeSize = 0, ClearCode = 0, EndCode = 0, NextFree = 0, CodeLimit = 0;
    uint16_t Prefix[4096];
    uint16_t Suffix[4096];
    // While the table is exact (every entry since the last clear extends a value or an earlier
    // entry), an entry's string length and, in a whole frame, where its pixels were written.
    bool exact_ = false;
    uint16_t Length[4096];
    uint32_t Offset[4096];
    uint8_t* const base_;        // the pixels in coding order: strings are copies of earlier ones
    int64_t previousStart_ = 0;  // where the last code's string was written
    int FirstCode = 0, OldCode = 0;
    uint16_t stack_[4096 + kMaxChain + 8];
    int sp_ = 0;

    uint8_t buffer_[2 + 255 + 3];
    int CurrentBit = 0, LastBit = 0, LastByte = 2;
    bool DataEnded = false, ZeroBlockSeen = false, ClearPending = true;
    bool ended_ = false;
    bool underRun_ = false;
};

}  // namespace

void TGIFSubImage::Decode(TStream& stream) {
    uint8_t fill = 0;
    if (Transparent && GraphicControl != nullptr)
        fill = GraphicControl->TransparentIndex;
    AllocatePixels(fill);
    uint8_t minCodeSize;
    if (!ReadByteOrEnd(stream, minCodeSize)) return;
    // Codes are at most 12 bits wide, so a larger minimum code size cannot be valid.
    if (minCodeSize > 11) throw GIFException(gifmsg::InvalidData);
    const int64_t w = width_;
    const int h = height_;
    // Interlaced rows are decoded in coding order (strings are then copies of earlier pixels) and
    // moved to their places afterwards, also when the data fails part way.
    std::vector<uint8_t> coded;
    if (Interlaced()) coded.assign(Pixels.size(), fill);
    auto place = platform::OnScopeExit([&] {
        if (!Interlaced()) return;
        int row = 0, pass = 0, step = 8;
        for (int i = 0; i < h; ++i) {
            std::memcpy(Pixels.data() + row * w, coded.data() + i * w, size_t(w));
            row += step;
            while (row >= h) {
                if (pass > 0) step /= 2;
                ++pass;
                row = step / 2;
            }
        }
    });
    auto decoder = std::make_unique<TGIFDecoder>(stream, *this, Interlaced() ? coded.data() : Pixels.data());
    decoder->Start(minCodeSize);
    auto finish = platform::OnScopeExit([&decoder] {
        try {
            decoder->ReadPixel();
            decoder->SkipRest();
        } catch (...) {
        }
    });
    decoder->ReadPixels(Interlaced() ? coded.data() : Pixels.data(), w * h);
}

}  // namespace tabulon
