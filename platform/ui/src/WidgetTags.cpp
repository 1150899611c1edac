#include "WidgetTags.h"

#include <QPointer>
#include <algorithm>
#include <unordered_map>

namespace platform::ui::detail {

namespace {

struct Entry {
    QPointer<QObject> object;  // null once the object is destroyed
    WidgetTag tag;
};

class TagTable {
public:
    const WidgetTag* find(const QObject* object) {
        const auto found = entries_.find(object);
        if (found == entries_.end())
            return nullptr;
        if (found->second.object.isNull()) {
            // The tagged object is gone; a new one may have its address.
            entries_.erase(found);
            return nullptr;
        }
        return &found->second.tag;
    }

    WidgetTag& of(const QObject* object) {
        auto [found, added] = entries_.try_emplace(object);
        if (added || found->second.object.isNull()) {
            found->second.object = const_cast<QObject*>(object);
            found->second.tag = {};
            if (added && entries_.size() >= sweepAt_)
                return sweep(object);
        }
        return found->second.tag;
    }

private:
    // Drops the entries of destroyed objects, so the table holds about as many entries as there
    // are tagged objects alive: swept when it has doubled since the last sweep.
    WidgetTag& sweep(const QObject* keep) {
        std::erase_if(entries_, [](const auto& entry) { return entry.second.object.isNull(); });
        sweepAt_ = std::max<std::size_t>(kLeastSweep, 2 * entries_.size());
        return entries_.find(keep)->second.tag;
    }

    static constexpr std::size_t kLeastSweep = 1024;
    std::unordered_map<const QObject*, Entry> entries_;
    std::size_t sweepAt_ = kLeastSweep;
};

TagTable& Table() {
    static TagTable table;
    return table;
}

}  // namespace

const WidgetTag* FindWidgetTag(const QObject* object) {
    return object != nullptr ? Table().find(object) : nullptr;
}

WidgetTag& WidgetTagOf(const QObject* object) {
    return Table().of(object);
}

}  // namespace platform::ui::detail
