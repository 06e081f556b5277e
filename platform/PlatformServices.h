#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

namespace corvane
{

// Dialogs, web pages and folder reveal, as the editor reaches them. Every call is made on the
// message thread and returns at once; an answer arrives later through its callback, and only while
// the owner component given at the call still exists (the host may close the editor under an open
// dialog). Callers keep users from opening the same dialog twice.
class PlatformServices
{
public:
    using FileCallback = std::function<void (const juce::File&)>; // juce::File() when cancelled
    using ConfirmCallback = std::function<void (bool)>;           // true for OK

    virtual ~PlatformServices() = default;

    // The chooser asks before the user picks a file that exists. A starting point that is a file
    // opens its folder with its name filled in. A folder is opened only when it exists; a missing
    // one opens its parent with the folder's name as the file name.
    virtual void chooseFileToSave (juce::Component& owner, const juce::String& title, const juce::File& startingPoint,
                                   const juce::String& filePattern, FileCallback onChosen) = 0;

    virtual void chooseFolder (juce::Component& owner, const juce::String& title, const juce::File& startingFolder,
                               FileCallback onChosen) = 0;

    virtual void confirm (juce::Component& owner, const juce::String& title, const juce::String& message,
                          ConfirmCallback onAnswer) = 0;

    // A message with one button; nothing comes back.
    virtual void notify (juce::Component& owner, const juce::String& title, const juce::String& message) = 0;

    // False when the address or the folder is refused or nothing could be started.
    virtual bool openWebPage (const juce::String& address) = 0;
    virtual bool revealFolder (const juce::File& folder) = 0;
};

// The framework's asynchronous dialogs; pages and folders handed to the desktop (on Linux through
// xdg-open, started with an argument list and never through a shell).
class JucePlatformServices : public PlatformServices
{
public:
    static constexpr int maxLinkLength = 2048;

    // Starts a program from an argument list (program first); false when it could not start.
    using ProcessStarter = std::function<bool (const juce::StringArray& arguments)>;

    // With no starter, programs are started as child processes of this object.
    explicit JucePlatformServices (ProcessStarter starter = {});
    ~JucePlatformServices() override;

    void chooseFileToSave (juce::Component& owner, const juce::String& title, const juce::File& startingPoint,
                           const juce::String& filePattern, FileCallback onChosen) override;
    void chooseFolder (juce::Component& owner, const juce::String& title, const juce::File& startingFolder,
                       FileCallback onChosen) override;
    void confirm (juce::Component& owner, const juce::String& title, const juce::String& message,
                  ConfirmCallback onAnswer) override;
    void notify (juce::Component& owner, const juce::String& title, const juce::String& message) override;
    bool openWebPage (const juce::String& address) override;
    bool revealFolder (const juce::File& folder) override;

    // http or https with a host, no whitespace, quotes, shell or control characters, not too long.
    static bool isOpenableLink (const juce::String& address);

    // An existing folder with an absolute path free of control characters.
    static bool isRevealableFolder (const juce::File& folder);

    // The callbacks handed to the framework: they do nothing once the owner is gone.
    static FileCallback guardedFileCallback (juce::Component& owner, FileCallback onChosen);
    static juce::ModalComponentManager::Callback* guardedConfirmCallback (juce::Component& owner, ConfirmCallback onAnswer);

private:
    void launchChooser (juce::Component& owner, const juce::String& title, const juce::File& start,
                        const juce::String& filePattern, int flags, FileCallback onChosen);
    bool startChildProcess (const juce::StringArray& arguments);

    ProcessStarter processStarter;
    std::unique_ptr<juce::FileChooser> chooser; // kept until the next chooser: the framework needs it alive
    std::vector<std::unique_ptr<juce::ChildProcess>> children;

    JUCE_DECLARE_NON_COPYABLE (JucePlatformServices)
};

} // namespace corvane
