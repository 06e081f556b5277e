/*
 * Carries out the editor's dialogs, web pages and folder reveals through the framework. Every
 * dialog is asynchronous, and its callback is wrapped in a SafePointer check on the owner
 * component, so a late answer after the owner is deleted is dropped. Addresses and folders pass a
 * static check before anything is launched. On Linux and BSD, they go to xdg-open through
 * processStarter as an argument list. The default starter keeps each ChildProcess in children and
 * prunes finished ones at the next start.
 */
#include "platform/PlatformServices.h"

#include "services/WebAddress.h"

#include <algorithm>

namespace corvane
{

JucePlatformServices::JucePlatformServices (ProcessStarter starter)
    : processStarter (std::move (starter))
{
    // The default starter captures this; the children vector it fills lives exactly as long as the
    // object.
    if (! processStarter)
        processStarter = [this] (const juce::StringArray& arguments) { return startChildProcess (arguments); };
}

// Children still running are left to finish on their own.
JucePlatformServices::~JucePlatformServices() = default;

PlatformServices::FileCallback JucePlatformServices::guardedFileCallback (juce::Component& owner, FileCallback onChosen)
{
    // The SafePointer turns null when the owner is deleted, so the callback does nothing after
    // that. An empty onChosen is also skipped.
    return [safeOwner = juce::Component::SafePointer<juce::Component> (&owner), onChosen = std::move (onChosen)] (const juce::File& chosen)
    {
        if (safeOwner != nullptr && onChosen)
            onChosen (chosen);
    };
}

juce::ModalComponentManager::Callback* JucePlatformServices::guardedConfirmCallback (juce::Component& owner, ConfirmCallback onAnswer)
{
    return juce::ModalCallbackFunction::create (
        [safeOwner = juce::Component::SafePointer<juce::Component> (&owner), onAnswer = std::move (onAnswer)] (int result)
        {
            // showOkCancelBox reports 1 for OK and 0 for cancel, so any nonzero result counts as
            // OK.
            if (safeOwner != nullptr && onAnswer)
                onAnswer (result != 0);
        });
}

void JucePlatformServices::launchChooser (juce::Component& owner, const juce::String& title, const juce::File& start,
                                          const juce::String& filePattern, int flags, FileCallback onChosen)
{
    // Replacing the chooser closes one still open; its callback never runs.
    chooser = std::make_unique<juce::FileChooser> (title, start, filePattern, true, false, nullptr);
    // The owner check is wrapped before launch, so it is made when the answer arrives, not now.
    chooser->launchAsync (flags, [onResult = guardedFileCallback (owner, std::move (onChosen))] (const juce::FileChooser& fc)
                          { onResult (fc.getResult()); });
}

void JucePlatformServices::chooseFileToSave (juce::Component& owner, const juce::String& title, const juce::File& startingPoint,
                                             const juce::String& filePattern, FileCallback onChosen)
{
    using Flags = juce::FileBrowserComponent::FileChooserFlags;
    // warnAboutOverwriting is what makes the chooser ask before an existing file is picked.
    launchChooser (owner, title, startingPoint, filePattern, Flags::saveMode | Flags::canSelectFiles | Flags::warnAboutOverwriting,
                   std::move (onChosen));
}

void JucePlatformServices::chooseFolder (juce::Component& owner, const juce::String& title, const juce::File& startingFolder,
                                         FileCallback onChosen)
{
    using Flags = juce::FileBrowserComponent::FileChooserFlags;
    // An empty pattern filters nothing; only directories can be selected.
    launchChooser (owner, title, startingFolder, {}, Flags::openMode | Flags::canSelectDirectories, std::move (onChosen));
}

void JucePlatformServices::confirm (juce::Component& owner, const juce::String& title, const juce::String& message,
                                    ConfirmCallback onAnswer)
{
    // The two empty strings select the framework's default button texts.
    juce::AlertWindow::showOkCancelBox (juce::MessageBoxIconType::QuestionIcon, title, message, {}, {}, &owner,
                                        guardedConfirmCallback (owner, std::move (onAnswer)));
}

void JucePlatformServices::notify (juce::Component& owner, const juce::String& title, const juce::String& message)
{
    juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::InfoIcon, title, message, {}, &owner);
}

bool JucePlatformServices::isOpenableLink (const juce::String& address)
{
    // The length test runs first, so an over-long address, say 2049 characters, is refused before
    // WebAddress examines it.
    return address.length() <= maxLinkLength && WebAddress::isSafeLink (address);
}

bool JucePlatformServices::isRevealableFolder (const juce::File& folder)
{
    const auto path = folder.getFullPathName();
    // A relative path, a missing folder or a plain file is refused.
    if (! juce::File::isAbsolutePath (path) || ! folder.isDirectory())
        return false;

    // Any code point below 0x20 (for example a newline, 0x0a) or DEL refuses the folder.
    for (auto p = path.getCharPointer(); ! p.isEmpty(); ++p)
        if (*p < 0x20 || *p == 0x7f)
            return false;

    return true;
}

bool JucePlatformServices::openWebPage (const juce::String& address)
{
    if (! isOpenableLink (address))
        return false;

#if JUCE_LINUX || JUCE_BSD
    // The framework would hand the address to /bin/sh.
    return processStarter (juce::StringArray { "xdg-open", address });
#else
    return juce::URL (address).launchInDefaultBrowser();
#endif
}

bool JucePlatformServices::revealFolder (const juce::File& folder)
{
    if (! isRevealableFolder (folder))
        return false;

#if JUCE_LINUX || JUCE_BSD
    return processStarter (juce::StringArray { "xdg-open", folder.getFullPathName() });
#else
    // revealToUser reports nothing back, so success is assumed once the check passed.
    folder.revealToUser();
    return true;
#endif
}

bool JucePlatformServices::startChildProcess (const juce::StringArray& arguments)
{
    // Finished children are reaped here, so none lingers as a zombie for long.
    children.erase (std::remove_if (children.begin(), children.end(), [] (const auto& child) { return ! child->isRunning(); }),
                    children.end());

    auto child = std::make_unique<juce::ChildProcess>();
    // Stream flags of 0 mean this object reads none of the child's output.
    if (! child->start (arguments, 0))
        return false;

    // Kept so the ChildProcess object outlives the running program; a later start drops it once it
    // has finished.
    children.push_back (std::move (child));
    return true;
}

} // namespace corvane
