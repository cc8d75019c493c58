#pragma once
// Byte streams: the abstract stream, a growable memory stream and a file
// stream. Reads and writes that must deliver every byte raise EReadError /
// EWriteError with the class library's texts.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace platform {

enum class TSeekOrigin { soBeginning, soCurrent, soEnd };

class TStream {
public:
    virtual ~TStream() = default;
    // Reads up to count bytes; returns how many were read.
    virtual int64_t Read(void* buffer, int64_t count) = 0;
    // Writes up to count bytes; returns how many were written.
    virtual int64_t Write(const void* buffer, int64_t count) = 0;
    virtual int64_t Seek(int64_t offset, TSeekOrigin origin) = 0;

    int64_t Position() { return Seek(0, TSeekOrigin::soCurrent); }
    void SetPosition(int64_t position) { Seek(position, TSeekOrigin::soBeginning); }
    virtual int64_t Size();
    virtual void SetSize(int64_t size);

    // Exactly count bytes or "Stream read error" / "Stream write error".
    void ReadBuffer(void* buffer, int64_t count);
    void WriteBuffer(const void* buffer, int64_t count);
    uint8_t ReadByte();
    void WriteByte(uint8_t value);
    // Copies count bytes from source; count 0 copies the whole source from its start.
    int64_t CopyFrom(TStream& source, int64_t count);
};

class TMemoryStream : public TStream {
public:
    TMemoryStream() = default;
    explicit TMemoryStream(std::vector<uint8_t> bytes) : data_(std::move(bytes)) {}
    int64_t Read(void* buffer, int64_t count) override;
    int64_t Write(const void* buffer, int64_t count) override;
    int64_t Seek(int64_t offset, TSeekOrigin origin) override;
    int64_t Size() override { return static_cast<int64_t>(data_.size()); }
    void SetSize(int64_t size) override;

    void Clear();
    const uint8_t* Memory() const { return data_.data(); }
    uint8_t* Memory() { return data_.data(); }
    const std::vector<uint8_t>& Bytes() const { return data_; }
    std::vector<uint8_t> TakeBytes();
    void LoadFromStream(TStream& source);
    void LoadFromFile(const std::string& fileName);
    void SaveToStream(TStream& target);
    // Writes beside the file and renames, so a failed save keeps the old file.
    void SaveToFile(const std::string& fileName);

private:
    std::vector<uint8_t> data_;
    int64_t position_ = 0;
};

// Read-only view of bytes owned elsewhere.
class TBytesStream : public TStream {
public:
    TBytesStream(const uint8_t* data, int64_t size) : data_(data), size_(size) {}
    int64_t Read(void* buffer, int64_t count) override;
    int64_t Write(const void* buffer, int64_t count) override;
    int64_t Seek(int64_t offset, TSeekOrigin origin) override;
    int64_t Size() override { return size_; }
    const uint8_t* Memory() const { return data_; }

protected:
    void SetBytes(const uint8_t* data, int64_t size) {
        data_ = data;
        size_ = size;
    }

private:
    const uint8_t* data_;
    int64_t size_;
    int64_t position_ = 0;
};

enum TFileMode { fmCreate = 0xFFFF, fmOpenRead = 0, fmOpenWrite = 1, fmOpenReadWrite = 2 };

class TFileStream : public TStream {
public:
    // Raises EFOpenError "Cannot open file %s" or EFCreateError "Cannot create file %s".
    TFileStream(const std::string& fileName, int mode);
    ~TFileStream() override;
    TFileStream(const TFileStream&) = delete;
    TFileStream& operator=(const TFileStream&) = delete;
    int64_t Read(void* buffer, int64_t count) override;
    int64_t Write(const void* buffer, int64_t count) override;
    int64_t Seek(int64_t offset, TSeekOrigin origin) override;
    void SetSize(int64_t size) override;
    // The descriptor of the open file.
    int Handle() const;

private:
    std::FILE* file_ = nullptr;
    std::string name_;
};

// Whole-file helpers.
std::vector<uint8_t> ReadFileBytes(const std::string& fileName);
// Writes beside the target and renames over it; the old file survives a failure.
void WriteFileAtomically(const std::string& fileName, const void* data, int64_t size);

}  // namespace platform
