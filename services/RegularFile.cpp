/*
 * Opens files for reading only when they are regular files, and reads them through a
 * juce::InputStream subclass whose platform part lives in a private Handle. On Windows the Handle
 * wraps a juce::FileInputStream. Elsewhere it owns a POSIX descriptor that open() tests with fstat
 * after opening, so the file tested is the file read. open() is the only way to build an
 * InputStream, which records the length at opening and keeps its own position and a failure flag
 * that, once set, stays set. readAll reads a stream in fixed pieces and enforces its byte limit as
 * data arrives.
 */
#include "services/RegularFile.h"

#include <array>

#if ! JUCE_WINDOWS
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace RegularFile
{
namespace
{
// Size of readAll's piece buffer, which lives on the stack: 16 KiB per call.
constexpr size_t readPieceBytes = 16 * 1024;
} // namespace

#if JUCE_WINDOWS
// Named pipes and devices live outside the file system's folders here.
struct InputStream::Handle
{
    explicit Handle (const juce::File& file)
        : stream (file)
    {
    }
    juce::FileInputStream stream;
};

bool isRegular (const juce::File& file)
{
    // On Windows this is the only test, so any existing entry that is not a folder counts as
    // regular.
    return file.existsAsFile();
}

std::unique_ptr<InputStream> open (const juce::File& file)
{
    if (! file.existsAsFile())
        return nullptr;

    auto handle = std::make_unique<InputStream::Handle> (file);
    if (! handle->stream.openedOk())
        return nullptr;

    const auto length = handle->stream.getTotalLength();
    return std::unique_ptr<InputStream> (new InputStream (std::move (handle), length));
}

InputStream::~InputStream() = default;

int InputStream::read (void* destBuffer, int maxBytesToRead)
{
    const auto got = handle->stream.read (destBuffer, maxBytesToRead);
    // Once set, no later success clears the flag; a negative count or a failed stream status sets
    // it.
    readFailed = readFailed || got < 0 || handle->stream.getStatus().failed();
    position = handle->stream.getPosition();
    // Callers never see a negative count; they check failed() instead.
    return juce::jmax (0, got);
}

bool InputStream::setPosition (juce::int64 newPosition)
{
    const bool done = handle->stream.setPosition (newPosition);
    readFailed = readFailed || ! done;
    position = handle->stream.getPosition();
    return done;
}
#else
struct InputStream::Handle
{
    explicit Handle (int descriptorToOwn)
        : descriptor (descriptorToOwn)
    {
    }
    // Closes the descriptor however open() leaves, so each early return after the Handle exists
    // closes it.
    ~Handle() { ::close (descriptor); }

    const int descriptor;

    JUCE_DECLARE_NON_COPYABLE (Handle)
};

bool isRegular (const juce::File& file)
{
    struct stat info;
    // stat follows links and gives only a snapshot; the file can change before any open.
    return ::stat (file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISREG (info.st_mode);
}

std::unique_ptr<InputStream> open (const juce::File& file)
{
    const auto path = file.getFullPathName();
    if (path.isEmpty())
        return nullptr;

    // Without O_NONBLOCK, opening a FIFO waits until something opens it for writing.
    const int descriptor = ::open (path.toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (descriptor < 0)
        return nullptr;

    auto handle = std::make_unique<InputStream::Handle> (descriptor);
    struct stat info;
    // The test is made on the opened descriptor: a FIFO, device or socket is refused here, and the
    // Handle closes its descriptor.
    if (::fstat (descriptor, &info) != 0 || ! S_ISREG (info.st_mode))
        return nullptr;

    const int flags = ::fcntl (descriptor, F_GETFL);
    // Clears O_NONBLOCK so later reads block as for any ordinary file; a failing fcntl refuses the
    // file.
    if (flags == -1 || ::fcntl (descriptor, F_SETFL, flags & ~O_NONBLOCK) == -1)
        return nullptr;

    // st_size at this moment becomes getTotalLength and the end that isExhausted checks, even if
    // the file grows later.
    return std::unique_ptr<InputStream> (new InputStream (std::move (handle), (juce::int64) info.st_size));
}

InputStream::~InputStream() = default;

int InputStream::read (void* destBuffer, int maxBytesToRead)
{
    // After a failed read or seek, every later read returns 0 without touching the descriptor.
    if (readFailed || destBuffer == nullptr || maxBytesToRead <= 0)
        return 0;

    for (;;)
    {
        const auto got = ::read (handle->descriptor, destBuffer, (size_t) maxBytesToRead);
        if (got >= 0)
        {
            position += (juce::int64) got;
            return (int) got;
        }

        // A read interrupted by a signal is retried; any other error marks the stream failed and
        // reads as end of data.
        if (errno != EINTR)
        {
            readFailed = true;
            return 0;
        }
    }
}

bool InputStream::setPosition (juce::int64 newPosition)
{
    if (::lseek (handle->descriptor, (off_t) newPosition, SEEK_SET) == (off_t) -1)
    {
        readFailed = true;
        return false;
    }

    // lseek may place the offset past the end; position follows the request and a later read
    // returns 0.
    position = newPosition;
    return true;
}
#endif

InputStream::InputStream (std::unique_ptr<Handle> handleToUse, juce::int64 lengthWhenOpened)
    : handle (std::move (handleToUse)),
      length (lengthWhenOpened)
{
}

bool readAll (const juce::File& file, size_t limit, juce::MemoryBlock& content)
{
    // Cleared first, so content is empty on every false return, including when open() refuses the
    // file.
    content.reset();

    const auto in = open (file);
    if (in == nullptr)
        return false;

    std::array<char, readPieceBytes> piece;

    for (;;)
    {
        const auto got = in->read (piece.data(), (int) piece.size());
        // Tested before got, since a failed read also returns 0 and would otherwise pass as the
        // end of the file.
        if (in->failed())
        {
            content.reset();
            return false;
        }

        if (got == 0)
            return true;

        // The size is tested as bytes arrive, not taken from the opened length. For example, with
        // limit 20000 the first 16384-byte piece fits, the second makes 32768 and the call fails.
        // A file of exactly limit bytes succeeds.
        if (content.getSize() + (size_t) got > limit)
        {
            content.reset();
            return false;
        }

        content.append (piece.data(), (size_t) got);
    }
}
} // namespace RegularFile
