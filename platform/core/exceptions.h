#pragma once
// Exceptions of the class-library stand-in. Every one carries the message
// text that the standard error display shows.
#include <stdexcept>
#include <string>

namespace platform {

class Exception : public std::runtime_error {
public:
    explicit Exception(const std::string& message) : std::runtime_error(message) {}
    std::string Message() const { return what(); }
};

class EConvertError : public Exception { using Exception::Exception; };
class EStreamError : public Exception { using Exception::Exception; };
class EReadError : public EStreamError { using EStreamError::EStreamError; };
class EWriteError : public EStreamError { using EStreamError::EStreamError; };
class EFOpenError : public EStreamError { using EStreamError::EStreamError; };
class EFCreateError : public EStreamError { using EStreamError::EStreamError; };
class EInvalidGraphic : public Exception { using Exception::Exception; };
class EInvalidGraphicOperation : public Exception { using Exception::Exception; };
class EOutOfResources : public Exception { using Exception::Exception; };
class EOutOfMemory : public Exception { using Exception::Exception; };
class EListError : public Exception { using Exception::Exception; };
// The silent abort: stops an operation without an error display.
class EAbort : public Exception { using Exception::Exception; };

// Input/output error with the operating system's code.
class EInOutError : public Exception {
public:
    EInOutError(const std::string& message, int code) : Exception(message), ErrorCode(code) {}
    int ErrorCode;
    std::string Path;  // the file or folder concerned, when known (not in the message)
};

// The class library's texts.
namespace texts {
inline constexpr const char* InvalidInteger = "'%s' is not a valid integer value";
inline constexpr const char* StreamRead = "Stream read error";
inline constexpr const char* StreamWrite = "Stream write error";
inline constexpr const char* FOpenError = "Cannot open file %s";
inline constexpr const char* FCreateError = "Cannot create file %s";
inline constexpr const char* FileAccessDenied = "File access denied";
inline constexpr const char* InvalidFilename = "Invalid filename";
inline constexpr const char* InOutError = "I/O error %d";
inline constexpr const char* ListIndexError = "List index out of bounds (%d)";
inline constexpr const char* UnknownExtension = "Unknown picture file extension (.%s)";
inline constexpr const char* InvalidGraphic = "Invalid graphic format";
inline constexpr const char* InvalidImage = "Invalid image";
inline constexpr const char* OutOfResources = "Out of system resources";
inline constexpr const char* OutOfMemory = "Out of memory";
inline constexpr const char* AssignError = "Cannot assign a %s to a %s";
inline constexpr const char* UnsupportedClipboardFormat = "Unsupported clipboard format";
}

// printf-style formatting of one of the texts above.
std::string Format(const char* pattern, const std::string& arg);
std::string Format(const char* pattern, long long arg);
std::string Format(const char* pattern, const std::string& first, const std::string& second);

}  // namespace platform
