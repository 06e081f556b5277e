#pragma once

namespace corvane
{
// The logo menu, in menu order, as the plug-in window builds it and acts on it.
namespace LogoMenu
{
enum class Action
{
    openPage,
    showAbout,
    showSettings,
    setSize,
    separator
};

struct Entry
{
    int id;                // 0 for a separator
    const char* text;      // the item's text
    const char* subMenu;   // nullptr for a top-level item
    Action action;
    const char* address;   // openPage only
    int width, height;     // setSize only
};

inline constexpr Entry entries[] = {
    { 1, "Visit Corvane Website", nullptr, Action::openPage, "https://corvane.audio/", 0, 0 },
    { 2, "Open Online Manual", nullptr, Action::openPage, "https://corvane.audio/manuals/tallowfen/", 0, 0 },
    { 0, "", nullptr, Action::separator, nullptr, 0, 0 },
    { 100, "Corvane YouTube", "Corvane Online", Action::openPage, "https://www.youtube.com/@corvane", 0, 0 },
    { 101, "Facebook Page", "Corvane Online", Action::openPage, "https://www.facebook.com/corvane", 0, 0 },
    { 102, "Join our Discord", "Corvane Online", Action::openPage, "https://discord.gg/corvane", 0, 0 },
    { 103, "Corvane User Area", "Corvane Online", Action::openPage, "https://corvane.audio/account/", 0, 0 },
    { 0, "", nullptr, Action::separator, nullptr, 0, 0 },
    { 4, "About", nullptr, Action::showAbout, nullptr, 0, 0 },
    { 0, "", nullptr, Action::separator, nullptr, 0, 0 },
    { 5, "Settings", nullptr, Action::showSettings, nullptr, 0, 0 },
    { 0, "", nullptr, Action::separator, nullptr, 0, 0 },
    { 203, "Small", "Size", Action::setSize, nullptr, 466, 360 },
    { 204, "Default", "Size", Action::setSize, nullptr, 700, 540 },
    { 205, "Big", "Size", Action::setSize, nullptr, 1050, 810 },
};

// The entry with an item id; nullptr for 0 (nothing chosen) and unknown ids.
inline const Entry* find (int id)
{
    if (id == 0)
        return nullptr;

    for (const auto& entry : entries)
        if (entry.id == id)
            return &entry;
    return nullptr;
}
} // namespace LogoMenu
} // namespace corvane
