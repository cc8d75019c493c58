/*
 * Reads and writes the extension blocks of a GIF stream. The base class handles the introducer and
 * label and leaves the rest to SaveBody and LoadBody; application blocks split once more, into an
 * identifier and the data handled by WriteData and ReadData. Each kind has a Class record that
 * creates it, and the two lookup lists find that record by label or by application identifier. The
 * graphic control extension also keeps its frame's Transparent flag and GraphicControl pointer up
 * to date, so it must be created and destroyed with the frame alive.
 */
#include "gif/extensions.h"

#include <cstring>

#include "gif/gif_exception.h"
#include "gif/gif_image.h"

namespace tabulon {

using namespace gifformat;

namespace {
void PutU16(uint8_t* p, uint16_t v) {
    // GIF stores 16-bit numbers low byte first: 300, which is 012C in hexadecimal, becomes 2C 01.
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
uint16_t GetU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// Skips count bytes, or as many as the stream still has.
void Skip(platform::TStream& stream, int64_t count) {
    uint8_t buf[256];
    // A count of zero reads nothing, which callers rely on when a block has no surplus bytes.
    while (count > 0) {
        const int64_t n = stream.Read(buf, std::min<int64_t>(count, sizeof buf));
        if (n <= 0) return;
        count -= n;
    }
}
}  // namespace

// The resolver for classes that are settled by their label or identifier alone; it reads nothing
// from the stream.
const TGIFExtensionClass* ResolveSelf(const TGIFExtensionClass* self, platform::TStream&) { return self; }

// ---- base ----

TGIFExtension::TGIFExtension(TGIFSubImage* frame)
    : TGIFItem(frame != nullptr ? frame->Image : nullptr), Frame(frame) {}

TGIFExtension::~TGIFExtension() {
    // Being destroyed already: the owner the list hands back is released, not freed again.
    if (Frame != nullptr) Frame->Extensions.Remove(this).release();
}

void TGIFExtension::SaveToStream(platform::TStream& stream) {
    // A block without data leaves no trace in the stream, not even its introducer, so an empty
    // comment is gone after saving and loading.
    if (!HasData()) return;
    const uint8_t intro[2] = {ExtensionIntroducer, Label()};
    stream.WriteBuffer(intro, 2);
    SaveBody(stream);
}

void TGIFExtension::LoadFromStream(platform::TStream& stream) {
    uint8_t intro[2];
    // The stream must stand on the introducer, not after the label. Both bytes are checked before
    // LoadBody sees anything.
    ReadCheck(stream, intro, 2);
    if (intro[0] != ExtensionIntroducer) throw GIFException(gifmsg::InvalidExtensionIntroducer);
    if (intro[1] != Label()) throw GIFException(gifmsg::ExtensionMismatch);
    LoadBody(stream);
}

// ---- graphic control ----

const TGIFExtensionClass TGIFGraphicControlExtension::Class{
    "TGIFGraphicControlExtension", GraphicControlLabel,
    [](TGIFSubImage* frame) -> std::unique_ptr<TGIFExtension> { return std::make_unique<TGIFGraphicControlExtension>(frame); },
    ResolveSelf};

TGIFGraphicControlExtension::TGIFGraphicControlExtension(TGIFSubImage* frame) : TGIFExtension(frame) {
    // The first graphic control of a frame becomes its GraphicControl; further ones do not replace
    // it.
    if (frame != nullptr && frame->GraphicControl == nullptr) frame->GraphicControl = this;
}

TGIFGraphicControlExtension::~TGIFGraphicControlExtension() {
    // Runs before the base destructor takes the extension out of the frame's list. The frame must
    // not keep a pointer to this object or a transparency that came from it.
    if (Frame == nullptr) return;
    if (Transparent()) Frame->Transparent = false;
    if (Frame->GraphicControl == this) Frame->GraphicControl = nullptr;
}

void TGIFGraphicControlExtension::SetTransparent(bool value) {
    // Changes just the transparency bit and keeps the other flags; the frame's own flag is kept
    // equal to it.
    GCFlags = static_cast<uint8_t>(value ? GCFlags | TransparentFlag : GCFlags & ~TransparentFlag);
    if (Frame != nullptr) Frame->Transparent = value;
}

void TGIFGraphicControlExtension::SetTransparentColorIndex(int value) {
    if (Frame != nullptr) {
        const TGIFColorMap& map = Frame->EffectiveColorMap();
        // The range is checked only when the frame has colours to check against. With 16 colours,
        // index 16 warns and becomes 0. Add a new transparent colour to the table before setting
        // its index, as ImportMask does.
        if (map.Count() > 0 && value >= map.Count()) {
            Warn(1, gifmsg::InvalidColorIndex);
            value = 0;
        }
    }
    TransparentIndex = static_cast<uint8_t>(value);
}

void TGIFGraphicControlExtension::SaveBody(platform::TStream& stream) {
    // Size, flags, two bytes of delay, transparent index and the closing zero, in stream order.
    uint8_t b[6] = {GraphicControlBlockSize, GCFlags, 0, 0, TransparentIndex, 0};
    PutU16(b + 2, DelayValue);
    stream.WriteBuffer(b, 6);
}

// The block's own size byte counts: a short block leaves the rest zero (and the frame not
// transparent), a longer one is skipped; then everything up to the terminator.
void TGIFGraphicControlExtension::LoadBody(platform::TStream& stream) {
    uint8_t b[GraphicControlBlockSize] = {};
    const int size = ReadFixedBlock(stream, b, GraphicControlBlockSize);
    // When the stream ends inside the block, the fields keep their earlier values and loading goes
    // on with a warning.
    if (size < 0 || !SkipSubBlocks(stream)) {
        Warn(1, gifmsg::PrematureEnd);
        return;
    }
    const bool whole = size >= GraphicControlBlockSize;
    if (!whole) Warn(1, gifmsg::PrematureEnd);
    BlockSize = static_cast<uint8_t>(size);
    GCFlags = b[0];
    // The size byte is not part of this buffer, so the offsets are one lower than in SaveBody.
    DelayValue = GetU16(b + 1);
    TransparentIndex = b[3];
    Terminator = 0;
    if (whole && (GCFlags & TransparentFlag) && Frame != nullptr) Frame->Transparent = true;
}

// ---- plain text ----

const TGIFExtensionClass TGIFTextExtension::Class{
    "TGIFTextExtension", PlainTextLabel,
    [](TGIFSubImage* frame) -> std::unique_ptr<TGIFExtension> { return std::make_unique<TGIFTextExtension>(frame); },
    ResolveSelf};

void TGIFTextExtension::SaveBody(platform::TStream& stream) {
    // The remaining bytes are filled in below; the text follows the fixed part as sub-blocks.
    uint8_t b[13] = {PlainTextBlockSize};
    PutU16(b + 1, GridLeft);
    PutU16(b + 3, GridTop);
    PutU16(b + 5, GridWidth);
    PutU16(b + 7, GridHeight);
    b[9] = CellWidth;
    b[10] = CellHeight;
    b[11] = ForegroundIndex;
    b[12] = BackgroundIndex;
    stream.WriteBuffer(b, 13);
    WriteTextBlocks(stream, Lines);
}

void TGIFTextExtension::LoadBody(platform::TStream& stream) {
    uint8_t b[13] = {};
    // Reads behind the first byte so that the offsets match those in SaveBody. Bytes missing from
    // a short block stay zero.
    const int size = ReadFixedBlock(stream, b + 1, PlainTextBlockSize);
    // An ended stream raises here, unlike in the graphic control block, while a block that is
    // merely short gives a warning and its text is still read.
    if (size < 0) throw GIFException(gifmsg::PrematureEnd);
    if (size < PlainTextBlockSize) Warn(1, gifmsg::PrematureEnd);
    BlockSize = static_cast<uint8_t>(size);
    GridLeft = GetU16(b + 1);
    GridTop = GetU16(b + 3);
    GridWidth = GetU16(b + 5);
    GridHeight = GetU16(b + 7);
    CellWidth = b[9];
    CellHeight = b[10];
    ForegroundIndex = b[11];
    BackgroundIndex = b[12];
    Lines = ReadTextBlocks(stream);
}

// ---- comment ----

const TGIFExtensionClass TGIFCommentExtension::Class{
    "TGIFCommentExtension", CommentLabel,
    [](TGIFSubImage* frame) -> std::unique_ptr<TGIFExtension> { return std::make_unique<TGIFCommentExtension>(frame); },
    ResolveSelf};

bool TGIFCommentExtension::HasData() const {
    // Lines that are all empty count as no data, so such a comment is not saved.
    return std::any_of(Lines.begin(), Lines.end(), [](const std::string& line) { return !line.empty(); });
}

void TGIFCommentExtension::SaveBody(platform::TStream& stream) { WriteTextBlocks(stream, Lines); }

void TGIFCommentExtension::LoadBody(platform::TStream& stream) { Lines = ReadTextBlocks(stream); }

// ---- application ----

namespace {
// The stream stands after the label; the block size decides: 10 and 11 resolve through the identifier; sizes above 11 are kept
// as unknown application blocks (their data sub-blocks cannot be read by the base class);
// other sizes and a cut-short identifier of 11 answer the class itself.
const TGIFExtensionClass* ResolveApplication(const TGIFExtensionClass* self, platform::TStream& stream) {
    // Reads ahead and does not move the stream back, whereas LoadFromStream starts at the
    // introducer: the caller has to restore the position. Null means the stream ended at the size
    // byte or within an identifier of 10.
    uint8_t size;
    if (stream.Read(&size, 1) < 1) return nullptr;
    uint8_t id[11] = {};
    if (size == 10) {
        if (stream.Read(id, 10) < 10) return nullptr;
        return &TGIFUnknownAppExtension::Class;
    }
    if (size == 11) {
        if (stream.Read(id, 11) < 11) return self;
        const TGIFExtensionClass* cls = AppExtensionList().Find(id);
        return cls != nullptr ? cls : &TGIFUnknownAppExtension::Class;
    }
    if (size > 11) return &TGIFUnknownAppExtension::Class;
    return self;
}
}  // namespace

// The base class cannot read data sub-blocks itself; instances are made as unknown blocks,
// which raise the base class's errors for a bad block size.
const TGIFExtensionClass TGIFApplicationExtension::Class{
    "TGIFApplicationExtension", ApplicationLabel,
    [](TGIFSubImage* frame) -> std::unique_ptr<TGIFExtension> { return std::make_unique<TGIFUnknownAppExtension>(frame); },
    ResolveApplication};

std::string TGIFApplicationExtension::IdentifierText() const {
    // Joins the two parts without a separator, so NETSCAPE and 2.0 give NETSCAPE2.0. Shorter names
    // keep their zero padding in the result.
    std::string s(Identifier.begin(), Identifier.end());
    s.append(AuthCode.begin(), AuthCode.end());
    return s;
}

void TGIFApplicationExtension::SetIdentifier(const char* identifier, const char* authCode) {
    Identifier.fill(0);
    AuthCode.fill(0);
    // Longer names are cut to 8 and 3 characters; shorter ones are padded with the zeros set
    // above. No terminating zero is stored.
    std::memcpy(Identifier.data(), identifier, std::min<size_t>(8, std::strlen(identifier)));
    std::memcpy(AuthCode.data(), authCode, std::min<size_t>(3, std::strlen(authCode)));
}

void TGIFApplicationExtension::SaveBody(platform::TStream& stream) {
    uint8_t b[12];
    b[0] = ApplicationBlockSize;
    // Eight and three bytes are written whatever size the block was read with, so one read with
    // size 10 gains a zero byte.
    std::memcpy(b + 1, Identifier.data(), 8);
    std::memcpy(b + 9, AuthCode.data(), 3);
    stream.WriteBuffer(b, 12);
    WriteData(stream);
}

void TGIFApplicationExtension::LoadBody(platform::TStream& stream) {
    const uint8_t size = ReadByteCheck(stream);
    uint8_t id[11] = {};
    // Size 10 leaves the last byte of the authentication code zero. Other sizes below 11 raise,
    // and for a larger one the surplus is skipped: size 14 reads 11 bytes and passes over 3.
    if (size == 10) {
        ReadCheck(stream, id, 10);
    } else if (size < 11) {
        throw GIFException(gifmsg::UnsupportedAppBlockSize);
    } else {
        ReadCheck(stream, id, 11);
        Skip(stream, size - 11);
    }
    std::memcpy(Identifier.data(), id, 8);
    std::memcpy(AuthCode.data(), id + 8, 3);
    ReadData(stream);
}

// ---- looping block ----

const TGIFExtensionClass TGIFAppExtNSLoop::Class{
    "TGIFAppExtNSLoop", ApplicationLabel,
    [](TGIFSubImage* frame) -> std::unique_ptr<TGIFExtension> { return std::make_unique<TGIFAppExtNSLoop>(frame); },
    ResolveSelf};

TGIFAppExtNSLoop::TGIFAppExtNSLoop(TGIFSubImage* frame) : TGIFApplicationExtension(frame) {
    // Gives a newly made block its identifier. A loaded one overwrites it in LoadBody, so
    // ANIMEXTS1.0 is saved again as such.
    SetIdentifier("NETSCAPE", "2.0");
}

void TGIFAppExtNSLoop::WriteData(platform::TStream& stream) {
    // The 3 counts the bytes after it: the sub-block id and the loop count, low byte first.
    uint8_t b[4] = {3, LoopCountSubBlock, 0, 0};
    PutU16(b + 2, LoopCount);
    stream.WriteBuffer(b, 4);
    // A buffer size of zero means none is set, and its sub-block is left out.
    if (BufferSize > 0) {
        const uint8_t c[6] = {5,
                              BufferSizeSubBlock,
                              static_cast<uint8_t>(BufferSize),
                              static_cast<uint8_t>(BufferSize >> 8),
                              static_cast<uint8_t>(BufferSize >> 16),
                              static_cast<uint8_t>(BufferSize >> 24)};
        stream.WriteBuffer(c, 6);
    }
    stream.WriteByte(0);
}

void TGIFAppExtNSLoop::ReadData(platform::TStream& stream) {
    int n = ReadByteCheck(stream);
    while (n != 0) {
        const uint8_t id = ReadByteCheck(stream);
        // The id byte is part of the sub-block's size, so a loop count with n = 3 has left = 2,
        // and 0 after reading the count.
        int left = n - 1;
        if ((id & LoopSubBlockIdMask) == LoopCountSubBlock) {
            // A sub-block too short for its value raises before the read, which would otherwise
            // run into the bytes of the next one.
            if (left < 2) throw GIFException(gifmsg::InvalidData);
            uint8_t b[2];
            ReadCheck(stream, b, 2);
            LoopCount = GetU16(b);
            left -= 2;
        } else if ((id & LoopSubBlockIdMask) == BufferSizeSubBlock) {
            if (left < 4) throw GIFException(gifmsg::InvalidData);
            uint8_t b[4];
            ReadCheck(stream, b, 4);
            BufferSize = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
            left -= 4;
        }
        // Passes over the rest of a longer sub-block and the whole content of one with another id,
        // so the next byte read is a size again.
        Skip(stream, left);
        n = ReadByteCheck(stream);
    }
}

// ---- unknown application block ----

const TGIFExtensionClass TGIFUnknownAppExtension::Class{
    "TGIFUnknownAppExtension", ApplicationLabel,
    [](TGIFSubImage* frame) -> std::unique_ptr<TGIFExtension> { return std::make_unique<TGIFUnknownAppExtension>(frame); },
    ResolveSelf};

bool TGIFUnknownAppExtension::HasData() const {
    return std::any_of(Blocks.begin(), Blocks.end(), [](const TGIFBlock& block) { return !block.Data.empty(); });
}

void TGIFUnknownAppExtension::WriteData(platform::TStream& stream) {
    for (const TGIFBlock& block : Blocks) {
        // The size has to fit one byte, so a block may hold 1 to 255 bytes. An empty one among
        // others would write a zero here, which readers take for the end of the data.
        stream.WriteByte(static_cast<uint8_t>(block.Data.size()));
        stream.WriteBuffer(block.Data.data(), static_cast<int64_t>(block.Data.size()));
    }
    stream.WriteByte(0);
}

void TGIFUnknownAppExtension::ReadData(platform::TStream& stream) {
    // Loading again replaces the blocks and does not add to them.
    Blocks.clear();
    uint8_t n;
    // A stream that ends where a size byte is due counts as the end of the data, as a zero does;
    // an end inside a block is left to ReadCheck.
    while (ReadByteOrEnd(stream, n) && n != 0) {
        TGIFBlock block;
        block.Data.resize(n);
        ReadCheck(stream, block.Data.data(), n);
        Blocks.push_back(std::move(block));
    }
}

// ---- lookup tables ----

void TExtensionList::Add(uint8_t label, const TGIFExtensionClass* cls) { entries_.emplace_back(label, cls); }

const TGIFExtensionClass* TExtensionList::Find(uint8_t label) const {
    // Searching from the back lets a later registration for the same label override an earlier
    // one.
    for (auto it = entries_.rbegin(); it != entries_.rend(); ++it)
        if (it->first == label) return it->second;
    return nullptr;
}

void TAppExtensionList::Add(const std::string& identifier, const TGIFExtensionClass* cls) {
    entries_.emplace_back(identifier, cls);
}

const TGIFExtensionClass* TAppExtensionList::Find(const uint8_t* identifier) const {
    // The length test keeps memcmp within the stored text; an entry whose identifier is not
    // exactly 11 characters long is never matched. Later entries win here too.
    for (auto it = entries_.rbegin(); it != entries_.rend(); ++it)
        if (it->first.size() == 11 && std::memcmp(it->first.data(), identifier, 11) == 0) return it->second;
    return nullptr;
}

TExtensionList& ExtensionList() {
    // Built on the first call, so the list is ready even for code that runs during static
    // initialisation. Callers get a reference and can add their own classes.
    static TExtensionList list = [] {
        TExtensionList l;
        l.Add(PlainTextLabel, &TGIFTextExtension::Class);
        l.Add(GraphicControlLabel, &TGIFGraphicControlExtension::Class);
        l.Add(CommentLabel, &TGIFCommentExtension::Class);
        l.Add(ApplicationLabel, &TGIFApplicationExtension::Class);
        return l;
    }();
    return list;
}

TAppExtensionList& AppExtensionList() {
    static TAppExtensionList list = [] {
        TAppExtensionList l;
        // The keys are the 8 identifier characters and the 3 of the authentication code run
        // together. Both names carry the same loop data, so one class serves them.
        l.Add("NETSCAPE2.0", &TGIFAppExtNSLoop::Class);
        l.Add("ANIMEXTS1.0", &TGIFAppExtNSLoop::Class);
        return l;
    }();
    return list;
}

}  // namespace tabulon
