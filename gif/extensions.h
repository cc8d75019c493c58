#pragma once
// Extension blocks of a frame and the lookup tables the reader resolves them with.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "gif/gif_format.h"
#include "gif/gif_items.h"

namespace tabulon {

class TGIFExtension;

// A class reference for extensions: label, virtual creation, and the class-level
// resolution the reader asks with the stream at the label byte.
struct TGIFExtensionClass {
    const char* Name;
    uint8_t Label;
    std::unique_ptr<TGIFExtension> (*Create)(TGIFSubImage* frame);
    const TGIFExtensionClass* (*ResolveClass)(const TGIFExtensionClass* self, platform::TStream& stream);
};

// The base answer of ResolveClass: the class itself.
const TGIFExtensionClass* ResolveSelf(const TGIFExtensionClass* self, platform::TStream& stream);

class TGIFExtension : public TGIFItem {
public:
    explicit TGIFExtension(TGIFSubImage* frame);
    ~TGIFExtension() override;

    TGIFSubImage* Frame;

    virtual const TGIFExtensionClass& ClassType() const = 0;
    uint8_t Label() const { return ClassType().Label; }
    int RequiredVersion() const override { return gv89a; }
    // Whether the block carries any data; one without is left out of written files, as some
    // readers refuse it.
    virtual bool HasData() const { return true; }
    // Writes the introducer and the label, then the body (nothing for a block without data).
    void SaveToStream(platform::TStream& stream) override;
    // Reads and checks the introducer and the label, then the body.
    void LoadFromStream(platform::TStream& stream) override;

protected:
    virtual void SaveBody(platform::TStream& stream) = 0;
    virtual void LoadBody(platform::TStream& stream) = 0;
};

class TGIFGraphicControlExtension : public TGIFExtension {
public:
    explicit TGIFGraphicControlExtension(TGIFSubImage* frame);
    ~TGIFGraphicControlExtension() override;
    static const TGIFExtensionClass Class;
    const TGIFExtensionClass& ClassType() const override { return Class; }

    uint8_t BlockSize = gifformat::GraphicControlBlockSize;
    uint8_t GCFlags = 0;
    uint16_t DelayValue = 0;
    uint8_t TransparentIndex = 0;
    uint8_t Terminator = 0;

    TGIFDisposal Disposal() const {
        return static_cast<TGIFDisposal>((GCFlags & gifformat::DisposalMask) >> gifformat::DisposalShift);
    }
    // Only the three bits of the field are stored.
    void SetDisposal(TGIFDisposal value) {
        GCFlags = uint8_t((GCFlags & ~gifformat::DisposalMask) |
                          ((static_cast<int>(value) << gifformat::DisposalShift) & gifformat::DisposalMask));
    }
    bool UserInput() const { return (GCFlags & gifformat::UserInputFlag) != 0; }
    bool Transparent() const { return (GCFlags & gifformat::TransparentFlag) != 0; }
    void SetTransparent(bool value);
    int Delay() const { return DelayValue; }
    void SetDelay(int value) { DelayValue = static_cast<uint16_t>(value); }
    int TransparentColorIndex() const { return TransparentIndex; }
    // An index outside a non-empty effective colour table warns "Invalid color index" and stores 0.
    void SetTransparentColorIndex(int value);

protected:
    void SaveBody(platform::TStream& stream) override;
    void LoadBody(platform::TStream& stream) override;
};

class TGIFTextExtension : public TGIFExtension {
public:
    using TGIFExtension::TGIFExtension;
    static const TGIFExtensionClass Class;
    const TGIFExtensionClass& ClassType() const override { return Class; }

    uint8_t BlockSize = gifformat::PlainTextBlockSize;
    uint16_t GridLeft = 0, GridTop = 0, GridWidth = 0, GridHeight = 0;
    uint8_t CellWidth = 0, CellHeight = 0;
    uint8_t ForegroundIndex = 0, BackgroundIndex = 0;
    std::vector<std::string> Lines;

protected:
    void SaveBody(platform::TStream& stream) override;
    void LoadBody(platform::TStream& stream) override;
};

class TGIFCommentExtension : public TGIFExtension {
public:
    using TGIFExtension::TGIFExtension;
    static const TGIFExtensionClass Class;
    const TGIFExtensionClass& ClassType() const override { return Class; }

    std::vector<std::string> Lines;
    bool HasData() const override;

protected:
    void SaveBody(platform::TStream& stream) override;
    void LoadBody(platform::TStream& stream) override;
};

class TGIFApplicationExtension : public TGIFExtension {
public:
    using TGIFExtension::TGIFExtension;
    static const TGIFExtensionClass Class;

    std::array<uint8_t, 8> Identifier{};
    std::array<uint8_t, 3> AuthCode{};
    std::string IdentifierText() const;  // the 11 bytes as text
    void SetIdentifier(const char* identifier, const char* authCode);

    virtual void WriteData(platform::TStream& stream) = 0;
    virtual void ReadData(platform::TStream& stream) = 0;

protected:
    void SaveBody(platform::TStream& stream) override;
    void LoadBody(platform::TStream& stream) override;
};

// The looping block ("NETSCAPE2.0" for a new one).
class TGIFAppExtNSLoop : public TGIFApplicationExtension {
public:
    explicit TGIFAppExtNSLoop(TGIFSubImage* frame);
    static const TGIFExtensionClass Class;
    const TGIFExtensionClass& ClassType() const override { return Class; }

    uint16_t LoopCount = 0;  // 0 repeats endlessly
    uint32_t BufferSize = 0;

    void WriteData(platform::TStream& stream) override;
    void ReadData(platform::TStream& stream) override;
};

struct TGIFBlock {
    std::vector<uint8_t> Data;  // at most 255 bytes
};

// Any other application block, kept as its raw data sub-blocks.
class TGIFUnknownAppExtension : public TGIFApplicationExtension {
public:
    using TGIFApplicationExtension::TGIFApplicationExtension;
    static const TGIFExtensionClass Class;
    const TGIFExtensionClass& ClassType() const override { return Class; }

    std::vector<TGIFBlock> Blocks;
    bool HasData() const override;

    void WriteData(platform::TStream& stream) override;
    void ReadData(platform::TStream& stream) override;
};

// Extension label -> class; later entries win.
class TExtensionList {
public:
    void Add(uint8_t label, const TGIFExtensionClass* cls);
    const TGIFExtensionClass* Find(uint8_t label) const;

private:
    std::vector<std::pair<uint8_t, const TGIFExtensionClass*>> entries_;
};

// 11-byte application identifier -> class; later entries win.
class TAppExtensionList {
public:
    void Add(const std::string& identifier, const TGIFExtensionClass* cls);
    const TGIFExtensionClass* Find(const uint8_t* identifier) const;

private:
    std::vector<std::pair<std::string, const TGIFExtensionClass*>> entries_;
};

// The program-wide tables, made on first use.
TExtensionList& ExtensionList();
TAppExtensionList& AppExtensionList();

}  // namespace tabulon
