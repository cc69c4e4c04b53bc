/*
 * Keeps one list of registrations behind a mutex and delivers each posted notification, by name,
 * on the thread that posts it. A post works in two steps: it copies the matching owner and handler
 * pairs under the lock, then goes through the copy and calls the handlers one at a time. The
 * shared pointer to a handler keeps it alive during its call and also identifies its registration.
 */
#include "tern/audio/NotificationCenter.h"

#include <algorithm>
#include <memory>

namespace tern {

NotificationCenter* NotificationCenter::getInstance()
{
    static NotificationCenter center;
    return &center;
}

void NotificationCenter::addObserver(const void* owner, const std::string& name, Handler handler)
{
    std::lock_guard<std::mutex> lock(_mutex);
    // Every call makes a new handler object, so adding the same owner and name twice gives two
    // entries and two calls per post.
    _entries.push_back({owner, name, std::make_shared<Handler>(std::move(handler))});
}

void NotificationCenter::removeObserver(const void* owner)
{
    std::lock_guard<std::mutex> lock(_mutex);
    std::erase_if(_entries, [owner](const Entry& e) { return e.owner == owner; });
}

void NotificationCenter::removeObserver(const void* owner, const std::string& name)
{
    std::lock_guard<std::mutex> lock(_mutex);
    std::erase_if(_entries, [&](const Entry& e) { return e.owner == owner && e.name == name; });
}

bool NotificationCenter::isObserving(const void* owner, const std::string& name) const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return std::any_of(_entries.begin(), _entries.end(),
                       [&](const Entry& e) { return e.owner == owner && e.name == name; });
}

void NotificationCenter::postNotification(const Notification& notification)
{
    // Handlers run unlocked (they may add or remove observers); each one is
    // checked again just before its call so a removal takes effect at once.
    std::vector<std::pair<const void*, std::shared_ptr<Handler>>> targets;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        for (const Entry& e : _entries)
            if (e.name == notification.name) targets.emplace_back(e.owner, e.handler);
    }
    for (auto& target : targets) {
        // A plain reference, not a structured binding: clang 14 cannot capture those in a lambda.
        const auto& handler = target.second;
        {
            std::lock_guard<std::mutex> lock(_mutex);
            // Matched by handler pointer rather than by owner and name: an observer removed and
            // added again during this delivery has a new handler and is first called by the next
            // post.
            const bool stillThere =
                std::any_of(_entries.begin(), _entries.end(), [&](const Entry& e) { return e.handler == handler; });
            if (!stillThere) continue;
        }
        (*handler)(notification);
    }
}

void NotificationCenter::postNotification(const std::string& name, const void* object)
{
    Notification notification;
    notification.name = name;
    notification.object = object;
    postNotification(notification);
}

} // namespace tern
