/*
 * Implements streams over growable memory, a fixed byte view and a stdio file. The base class
 * builds exact transfers, single bytes and copying on Read, Write and Seek, which may move fewer
 * bytes than asked; the Buffer forms turn a shortfall into an exception. Whole files are read
 * through ReadFileBytes and saved through WriteFileAtomically, which fills a temporary file and
 * renames it over the target.
 */
#include "platform/core/streams.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <random>

#include "platform/core/exceptions.h"

namespace platform {

// Measures by seeking to the end and then back, so the stream must be seekable; the position is
// restored before returning.
int64_t TStream::Size() {
    const int64_t here = Seek(0, TSeekOrigin::soCurrent);
    const int64_t end = Seek(0, TSeekOrigin::soEnd);
    Seek(here, TSeekOrigin::soBeginning);
    return end;
}

void TStream::SetSize(int64_t) {}

// A short read throws, but the bytes that did arrive are already in the buffer and the position
// has moved past them.
void TStream::ReadBuffer(void* buffer, int64_t count) {
    if (count != 0 && Read(buffer, count) != count) throw EReadError(texts::StreamRead);
}

void TStream::WriteBuffer(const void* buffer, int64_t count) {
    if (count != 0 && Write(buffer, count) != count) throw EWriteError(texts::StreamWrite);
}

uint8_t TStream::ReadByte() {
    uint8_t b;
    ReadBuffer(&b, 1);
    return b;
}

void TStream::WriteByte(uint8_t value) { WriteBuffer(&value, 1); }

// A count of zero means the whole source from its start; otherwise copying begins at the source's
// current position. With 150000 bytes the pieces are 65536, 65536 and 18928.
int64_t TStream::CopyFrom(TStream& source, int64_t count) {
    if (count == 0) {
        source.SetPosition(0);
        count = source.Size();
    }
    const int64_t total = count;
    std::vector<uint8_t> buffer(static_cast<size_t>(std::min<int64_t>(count, 1 << 16)));
    while (count > 0) {
        const int64_t n = std::min<int64_t>(count, static_cast<int64_t>(buffer.size()));
        source.ReadBuffer(buffer.data(), n);
        WriteBuffer(buffer.data(), n);
        count -= n;
    }
    return total;
}

// ---- memory stream ----

int64_t TMemoryStream::Read(void* buffer, int64_t count) {
    // Seek can leave the position beyond the end, so this test must come before the subtraction
    // below, which would otherwise go negative.
    if (count <= 0 || position_ >= Size()) return 0;
    const int64_t n = std::min(count, Size() - position_);
    std::memcpy(buffer, data_.data() + position_, static_cast<size_t>(n));
    position_ += n;
    return n;
}

int64_t TMemoryStream::Write(const void* buffer, int64_t count) {
    if (count <= 0) return 0;
    const int64_t end = position_ + count;
    // Writing past the end fills the gap with zeros: with 4 bytes held and the position at 10,
    // writing 2 grows the data to 12 and bytes 4 to 9 are zero.
    if (end > Size()) data_.resize(static_cast<size_t>(end));
    std::memcpy(data_.data() + position_, buffer, static_cast<size_t>(count));
    position_ = end;
    return count;
}

int64_t TMemoryStream::Seek(int64_t offset, TSeekOrigin origin) {
    switch (origin) {
        case TSeekOrigin::soBeginning: position_ = offset; break;
        case TSeekOrigin::soCurrent: position_ += offset; break;
        case TSeekOrigin::soEnd: position_ = Size() + offset; break;
    }
    // Only the lower end is clamped; a position past the end is allowed, where Read returns 0 and
    // Write grows the data.
    if (position_ < 0) position_ = 0;
    return position_;
}

void TMemoryStream::SetSize(int64_t size) {
    data_.resize(static_cast<size_t>(std::max<int64_t>(size, 0)));
    if (position_ > size) position_ = size;
}

void TMemoryStream::Clear() {
    data_.clear();
    position_ = 0;
}

std::vector<uint8_t> TMemoryStream::TakeBytes() {
    position_ = 0;
    // Moving hands over the storage without a copy and leaves the stream empty, ready for reuse.
    return std::move(data_);
}

void TMemoryStream::LoadFromStream(TStream& source) {
    // Rewinding first loads the whole source wherever it stood; afterwards it stands at its end.
    source.SetPosition(0);
    const int64_t n = source.Size();
    data_.resize(static_cast<size_t>(n));
    source.ReadBuffer(data_.data(), n);
    position_ = 0;
}

void TMemoryStream::LoadFromFile(const std::string& fileName) {
    // If reading throws, the assignment does not happen and the old contents and position remain.
    data_ = ReadFileBytes(fileName);
    position_ = 0;
}

void TMemoryStream::SaveToStream(TStream& target) { target.WriteBuffer(data_.data(), Size()); }

void TMemoryStream::SaveToFile(const std::string& fileName) { WriteFileAtomically(fileName, data_.data(), Size()); }

// ---- byte view ----

int64_t TBytesStream::Read(void* buffer, int64_t count) {
    if (count <= 0 || position_ >= size_) return 0;
    const int64_t n = std::min(count, size_ - position_);
    std::memcpy(buffer, data_ + position_, static_cast<size_t>(n));
    position_ += n;
    return n;
}

// Reporting zero bytes written makes WriteBuffer throw for a nonzero count, so writes to a view do
// not vanish silently.
int64_t TBytesStream::Write(const void*, int64_t) { return 0; }

int64_t TBytesStream::Seek(int64_t offset, TSeekOrigin origin) {
    switch (origin) {
        case TSeekOrigin::soBeginning: position_ = offset; break;
        case TSeekOrigin::soCurrent: position_ += offset; break;
        case TSeekOrigin::soEnd: position_ = size_ + offset; break;
    }
    if (position_ < 0) position_ = 0;
    return position_;
}

// ---- file stream ----

TFileStream::TFileStream(const std::string& fileName, int mode) : name_(fileName) {
    const std::filesystem::path path = std::filesystem::u8path(fileName);
    if (mode == fmCreate) {
        file_ = std::fopen(path.c_str(), "w+b");
        if (!file_) throw EFCreateError(Format(texts::FCreateError, fileName));
        return;
    }
    // Only the low two bits choose the access here; other mode bits have no effect on how the file
    // is opened.
    const char* how = (mode & 3) == fmOpenRead ? "rb" : "r+b";
    std::error_code ec;
    // On Linux fopen accepts a directory for reading and only the reads fail, so directories are
    // screened out first.
    if (!std::filesystem::is_directory(path, ec)) file_ = std::fopen(path.c_str(), how);
    if (!file_) throw EFOpenError(Format(texts::FOpenError, fileName));
}

TFileStream::~TFileStream() {
    if (file_) std::fclose(file_);
}

int TFileStream::Handle() const { return fileno(file_); }

// Reads and writes share one stdio buffer, so on a file opened for both, a Seek is needed when
// switching between them.
int64_t TFileStream::Read(void* buffer, int64_t count) {
    if (count <= 0) return 0;
    return static_cast<int64_t>(std::fread(buffer, 1, static_cast<size_t>(count), file_));
}

int64_t TFileStream::Write(const void* buffer, int64_t count) {
    if (count <= 0) return 0;
    return static_cast<int64_t>(std::fwrite(buffer, 1, static_cast<size_t>(count), file_));
}

int64_t TFileStream::Seek(int64_t offset, TSeekOrigin origin) {
    const int whence = origin == TSeekOrigin::soBeginning ? SEEK_SET : origin == TSeekOrigin::soCurrent ? SEEK_CUR : SEEK_END;
    std::fseek(file_, static_cast<long>(offset), whence);
    return static_cast<int64_t>(std::ftell(file_));
}

void TFileStream::SetSize(int64_t size) {
    // Buffered writes must reach the file before it is resized by name; flushed later, they could
    // lengthen it again.
    std::fflush(file_);
    std::error_code ec;
    std::filesystem::resize_file(std::filesystem::u8path(name_), static_cast<uintmax_t>(size), ec);
    if (ec) throw EWriteError(texts::StreamWrite);
}

std::vector<uint8_t> ReadFileBytes(const std::string& fileName) {
    TFileStream f(fileName, fmOpenRead);
    const int64_t n = f.Size();
    // A negative size gives an empty vector, and ReadBuffer then throws because Read returns 0
    // rather than the negative count.
    std::vector<uint8_t> bytes(static_cast<size_t>(std::max<int64_t>(n, 0)));
    f.ReadBuffer(bytes.data(), n);
    return bytes;
}

namespace {

// A new file beside path, named after it, created with the mode new files get (umask applied).
int CreateTemporaryBeside(const std::string& path, std::string& name) {
    std::random_device random;
    const char* digits = "0123456789abcdefghijklmnopqrstuvwxyz";
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = path + ".";
        for (int i = 0; i < 6; ++i) name += digits[random() % 36];
        // O_EXCL makes the open fail when the name exists, so another file is never overwritten.
        // Only that failure leads to a new random name, up to 100 times; another error ends the
        // search at once.
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

bool WriteAll(int fd, const uint8_t* data, int64_t size) {
    while (size > 0) {
        // write may take only part of the data, so the loop advances by what was accepted. An
        // interrupted call is repeated, and a return of zero counts as failure, which keeps the
        // loop from spinning.
        const ssize_t n = ::write(fd, data, static_cast<size_t>(std::min<int64_t>(size, int64_t(1) << 30)));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= n;
    }
    return true;
}

}  // namespace

void WriteFileAtomically(const std::string& fileName, const void* data, int64_t size) {
    // A link is kept: the file it names is replaced.
    std::error_code ec;
    std::filesystem::path target = std::filesystem::u8path(fileName);
    if (std::filesystem::is_symlink(target, ec)) target = std::filesystem::weakly_canonical(target, ec);
    const std::string path = target.string();

    std::string temporary;
    // The temporary file sits in the target's folder because rename replaces a file atomically
    // only within one filesystem.
    const int fd = CreateTemporaryBeside(path, temporary);
    if (fd < 0) throw EFCreateError(Format(texts::FCreateError, fileName));
    struct stat old {};
    // An existing target passes its permission bits on, while a new file keeps those it was
    // created with. The data is synced before the rename, so that after a crash the name does not
    // lead to contents that never reached the disk.
    bool ok = (::stat(path.c_str(), &old) != 0 || ::fchmod(fd, old.st_mode & 07777) == 0) &&
              WriteAll(fd, static_cast<const uint8_t*>(data), size) && ::fdatasync(fd) == 0;
    // The close is evaluated first so that the descriptor is released even when an earlier step
    // failed.
    ok = ::close(fd) == 0 && ok;
    if (!ok || ::rename(temporary.c_str(), path.c_str()) != 0) {
        ::unlink(temporary.c_str());
        throw EWriteError(texts::StreamWrite);
    }
}

}  // namespace platform
