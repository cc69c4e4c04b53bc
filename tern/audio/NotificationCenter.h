// NotificationCenter: named notifications between the platform layer's objects.
//
//     auto* center = tern::NotificationCenter::getInstance();
//     center->addObserver(this, "kTSN_BadAlContext", [this](const tern::Notification&) { recover(); });
//     center->postNotification("kTSN_BadAlContext");
//     center->removeObserver(this);   // before the observer goes away
//
// Observers are called synchronously on the posting thread, in the order they
// were added. Posting, adding and removing are safe from any thread; an
// observer removed during a delivery is not called by the rest of it.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "tern/base/Value.h"

namespace tern {

struct Notification {
    std::string name;
    const void* object = nullptr; // the sender's object (not owned), or null
    ValueMap userInfo;
};

class NotificationCenter {
public:
    using Handler = std::function<void(const Notification&)>;

    // The process-wide centre, created on first use.
    static NotificationCenter* getInstance();

    // Calls handler for every notification called name; owner identifies the registration.
    void addObserver(const void* owner, const std::string& name, Handler handler);
    // Removes every registration of owner.
    void removeObserver(const void* owner);
    // Removes owner's registrations for name.
    void removeObserver(const void* owner, const std::string& name);

    // Delivers a notification to its observers, on this thread.
    void postNotification(const Notification& notification);
    void postNotification(const std::string& name, const void* object = nullptr);

    // Whether owner observes name.
    bool isObserving(const void* owner, const std::string& name) const;

private:
    struct Entry {
        const void* owner;
        std::string name;
        std::shared_ptr<Handler> handler;
    };
    mutable std::mutex _mutex;
    std::vector<Entry> _entries;
};

} // namespace tern
