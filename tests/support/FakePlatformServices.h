#pragma once

#include "platform/PlatformServices.h"

#include <algorithm>
#include <initializer_list>
#include <vector>

// Records every request; a test answers the choosers and confirmations itself. Like the real
// services, an answer reaches its callback only while the owner component exists.
class FakePlatformServices : public corvane::PlatformServices
{
public:
    enum class Kind
    {
        saveFile,
        folder,
        confirm,
        notify,
        webPage,
        revealFolder
    };

    struct Request
    {
        Kind kind = Kind::notify;
        juce::Component::SafePointer<juce::Component> owner;
        juce::String title;
        juce::String message; // confirm and notify
        juce::File file;      // starting point of a chooser, or the folder to reveal
        juce::String pattern; // save chooser
        juce::String address; // web page
        FileCallback onChosen;
        ConfirmCallback onAnswer;
        bool answered = false;
    };

    void chooseFileToSave (juce::Component& owner, const juce::String& title, const juce::File& startingPoint,
                           const juce::String& filePattern, FileCallback onChosen) override
    {
        auto& r = add (Kind::saveFile, &owner, title);
        r.file = startingPoint;
        r.pattern = filePattern;
        r.onChosen = std::move (onChosen);
    }

    void chooseFolder (juce::Component& owner, const juce::String& title, const juce::File& startingFolder,
                       FileCallback onChosen) override
    {
        auto& r = add (Kind::folder, &owner, title);
        r.file = startingFolder;
        r.onChosen = std::move (onChosen);
    }

    void confirm (juce::Component& owner, const juce::String& title, const juce::String& message,
                  ConfirmCallback onAnswer) override
    {
        auto& r = add (Kind::confirm, &owner, title);
        r.message = message;
        r.onAnswer = std::move (onAnswer);
    }

    void notify (juce::Component& owner, const juce::String& title, const juce::String& message) override
    {
        add (Kind::notify, &owner, title).message = message;
    }

    bool openWebPage (const juce::String& address) override
    {
        add (Kind::webPage, nullptr, {}).address = address;
        return opens;
    }

    bool revealFolder (const juce::File& folder) override
    {
        add (Kind::revealFolder, nullptr, {}).file = folder;
        return opens;
    }

    // Answers the oldest open file or folder chooser (juce::File() for cancel); false when none is open.
    bool answerChooser (const juce::File& chosen)
    {
        auto* r = oldestOpen ({ Kind::saveFile, Kind::folder });
        if (r == nullptr)
            return false;

        // Taken out first: the callback may add requests, which moves the list.
        r->answered = true;
        const bool ownerAlive = r->owner != nullptr;
        const auto onChosen = std::move (r->onChosen);
        if (ownerAlive && onChosen)
            onChosen (chosen);
        return true;
    }

    // Answers the oldest open confirmation; false when none is open.
    bool answerConfirm (bool ok)
    {
        auto* r = oldestOpen ({ Kind::confirm });
        if (r == nullptr)
            return false;

        r->answered = true;
        const bool ownerAlive = r->owner != nullptr;
        const auto onAnswer = std::move (r->onAnswer);
        if (ownerAlive && onAnswer)
            onAnswer (ok);
        return true;
    }

    int count (Kind kind) const
    {
        int n = 0;
        for (const auto& r : requests)
            n += r.kind == kind ? 1 : 0;
        return n;
    }

    std::vector<Request> requests;
    bool opens = true; // what openWebPage and revealFolder return

private:
    Request& add (Kind kind, juce::Component* owner, const juce::String& title)
    {
        auto& r = requests.emplace_back();
        r.kind = kind;
        r.owner = owner;
        r.title = title;
        return r;
    }

    Request* oldestOpen (std::initializer_list<Kind> kinds)
    {
        for (auto& r : requests)
            if (! r.answered && std::find (kinds.begin(), kinds.end(), r.kind) != kinds.end())
                return &r;
        return nullptr;
    }
};
