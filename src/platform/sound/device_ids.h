// Private to the sound devices: the open devices and outputs by the id that names them.
#pragma once

#include <map>
#include <memory>

#include "platform/sound/audio.h"

namespace ardeko::platform {

template <typename Item>
class IdRegistry {
public:
    Item* find(AudioId id) const
    {
        const auto it = items_.find(id);
        return it == items_.end() ? nullptr : it->second.get();
    }
    // The lowest id not in use; 0 when all are.
    AudioId freeId() const
    {
        for (unsigned id = 1; id <= 0xFFFF; ++id)
            if (!items_.contains(static_cast<AudioId>(id))) return static_cast<AudioId>(id);
        return 0;
    }
    void add(AudioId id, std::unique_ptr<Item> item) { items_[id] = std::move(item); }
    void remove(AudioId id) { items_.erase(id); }

private:
    std::map<AudioId, std::unique_ptr<Item>> items_;
};

}  // namespace ardeko::platform
