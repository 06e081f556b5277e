#include "services/XmlFile.h"

#include <charconv>
#include <cmath>

#if ! JUCE_WINDOWS
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "services/UntrustedText.h"

namespace XmlFile
{
namespace
{
// A short name of our own: the framework's is the target's name with a suffix, which takes a name
// near the system's limit past it.
juce::String temporaryName()
{
    return ".tallowfen-" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt()) + ".tmp";
}

#if ! JUCE_WINDOWS
constexpr mode_t permissionBits = 0777;
constexpr mode_t privateMode = 0600;
constexpr mode_t newFileMode = 0666; // less the creation mask
// The system itself gives up on a path after 40 links.
constexpr int maxLinksFollowed = 40;
// Names taken by other files in a row before the write gives up.
constexpr int maxTemporaryNameAttempts = 100;

// Where a write to the path lands: the end of its chain of links, each relative one taken from the
// folder of the link that holds it. The end need not exist. Empty when the chain does not end.
std::string endOfLinks (std::string path)
{
    for (int followed = 0; followed <= maxLinksFollowed; ++followed)
    {
        struct stat info;
        if (::lstat (path.c_str(), &info) != 0 || ! S_ISLNK (info.st_mode))
            return path;

        char linked[PATH_MAX];
        const auto length = ::readlink (path.c_str(), linked, sizeof (linked));
        if (length <= 0 || (size_t) length >= sizeof (linked))
            return {};

        std::string next (linked, (size_t) length);
        path = next.front() == '/' ? next : path.substr (0, path.find_last_of ('/') + 1) + next;
    }

    return {};
}

struct Temporary
{
    std::string path;
    int descriptor = -1;
};

// A new file in the folder, made by this call: a name that exists, also as a link, is never
// opened, so nothing another program put there is written through.
Temporary createTemporary (const std::string& folder, mode_t mode)
{
    for (int attempt = 0; attempt < maxTemporaryNameAttempts; ++attempt)
    {
        Temporary temporary { folder + temporaryName().toStdString() };
        temporary.descriptor = ::open (temporary.path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (temporary.descriptor >= 0 || (errno != EEXIST && errno != EINTR))
            return temporary;
    }

    return {};
}

bool writeAll (int descriptor, const juce::MemoryBlock& bytes)
{
    auto* next = static_cast<const char*> (bytes.getData());
    auto left = bytes.getSize();

    while (left > 0)
    {
        const auto written = ::write (descriptor, next, left);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;

        next += written;
        left -= (size_t) written;
    }

    return true;
}
#endif
} // namespace

juce::String numberText (double value)
{
    // The framework's form keeps 16 significant digits at most, which is not always enough.
    const auto framework = juce::var (value).toString();
    if (! std::isfinite (value) || UntrustedText::leadingDouble (framework) == value)
        return framework;

    char digits[64];
    const auto written = std::to_chars (std::begin (digits), std::end (digits), value);
    return juce::String (digits, (size_t) (written.ptr - digits));
}

juce::MemoryBlock textOf (const juce::XmlElement& element)
{
    juce::MemoryOutputStream out;
    element.writeTo (out, {});
    return out.getMemoryBlock();
}

#if JUCE_WINDOWS
bool replaceWith (const juce::File& target, const juce::MemoryBlock& bytes)
{
    if (target.existsAsFile() && ! target.hasWriteAccess())
        return false;

    const auto folder = target.getParentDirectory();
    juce::File temporaryFile;
    do
        temporaryFile = folder.getChildFile (temporaryName());
    while (temporaryFile.exists());

    const juce::TemporaryFile temporary (target, temporaryFile);
    {
        juce::FileOutputStream out (temporary.getFile());
        if (! out.openedOk() || ! out.write (bytes.getData(), bytes.getSize()))
            return false;

        out.flush(); // syncs the file to the disk before it replaces the target
        if (out.getStatus().failed())
            return false;
    }

    return temporary.overwriteTargetFileWithTemporary();
}
#else
bool replaceWith (const juce::File& target, const juce::MemoryBlock& bytes)
{
    const auto named = target.getFullPathName().toStdString();
    if (named.empty())
        return false;

    // A user who keeps the file elsewhere and links it in keeps the link: the file at its end is
    // replaced.
    const auto path = endOfLinks (named);
    if (path.empty())
        return false;

    struct stat info;
    const bool exists = ::lstat (path.c_str(), &info) == 0;
    if (! exists && errno != ENOENT)
        return false;

    if (exists)
    {
        // A link's end that is no file (a device, a pipe) is not replaced by one; a name that
        // swapped to a link since it was followed is not written.
        if (S_ISDIR (info.st_mode) || S_ISLNK (info.st_mode) || (path != named && ! S_ISREG (info.st_mode)))
            return false;

        // The mode bits decide, not only the system: it lets root write anything.
        if ((info.st_mode & 0222) == 0 || ::access (path.c_str(), W_OK) != 0)
            return false;
    }

    const auto folder = path.substr (0, path.find_last_of ('/') + 1);
    const auto temporary = createTemporary (folder, exists ? privateMode : newFileMode);
    if (temporary.descriptor < 0)
        return false;

    // Over an existing file the content goes into a private file that takes the file's bits only
    // then, so it is never readable by more people than the file allows; a new file takes the
    // user's default (the creation mask).
    const bool written = writeAll (temporary.descriptor, bytes) && ::fsync (temporary.descriptor) == 0
        && (! exists || ::fchmod (temporary.descriptor, info.st_mode & permissionBits) == 0);
    const bool closed = ::close (temporary.descriptor) == 0;

    if (written && closed && ::rename (temporary.path.c_str(), path.c_str()) == 0)
        return true;

    ::unlink (temporary.path.c_str());
    return false;
}
#endif

bool write (const juce::XmlElement& element, const juce::File& target)
{
    return replaceWith (target, textOf (element));
}
} // namespace XmlFile
